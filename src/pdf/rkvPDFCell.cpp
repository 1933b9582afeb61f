// Cells of the PDF writer: a text broken into lines inside a frame, each
// line with its background, sides and alignment.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfText.h"

#include <charconv>

namespace tarn {

using pdfcontent::containsLetter;
using pdfcontent::countBlanks;
using pdftext::cint;
using pdftext::integer;


namespace {

// The operators of a cell, appended to the page text as they are made.
class CellText {
 public:
  explicit CellText(std::string& page) : page_(page) {}
  CellText(const CellText&) = delete;
  CellText& operator=(const CellText&) = delete;

  CellText& operator+=(std::string_view text) {
    page_.append(text);
    return *this;
  }
  CellText& operator+=(char c) {
    page_.push_back(c);
    return *this;
  }
  void real(double value, int decimals) { pdftext::appendReal(page_, value, decimals); }
  void integer(long long value) {
    char digits[20];  // a sign and 19 digits
    page_.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  }
  // A string literal's body.
  void escaped(std::string_view bytes) { pdftext::appendEscaped(page_, bytes); }

 private:
  std::string& page_;
};

// The sides of a cell's first line and of the lines after it.
struct LineBorders {
  std::string first;
  std::string rest;
};

LineBorders lineBorders(std::string_view border) {
  LineBorders sides;
  if (border == "1" || border == "LRTB") {
    sides.first = "LRT";
    sides.rest = "LR";
  } else {
    if (containsLetter(border, 'L')) sides.rest += "L";
    if (containsLetter(border, 'R')) sides.rest += "R";
    sides.first = containsLetter(border, 'T') ? sides.rest + "T" : sides.rest;
  }
  return sides;
}

// The sides of a cell's last line: the bottom joins where the cell has one.
std::string lastLineBorder(const std::string& border, const LineBorders& sides, int lines) {
  const bool bottom = border == "1" || containsLetter(border, 'B');
  if (lines > 1) return sides.rest + (bottom ? "B" : "");
  if (border == "1") return "LRTB";
  return bottom ? sides.first + "B" : border;
}

// A cell's text as Windows-1252, without a line end closing it: that starts no empty line of its own.
std::string cellText(const std::string& utf8) {
  std::string s = utf8ToCp1252(utf8);
  if (s.ends_with("\r\n")) {
    s.resize(s.size() - 2);
  } else if (s.ends_with('\n')) {
    s.pop_back();
  }
  return s;
}

}  // namespace

void rkvPDF::PDFSetBorder(std::int32_t border) {
  switch (border) {
    case 0: border_ = "0"; return;
    case 1: border_ = "1"; return;
    case 2: border_ = "T"; return;
    case 3: border_ = "B"; return;
    case 4: border_ = "L"; return;
    case 5: border_ = "R"; return;
    default: break;
  }
  const std::string digits = integer(border);
  border_.clear();
  if (digits.find('4') != std::string::npos) border_ += "L";
  if (digits.find('5') != std::string::npos) border_ += "R";
  if (digits.find('2') != std::string::npos) border_ += "T";
  if (digits.find('3') != std::string::npos) border_ += "B";
}

void rkvPDF::PDFSetFill(bool fill) { fill_ = fill; }
double rkvPDF::PDFTextHeight() const { return font_.size * k_; }

void rkvPDF::PDFCell(const std::string& text, double x, double y, double w, double h, const std::string& /*link*/) {
  const std::string s = cellText(text);
  if (font_.size == 0) font_.size = 10;
  const FontMetrics& m = currentMetrics();
  fontNumber();  // an undeclared font is refused before anything is written
  const int size = font_.size;
  auto charWidth = [&](char c) {
    return static_cast<double>(static_cast<long long>(size) * m.widths[static_cast<std::uint8_t>(c)]) / 1000.0;
  };
  // Usable width of a line, points, like the running width.
  const double limit = k_ * w - 2.0 * cellMargin_;

  const std::string b0 = border_;
  const LineBorders sides = lineBorders(b0);

  append("%DEBUT_CELL/%");
  // Every line of the cell starts at the same x: the cell margin left of x.
  const double lineX = x - cellMargin_ / k_;
  const std::size_t n = s.size();
  std::size_t i = 0, j = 0;
  long long l = 0;
  int lines = 1;
  std::size_t blank = std::string::npos;
  std::string lineBorder = sides.first;
  double y0 = y;
  const std::string noLink;
  auto writeLine = [&](std::size_t from, std::size_t to) {
    std::string_view line(s.data() + from, to - from);
    border_ = lineBorder;
    if (line.find('\r') == std::string_view::npos) {
      writeCellLine(line, lineX, y0, w, h, noLink);
    } else {
      std::string kept(line);
      std::erase(kept, '\r');
      writeCellLine(kept, lineX, y0, w, h, noLink);
    }
  };
  auto nextLine = [&]() {
    y0 = y_;
    j = i;
    l = 0;
    ++lines;
    blank = std::string::npos;
    if (lines == 2) lineBorder = sides.rest;
  };
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {  // a line end in the text starts a new line
      writeLine(j, i);
      ++i;
      nextLine();
      continue;
    }
    if (c == ' ') blank = i;
    l = cint(static_cast<double>(l) + charWidth(c));
    if (static_cast<double>(l) <= limit) {
      ++i;
      continue;
    }
    if (blank == std::string::npos) {
      if (i == j) ++i;  // at least one character per line
      writeLine(j, i);
    } else {
      writeLine(j, blank);
      i = blank + 1;
    }
    nextLine();
  }
  lineBorder = lastLineBorder(b0, sides, lines);
  writeLine(j, n);
  font_.underline = false;
  if (alignment_ == "FJ") {
    append("0 Tw");
    wordSpacing_ = 0;
  }
  append("%FIN_CELL/%");
}

void rkvPDF::writeCellLine(std::string_view s, double x, double y, double w, double h, const std::string& link) {
  if (font_.size == 0) font_.size = 10;
  std::string_view lineColour = lineColour_;
  while (!lineColour.empty() && lineColour.front() == ' ') lineColour.remove_prefix(1);
  while (!lineColour.empty() && lineColour.back() == ' ') lineColour.remove_suffix(1);
  CellText out(content_);
  if (!lineColour.empty()) (out += lineColour) += "\r\n";
  if (!drawColour_.empty()) (out += drawColour_) += "\r\n";

  const CellFrame frame = takeCellFrame();
  if (alignment_.empty()) alignment_ = "L";
  const double dx = cellTextOffset(s, w);
  writeCellFrame(frame, x, y, w, h);
  const double baseline = pageHeight() - (y * k_ + 0.5 * h * k_ + 0.3 * font_.size);
  writeCellText(s, x * k_ + dx, baseline);
  attachUrlLink(link, "CELL", x, y);
  x_ = x + w;
  y_ = y + h;
}

rkvPDF::CellFrame rkvPDF::takeCellFrame() {
  CellFrame frame;
  if (border_ == "1" || fill_) frame.fill = fill_ ? (border_ == "1" ? " re B\r" : " re f\r") : " re S\r";
  if (border_ != "0" && border_ != "1") {
    CellText out(content_);
    out.real(lineWidth_ * k_, 2);
    out += " w\r\n";
    frame.left = containsLetter(border_, 'L');
    frame.top = containsLetter(border_, 'T');
    frame.right = containsLetter(border_, 'R');
    frame.bottom = containsLetter(border_, 'B');
  }
  border_ = "0";
  return frame;
}

double rkvPDF::cellTextOffset(std::string_view s, double w) {
  const double sw = currentWidth(s);
  if (alignment_ == "R") return cint(k_ * w - cellMargin_ - cint(sw));
  if (alignment_ == "C") return cint((k_ * w - cint(sw)) / 2.0);
  if (alignment_ == "L") return 2.0 * cellMargin_;
  if (alignment_ == "FJ") {
    const std::size_t nb = countBlanks(s);
    // Points: the extra space of the line shared among its blanks.
    wordSpacing_ = (k_ * w - static_cast<double>(nb + 1) * cellMargin_ - sw) / static_cast<double>(nb ? nb : 1);
    CellText out(content_);
    out.real(wordSpacing_, 3);
    out += " Tw\r\n";
    return 2.0 * cellMargin_;
  }
  return 0;
}

void rkvPDF::writeCellFrame(const CellFrame& frame, double x, double y, double w, double h) {
  if (!frame.fill && !frame.left && !frame.top && !frame.right && !frame.bottom) return;
  // One line with the background rectangle and the sides, each piece ended by CR.
  CellText out(content_);
  const double H = pageHeight();
  const double x1 = x * k_, x2 = x * k_ + k_ * w, y1 = H - y * k_, y2 = H - (y + h) * k_;
  auto pointAt = [&](double px, double py) {
    out.real(px, 2);
    out += ' ';
    out.real(py, 2);
  };
  if (frame.fill) {
    pointAt(x1, y1);
    out += ' ';
    pointAt(k_ * w, -h * k_);
    out += frame.fill;
  }
  auto side = [&](double ax, double ay, double bx, double by, const char* tail) {
    pointAt(ax, ay);
    out += " m ";
    pointAt(bx, by);
    out += tail;
  };
  if (frame.left) side(x1, y1, x1, y2, " l S\r");
  if (frame.top) side(x1, y1, x2, y1, " l S \r");
  if (frame.right) side(x2, y1, x2, y2, " l S \r");
  if (frame.bottom) side(x1, y2, x2, y2, " l S \r");
  out += "\r\n";
}

void rkvPDF::writeCellText(std::string_view s, double xPoints, double baselinePoints) {
  CellText out(content_);
  auto line = [&](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  std::string bar;
  if (font_.underline) bar = underlineOperator(true, s, xPoints, baselinePoints);
  if (!textColour_.empty()) {
    out += "q ";
    out += textColour_;
    line(" ");
    if (!bar.empty()) line(bar);
  }
  line("BT");
  out += "/F";
  out.integer(fontNumber());
  out += ' ';
  out.integer(font_.size);
  line(" Tf");
  out.real(xPoints, 2);
  out += ' ';
  out.real(baselinePoints, 2);
  line(" Td");
  out += '(';
  out.escaped(s);
  line(") Tj");
  line("ET");
  if (!textColour_.empty()) line("Q");
}

}  // namespace tarn
