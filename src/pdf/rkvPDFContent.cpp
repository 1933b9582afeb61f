// Page content of the PDF writer: fonts and text widths, cells and free text,
// drawings, the watermark, links, bookmarks and JPEG images.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "pdf/PdfText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tarn {

using namespace std::string_view_literals;
using pdftext::cint;
using pdftext::formatReal;
using pdftext::integer;
using pdftext::kVersionTitle;

namespace {

// Callers pass an upper-case letter; its lower-case form comes from the ASCII offset, so "lt"
// contains 'L' as well as "LT" does.
bool containsLetter(std::string_view s, char letter) {
  const char lower = static_cast<char>(letter - 'A' + 'a');
  for (const char c : s) {
    if (c == letter || c == lower) return true;
  }
  return false;
}

// Only the space character counts as a blank, not tabs; justified spacing and underline length
// both depend on this count.
std::size_t countBlanks(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), ' ')); }

// Every coordinate and size in the page operators is written with two decimals through this
// helper.
std::string F(double v) { return formatReal(v, 2); }

// The operators of a cell, appended to the page text as they are made.
class CellText {
 public:
  // Holds a reference, not a copy: each += writes straight into the page text, so the string must
  // outlive this object.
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
  // A long long has at most 19 digits plus a sign, so the 20-byte buffer always holds the result
  // of to_chars.
  void integer(long long value) {
    char digits[20];  // a sign and 19 digits
    page_.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  }
  // A string literal's body.
  void escaped(std::string_view bytes) { pdftext::appendEscaped(page_, bytes); }

 private:
  std::string& page_;
};

}  // namespace

// ---------------------------------------------------------------- fonts

void rkvPDF::PDFSetFont(std::int32_t family, int size, std::int32_t style) {
  // The cached metrics pointer and font number belong to the old font; they are cleared first so
  // the next lookup finds the new name.
  forgetCurrentFont();
  static constexpr const char* kBases[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
  // A family outside 0..4 is reported and replaced by Times-Roman with italic and bold off; the
  // underline flag is left as it was.
  if (family < 0 || family > 4) {
    refuse("Font name set incorrectly : ", integer(family), "Font set to Times New Roman.", "Font name - ");
    font_.name = "Times-Roman";
    font_.italic = false;
    font_.bold = false;
    font_.size = size;
    return;
  }
  // The style is read as decimal digits: any '1' means italic, any '2' bold, any '3' underline, so
  // 12 gives bold italic and 123 adds the underline. The underline is only ever set here; text
  // writers clear it after use.
  const std::string digits = integer(style);
  font_.italic = digits.find('1') != std::string::npos;
  font_.bold = digits.find('2') != std::string::npos;
  if (digits.find('3') != std::string::npos) font_.underline = true;
  const std::string base = kBases[family];
  // Times uses -Italic and -Roman while the others use -Oblique and the bare base name; for
  // example family 0 with style 21 gives "Helvetica-BoldOblique".
  const bool times = base == "Times";
  if (font_.italic && font_.bold) {
    font_.name = base + (times ? "-BoldItalic" : "-BoldOblique");
  } else if (font_.italic) {
    font_.name = base + (times ? "-Italic" : "-Oblique");
  } else if (font_.bold) {
    font_.name = base + "-Bold";
  } else {
    font_.name = times ? "Times-Roman" : base;
  }
  font_.size = size;
}

// Looks up metrics in three steps: the cached pointer when the name is the current font, then the
// map, then reading the metric file. A name absent from fonts_ throws PdfError. Pointers into the
// std::map stay valid after later insertions, which is why fontMetrics_ may keep one.
const FontMetrics& rkvPDF::metrics(const std::string& fontName) {
  if (fontMetrics_ && fontName == font_.name) return *fontMetrics_;
  const auto cached = metricsCache_.find(fontName);
  if (cached != metricsCache_.end()) {
    if (fontName == font_.name) fontMetrics_ = &cached->second;
    return cached->second;
  }
  const auto it = std::find(fonts_.begin(), fonts_.end(), fontName);
  if (it == fonts_.end()) {
    throw PdfError("Font " + fontName + " is not declared: there is no " + fontName + ".afm in " +
                   afmFolder_.string() + ".");
  }
  // fontFiles_ runs parallel to fonts_, so the same index gives the metric file of the found name.
  const std::string& file = fontFiles_[static_cast<std::size_t>(it - fonts_.begin())];
  // Each metric file is read once; every later request for that name is served from the map.
  const FontMetrics& m = metricsCache_.emplace(fontName, readAfmFile(afmFolder_ / file)).first->second;
  if (fontName == font_.name) fontMetrics_ = &m;
  return m;
}

// With no font name set, text is measured with the first declared font, the same one that
// fontNumber reports as /F1.
const FontMetrics& rkvPDF::currentMetrics() {
  if (fontMetrics_) return *fontMetrics_;
  const std::string name = measuredFontName();
  const FontMetrics& m = metrics(name);
  fontMetrics_ = &m;
  return m;
}

// Metric widths are thousandths of the font size per byte, so the byte widths are summed and
// scaled by size / 1000; widths 278 and 556 at size 10 give 8.34 points.
double rkvPDF::currentWidth(std::string_view cp1252) {
  const FontMetrics& m = currentMetrics();
  long long sum = 0;
  for (char c : cp1252) sum += m.widths[static_cast<std::uint8_t>(c)];
  return static_cast<double>(static_cast<long long>(font_.size) * sum) / 1000.0;
}

// An empty current name falls back to the first declared font; without any declared font this
// throws instead of measuring.
std::string rkvPDF::measuredFontName() const {
  if (!font_.name.empty()) return font_.name;
  if (fonts_.empty()) throw PdfError("No font is declared: there is no metric file in " + afmFolder_.string() + ".");
  return fonts_.front();
}

// The number is the 1-based position of the name in fonts_, matching the /F resource numbers; with
// fonts_ {"Courier", "Helvetica"} the font Helvetica is 2. With no name set it answers 1 without
// caching it.
int rkvPDF::fontNumber() {
  if (fontNumber_ > 0) return fontNumber_;
  if (font_.name.empty()) {
    if (fonts_.empty()) throw PdfError("No font is declared: there is no metric file in " + afmFolder_.string() + ".");
    return 1;
  }
  const auto it = std::find(fonts_.begin(), fonts_.end(), font_.name);
  if (it == fonts_.end()) {
    throw PdfError("Font " + font_.name + " is not declared: there is no " + font_.name + ".afm in " +
                   afmFolder_.string() + ".");
  }
  fontNumber_ = static_cast<int>(it - fonts_.begin()) + 1;
  return fontNumber_;
}

// Same sum as currentWidth but for any named font and size; it only updates the cached pointer
// when the name happens to be the current font.
double rkvPDF::widthPoints(std::string_view cp1252, const std::string& fontName, int size) {
  const FontMetrics& m = metrics(fontName);
  long long sum = 0;
  for (char c : cp1252) sum += m.widths[static_cast<std::uint8_t>(c)];
  return static_cast<double>(static_cast<long long>(size) * sum) / 1000.0;
}

// An empty font name is replaced by the name actually used for measuring and handed back to the
// caller.
double rkvPDF::PDFGetStringWidth(const std::string& text, std::string& fontName, int size) {
  if (fontName.empty()) fontName = measuredFontName();
  return widthPoints(utf8ToCp1252(text), fontName, size);
}

void rkvPDF::forgetCurrentFont() {
  fontMetrics_ = nullptr;
  fontNumber_ = 0;
}

// ---------------------------------------------------------------- text and cells

void rkvPDF::append(const std::string& line) {
  // Every appended operator line ends with CR LF.
  content_ += line;
  content_ += "\r\n";
}

// Codes 0 to 5 map to one setting each; any other value is read digit by digit, always in the
// order L, R, T, B, so 245 gives "LRT". A value holding none of the digits 2 to 5 leaves the
// border empty, which writes a line width but draws no side.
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
// The angle is stored negated; with the sign order used in rotateTextMatrix this yields the matrix
// cos, sin, -sin, cos of the caller's angle. textOut clears it after one use.
void rkvPDF::PDFSetRotation(double angle) { rotation_ = -angle; }

// Breaks the text greedily into lines: the running width grows character by character, a line ends
// at the last blank that still fits (the blank itself is dropped), a word with no blank is cut
// mid-word, and each '\n' forces a break. Lines stack h apart because each writeCellLine leaves y_
// at its bottom.
void rkvPDF::PDFCell(const std::string& text, double x, double y, double w, double h, const std::string& /*link*/) {
  std::string s = utf8ToCp1252(text);
  // A line end closing the text starts no empty line of its own.
  if (s.ends_with("\r\n")) {
    s.resize(s.size() - 2);
  } else if (s.ends_with('\n')) {
    s.pop_back();
  }
  if (font_.size == 0) font_.size = 10;
  const FontMetrics& m = currentMetrics();
  fontNumber();  // an undeclared font is refused before anything is written
  const int size = font_.size;
  // Width in points of one byte at the cell's font size, taken from the same metrics as
  // currentWidth.
  auto charWidth = [&](char c) {
    return static_cast<double>(static_cast<long long>(size) * m.widths[static_cast<std::uint8_t>(c)]) / 1000.0;
  };
  // Usable width of a line, points, like the running width.
  const double limit = k_ * w - 2.0 * cellMargin_;

  // The requested border is kept aside because writeLine overwrites border_ for every line and
  // writeCellLine resets it to "0".
  const std::string b0 = border_;
  std::string first, rest;
  // A full border gives the first line left, right and top, the middle lines only left and right;
  // the bottom is added for the last line below.
  if (b0 == "1"sv || b0 == "LRTB"sv) {
    first = "LRT";
    rest = "LR";
  } else {
    if (containsLetter(b0, 'L')) rest += "L";
    if (containsLetter(b0, 'R')) rest += "R";
    first = containsLetter(b0, 'T') ? rest + "T" : rest;
  }

  // A PDF comment line marking where the cell's operators begin in the page content.
  append("%DEBUT_CELL/%");
  // Every line of the cell starts at the same x: the cell margin left of x.
  const double lineX = x - cellMargin_ / k_;
  const std::size_t n = s.size();
  std::size_t i = 0, j = 0;
  long long l = 0;
  int lines = 1;
  std::size_t blank = std::string::npos;
  std::string lineBorder = first;
  // The first line sits at the given y; every later one takes y_, which the previous line left at
  // its own y + h.
  double y0 = y;
  const std::string noLink;
  // Each line gets its border just before it is written; CR bytes are removed so a CR LF break
  // leaves nothing visible behind.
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
  // Starts the next line after the break: position from y_, width and blank reset, and from the
  // second line on the side-only border.
  auto nextLine = [&]() {
    y0 = y_;
    j = i;
    l = 0;
    ++lines;
    blank = std::string::npos;
    if (lines == 2) lineBorder = rest;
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
    // The running width is rounded at every step, so rounding accumulates per character rather
    // than once per line.
    l = cint(static_cast<double>(l) + charWidth(c));
    if (static_cast<double>(l) <= limit) {
      ++i;
      continue;
    }
    // No blank on the line: it breaks before the character that overflowed; when even the first
    // character is too wide it is kept alone, so the loop always advances.
    if (blank == std::string::npos) {
      if (i == j) ++i;  // at least one character per line
      writeLine(j, i);
    } else {
      // Breaking at the remembered blank drops that blank and restarts scanning just after it.
      writeLine(j, blank);
      i = blank + 1;
    }
    nextLine();
  }
  // The last line's sides: a one-line cell keeps the whole border (with B it becomes first + "B",
  // so "LTB" stays "LTB"); with several lines it is the side border plus B when asked. For "LTB"
  // over three lines the lines get "LT", "L", "LB".
  if (lines == 1) {
    if (b0 == "1"sv) {
      lineBorder = "LRTB";
    } else if (containsLetter(b0, 'B')) {
      lineBorder = first + "B";
    } else {
      lineBorder = b0;
    }
  } else {
    lineBorder = rest + ((b0 == "1"sv || containsLetter(b0, 'B')) ? "B" : "");
  }
  // The last line is always written, so an empty text still yields one line with its frame and
  // background.
  writeLine(j, n);
  // The underline set by PDFSetFont lasts for this one cell only.
  font_.underline = false;
  // Word spacing set for justified lines is reset so text written after the cell is not spread.
  if (alignment_ == "FJ"sv) {
    append("0 Tw");
    wordSpacing_ = 0;
  }
  append("%FIN_CELL/%");
}

// Writes one line: colours, then the frame's line width and the alignment offset (a justified line
// also sets Tw), the frame, the text, the optional link, and finally moves the position to the
// line's right and bottom edge.
void rkvPDF::writeCellLine(std::string_view s, double x, double y, double w, double h, const std::string& link) {
  if (font_.size == 0) font_.size = 10;
  const double H = pageHeight();
  CellText out(content_);
  auto real = [&](double v) { out.real(v, 2); };
  auto line = [&](std::string_view text) {
    out += text;
    out += "\r\n";
  };

  // The line colour operator is trimmed of spaces so it can stand alone on its own line.
  std::string_view lineColour = lineColour_;
  while (!lineColour.empty() && lineColour.front() == ' ') lineColour.remove_prefix(1);
  while (!lineColour.empty() && lineColour.back() == ' ') lineColour.remove_suffix(1);
  if (!lineColour.empty()) line(lineColour);
  if (!drawColour_.empty()) line(drawColour_);

  // Border "1" without fill strokes the rectangle (S), fill with border "1" fills and strokes (B),
  // fill with any other border only fills (f); each ends with CR alone.
  const char* rectangleOp = nullptr;
  if (border_ == "1"sv || fill_) rectangleOp = fill_ ? (border_ == "1"sv ? " re B\r" : " re f\r") : " re S\r";
  bool left = false, top = false, right = false, bottom = false;
  // Any border other than "0" or "1" is drawn side by side, after setting the line width in
  // points.
  if (border_ != "0"sv && border_ != "1"sv) {
    real(lineWidth_ * k_);
    line(" w");
    left = containsLetter(border_, 'L');
    top = containsLetter(border_, 'T');
    right = containsLetter(border_, 'R');
    bottom = containsLetter(border_, 'B');
  }
  // The border is consumed by this line; PDFCell sets it again before every line it writes.
  border_ = "0";
  if (alignment_.empty()) alignment_ = "L";

  const double sw = currentWidth(s);
  double dx = 0;
  // Right alignment leaves one cell margin on the right: a 142-point line with margin 2 and a
  // 60-point text starts 80 points in; centred it would start (142 - 60) / 2 = 41 points in.
  if (alignment_ == "R"sv) {
    dx = cint(k_ * w - cellMargin_ - cint(sw));
  } else if (alignment_ == "C"sv) {
    dx = cint((k_ * w - cint(sw)) / 2.0);
  } else if (alignment_ == "L"sv) {
    // The line's x was already moved one margin to the left by PDFCell, so an offset of two
    // margins puts the text one margin right of the cell's x.
    dx = 2.0 * cellMargin_;
  } else if (alignment_ == "FJ"sv) {
    // With a 142-point line, 3 blanks, margin 2 and a 100-point text the spacing is (142 - 8 -
    // 100) / 3 = 11.333 points; a line without blanks divides by 1.
    const std::size_t nb = countBlanks(s);
    // Points: the extra space of the line shared among its blanks.
    wordSpacing_ = (k_ * w - static_cast<double>(nb + 1) * cellMargin_ - sw) / static_cast<double>(nb ? nb : 1);
    out.real(wordSpacing_, 3);
    line(" Tw");
    dx = 2.0 * cellMargin_;
  }

  // One line with the background rectangle and the sides, each piece ended by CR.
  if (rectangleOp || left || top || right || bottom) {
    // PDF y grows upward, so y1 is the line's top and y2 its bottom, both converted from the
    // top-down user position.
    const double x1 = x * k_, x2 = x * k_ + k_ * w, y1 = H - y * k_, y2 = H - (y + h) * k_;
    auto pointAt = [&](double px, double py) {
      real(px);
      out += ' ';
      real(py);
    };
    if (rectangleOp) {
      pointAt(x1, y1);
      out += ' ';
      // The rectangle starts at the top-left corner with a negative height, so it extends downward
      // over the line.
      pointAt(k_ * w, -h * k_);
      out += rectangleOp;
    }
    auto side = [&](double ax, double ay, double bx, double by, const char* tail) {
      pointAt(ax, ay);
      out += " m ";
      pointAt(bx, by);
      out += tail;
    };
    // Each side is its own move, line and stroke, so any subset of sides can be drawn.
    if (left) side(x1, y1, x1, y2, " l S\r");
    if (top) side(x1, y1, x2, y1, " l S \r");
    if (right) side(x2, y1, x2, y2, " l S \r");
    if (bottom) side(x1, y2, x2, y2, " l S \r");
    out += "\r\n";
  }

  // The baseline is the middle of the line lowered by 0.3 of the font size: with page height 842,
  // top 100, line height 20 and size 10 it is 842 - (100 + 10 + 3) = 729.
  const double baseline = H - (y * k_ + 0.5 * h * k_ + 0.3 * font_.size);
  std::string bar;
  // The underline bar is computed before the text and written inside the same q ... Q group so it
  // takes the text colour.
  if (font_.underline) bar = underlineOperator(true, s, x * k_ + dx, baseline);
  // The text colour is set inside a saved graphics state, so it does not carry over into later
  // drawing.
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
  real(x * k_ + dx);
  out += ' ';
  real(baseline);
  line(" Td");
  out += '(';
  out.escaped(s);
  line(") Tj");
  line("ET");
  if (!textColour_.empty()) line("Q");
  // With an empty link this only clears the object text and image flag left by drawing calls.
  attachUrlLink(link, "CELL", x, y);
  x_ = x + w;
  y_ = y + h;
}

// The underlined length is the text width plus the blanks' width again plus the word spacing per
// blank; a justified line subtracts one margin per blank and one more. The bar's thickness is
// -2/1000 of that length, so 100 points give -0.2. The free-text form uses the measured width of
// the text "up" as a vertical offset.
std::string rkvPDF::underlineOperator(bool cell, std::string_view s, double x0, double y0) {
  const std::string name = measuredFontName();
  const int size = font_.size;
  const double up = cint(widthPoints("up", name, size));
  const double nb = static_cast<double>(countBlanks(s));
  const double bw = widthPoints(" ", name, size);
  const double tw = widthPoints(s, name, size);
  const double wl = nb * bw + tw + nb * wordSpacing_;
  const double w1 = wordSpacing_ != 0 ? wl - (nb + 1) * cellMargin_ : wl;
  const std::string d = F(-2.0 / 1000.0 * w1);
  if (cell) return F(x0) + " " + F(y0 - 3) + " " + F(w1 - cellMargin_) + " " + d + " re f";
  // Free text measures x from the left margin, so the bar's start includes leftMargin_ times k_.
  return F(cint(leftMargin_ * k_ + x0)) + " " + F(pageHeight() - y0 + up / 1000.0 * size - 2) + " " + F(w1) + " " +
         d + " re f";
}

void rkvPDF::rotateTextMatrix(double angle, double x, double y) {
  // Degrees become radians with 3.1416; the matrix sets the text origin at x, y in points without
  // the left margin that the unrotated path adds.
  const double r = angle * 3.1416 / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  append(formatReal(c, 5) + " " + formatReal(-s, 5) + " " + formatReal(s, 5) + " " + formatReal(c, 5) + " " +
         F(x * k_) + " " + F(pageHeight() - y * k_) + " Tm");
}

// Text is converted once here; internal callers such as the watermark and links already hold
// Windows-1252 and call textOut directly.
void rkvPDF::PDFTextOut(const std::string& text, double& x, double& y) { textOut(utf8ToCp1252(text), x, y); }

// An x or y of 0 means the current position and is written back. The text colour group opens
// before BT and closes after the underline bar, so both share the colour.
void rkvPDF::textOut(const std::string& s, double& x, double& y) {
  if (x == 0) x = x_;
  if (y == 0) y = y_;
  if (font_.size == 0) font_.size = 10;
  const int number = fontNumber();
  const double width = currentWidth(s);
  if (!textColour_.empty()) append("q " + textColour_ + " ");
  std::string bar;
  if (font_.underline) bar = underlineOperator(false, s, x * k_, y * k_);
  append("%DEBUT_TEXT/%");
  append("BT");
  // A pending rotation replaces the plain Td placement and is used up by this call.
  if (rotation_ != 0) {
    rotateTextMatrix(rotation_, x, y);
    rotation_ = 0;
  } else {
    // Unrotated text starts at the left margin plus x, with y turned from top-down units to
    // bottom-up points.
    append(F((leftMargin_ + x) * k_) + " " + F(pageHeight() - y * k_) + " Td");
  }
  append("/F" + integer(number) + " " + F(font_.size) + " Tf");
  append("(" + pdftext::escape(s) + ") Tj");
  append("ET");
  if (!bar.empty()) append(bar);
  if (!textColour_.empty()) append("Q");
  append("%FIN_TEXT/%");
  font_.underline = false;
  // The position moves in user units: the text's width and the font size are points.
  x_ = x + width / k_;
  // The next line starts one font size lower: size 10 at the default k_ of 72 / 2.54 moves y_ down
  // about 0.353 units.
  y_ = y + font_.size / k_;
}

// ---------------------------------------------------------------- drawing

void rkvPDF::PDFSetLineStyle(std::int32_t style) {
  // Dash lengths are given in user units and floored after conversion to points; in millimetres 16
  // becomes 45 and 8 becomes 22.
  auto I = [&](double v) { return integer(static_cast<long long>(std::floor(v * k_))); };
  switch (style) {
    case 0: dash_ = "[] 0 d"; break;
    case 1: dash_ = "[" + I(16) + " " + I(8) + " ] 0 d"; break;
    case 2: dash_ = "[" + I(8) + " " + I(7) + " " + I(2) + " " + I(7) + " ] 0 d"; break;
    case 3:
      dash_ = "[" + I(8) + " " + I(4) + " " + I(2) + " " + I(4) + " " + I(2) + " " + I(4) + " ] 0 d";
      break;
    // An unknown style is reported and replaced by a solid line.
    default:
      notifier_.showMessage(PdfMessage{"Line style set incorrectly : " + integer(style) + ".\r\nLine style set to solid.",
                                       std::string("Line Style - ") + kVersionTitle, PdfMessage::Icon::Critical});
      dash_ = "[] 0 d";
      break;
  }
}

void rkvPDF::PDFSetLineWidth(double width) { lineWidth_ = width; }

// The mode is kept as "" for stroke, "D" for fill and "DB" for fill and stroke; an unknown value
// is reported and falls back to stroke.
void rkvPDF::PDFSetDrawMode(std::int32_t mode) {
  switch (mode) {
    case 0: drawMode_.clear(); break;
    case 1: drawMode_ = "D"; break;
    case 2: drawMode_ = "DB"; break;
    default:
      notifier_.showMessage(PdfMessage{"Draw Mode set incorrectly : " + integer(mode) + ".\r\nDraw mode set to normal",
                                       std::string("Object Rectangle - ") + kVersionTitle,
                                       PdfMessage::Icon::Critical});
      drawMode_.clear();
      break;
  }
}

// Converts a user position to points, flipping y so the value is measured from the page bottom.
std::string rkvPDF::point(double x, double y) const { return F(x * k_) + " " + F(pageHeight() - y * k_); }

// Writes the colour operators the mode needs and chooses the painting operator: s closes and
// strokes, f fills a rectangle, h f closes a curved or open path before filling, B fills and
// strokes.
void rkvPDF::paintColours(std::string& op, bool rectangle) {
  if (drawMode_.empty()) {
    append(lineColour_);
    op = "s";
  } else if (drawMode_ == "D") {
    append(drawColour_);
    op = rectangle ? "f" : "h f";
  } else {
    append(drawColour_);
    append(lineColour_);
    op = "B";
  }
}

namespace {
// The fill form of a stroke colour operator ("0 G" -> "0 g", "... RG" -> "... rg").
std::string fillForm(const std::string& stroke) {
  // "1 0 0 RG" becomes "1 0 0 rg" and "0 G" becomes "0 g"; for any other non-empty text the last
  // character is replaced by 'g'.
  if (stroke.size() >= 2 && stroke.ends_with("RG")) return stroke.substr(0, stroke.size() - 2) + "rg";
  if (stroke.empty()) return stroke;
  return stroke.substr(0, stroke.size() - 1) + "g";
}
}  // namespace

void rkvPDF::PDFDrawLineHor(double x, double y, double w) {
  // The draw colour follows the line colour, so fills drawn afterwards take the line's colour.
  drawColour_ = fillForm(lineColour_);
  append("%DEBUT_LNH/%");
  append(dash_);
  append(point(x, y) + " m");
  append(point(x + w, y) + " l");
  append(lineColour_);
  append(F(lineWidth_ * k_) + " w S");
  append("%FIN_LNH/%");
  // The position moves to the line's end point.
  x_ = x + w;
  y_ = y;
}

void rkvPDF::PDFDrawLineVer(double x, double y, double h) {
  drawColour_ = fillForm(lineColour_);
  append("%DEBUT_LNV/%");
  append(dash_);
  append(point(x, y) + " m");
  append(point(x, y + h) + " l");
  append(lineColour_);
  append(F(lineWidth_ * k_) + " w S");
  append("%FIN_LNV/%");
  x_ = x;
  y_ = y + h;
}

void rkvPDF::PDFDrawLine(double x1, double y1, double x2, double y2) {
  append("%DEBUT_LN/%");
  append(dash_);
  append(point(x1, y1) + " m");
  append(point(x2, y2) + " l");
  append(lineColour_);
  append(F(lineWidth_ * k_) + " w S");
  append("%FIN_LN/%");
  // The position becomes the larger x and the larger y of the two ends, which need not be either
  // end point.
  x_ = std::max(x1, x2);
  y_ = std::max(y1, y2);
}

// The rectangle is drawn from its top-left corner with a negative height; afterwards the text
// colour is set from 0xFFFFFF (every component 255) and stays so. A link is placed 5 units in from
// the left, halfway down, and is sized by the rectangle's width.
void rkvPDF::PDFDrawRectangle(double x, double y, double w, double h, const std::string& link) {
  append("%DEBUT_RECT/%");
  std::string op;
  paintColours(op, true);
  append(dash_);
  append(F(x * k_) + " " + F(pageHeight() - y * k_) + " " + F(w * k_) + " " + F(-h * k_) + " re " + op);
  append(F(lineWidth_ * k_) + " w S");
  PDFSetTextColor(std::int32_t{0xFFFFFF});
  objectText_ = "LINK";
  objectKind_ = "RECTANGLE";
  // Kept in user units; link multiplies it by k_ to get the link area's width in points.
  rectangleWidth_ = cint(w);
  attachUrlLink(utf8ToCp1252(link), "RECTANGLE", std::floor(x + 5), std::floor(y + h / 2));
  append("%FIN_RECT/%");
  objectKind_.clear();
  x_ = x;
  y_ = y + h;
}

void rkvPDF::PDFDrawEllipse(double x, double y, double w, double& h, const std::string& link) {
  // A zero height makes a circle and is written back, so w 40 gives semi-axes 20 and control
  // offsets 11.
  if (h == 0) h = w;
  const double a = w / 2, b = h / 2;
  // The ellipse is four Bezier curves from the left middle through the top, right and bottom, each
  // control point 11/20 of a semi-axis from its end.
  const double ca = (w / 2) * 11 / 20, cb = (h / 2) * 11 / 20;  // Bezier control offsets
  std::string op;
  paintColours(op, false);
  append(dash_);
  append(point(x, y + b) + " m");
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    append(point(x1, y1) + " " + point(x2, y2) + " " + point(x3, y3) + " c");
  };
  curve(x, y + b - cb, x + a - ca, y, x + a, y);
  curve(x + a + ca, y, x + w, y + b - cb, x + w, y + b);
  curve(x + w, y + b + cb, x + a + ca, y + h, x + a, y + h);
  curve(x + a - ca, y + h, x, y + b + cb, x, y + b);
  append(F(lineWidth_ * k_) + " w " + op);
  PDFSetTextColor(std::int32_t{0xFFFFFF});
  objectText_ = "LINK";
  objectKind_ = "ELLIPSE";
  attachUrlLink(utf8ToCp1252(link), "ELLIPSE", std::floor(x - a), std::floor(y + b - cb));
  objectKind_.clear();
  // The position is left at the left middle of the ellipse, where the path starts and ends.
  x_ = x;
  y_ = y + b;
}

void rkvPDF::PDFDrawPolygon(const std::vector<double>& points) {
  // A polygon needs two points; an odd last value has no partner and is left out.
  const std::size_t pairs = points.size() / 2;
  if (pairs < 2) return;
  std::string op;
  paintColours(op, false);
  append("%DEBUT_POLY/%");
  append(dash_);
  append(point(points[0], points[1]) + " m");
  for (std::size_t p = 1; p < pairs; ++p) append(point(points[2 * p], points[2 * p + 1]) + " l");
  append(point(points[0], points[1]) + " l");
  append(F(lineWidth_ * k_) + " w " + op);
  append("%FIN_POLY/%");
}

// ---------------------------------------------------------------- watermark

void rkvPDF::PDFWatermark(const std::string& text) {
  // The text is stored converted; drawWatermark draws it only while this flag is set and the
  // document has begun.
  watermarkText_ = utf8ToCp1252(text);
  watermark_ = true;
}

void rkvPDF::drawWatermark() {
  if (!watermark_ || !begun_) return;
  // This replaces the current font (family 0, size 50, bold) and the text colour, and both stay
  // set after the watermark.
  PDFSetFont(0, 50, 2);
  PDFSetTextColor(PdfRgb{255, 192, 203});
  const double w1 = widthPoints(watermarkText_, measuredFontName(), 50);
  // The slot of the current page, with the page count clamped to at least 1 and at most the number
  // of slots.
  const Slot& slot = slots_[std::min(slots_.size(), static_cast<std::size_t>(std::max(pageCount_, 1))) - 1];
  // sin and cos of the number 45 taken as radians place the text; it is turned by 45 degrees.
  const double yPoints = (std::sin(45.0) * w1 + slot.height) / 2.15;
  const double xPoints = (slot.width - std::cos(45.0) * w1) / 2.75;
  // The position is computed in points, then divided by k_ because textOut takes user units.
  double x = xPoints / k_, y = yPoints / k_;
  PDFSetRotation(45);
  textOut(watermarkText_, x, y);
  PDFSetRotation(0);
}

// ---------------------------------------------------------------- links

void rkvPDF::attachUrlLink(const std::string& link, const std::string& kind, double x, double y) {
  // A link is only made for a non-empty address; its target stays empty so link uses the text as
  // the address. The object text and image flag are cleared in every case.
  linkOnImage_ = kind == "IMAGE";
  if (!link.empty()) {
    std::string target;
    this->link(x, y, link, target);
  }
  objectText_.clear();
  linkOnImage_ = false;
}

void rkvPDF::PDFLink(double x, double y, const std::string& text, std::string& target) {
  // The caller's target is converted for the area; when it was empty the caller receives the UTF-8
  // text as the address.
  std::string t = utf8ToCp1252(target);
  link(x, y, utf8ToCp1252(text), t);
  if (target.empty()) target = text;
}

// Writes the visible part underlined and records a link area whose height is the font size in
// points. Its width comes from the last object: an image's size times k_, the width of objectText_
// for ellipses and cells, the rectangle's width, or else the link text's own width.
void rkvPDF::link(double x, double y, const std::string& text, std::string& target) {
  if (font_.size == 0) font_.size = 10;
  append("%DEBUT_LINK/%");
  font_.underline = true;
  // Link area size in points.
  double w = 0, h = 0;
  const std::string none;
  // textOut writes back a zero x or y, so it gets copies and the area keeps the coordinates the
  // caller gave.
  double tx = x, ty = y;
  if (linkOnImage_) {
    PDFSetTextColor(std::int32_t{0xFF0000});
    w = std::floor(lastObjectW_) * k_;
    h = std::floor(lastObjectH_) * k_;
    textOut(none, tx, ty);
  } else if (objectKind_ == "ELLIPSE" || objectKind_ == "CELL") {
    w = std::floor(widthPoints(objectText_, measuredFontName(), font_.size));
    h = font_.size;
    textOut(none, tx, ty);
  } else if (objectKind_ == "RECTANGLE") {
    w = rectangleWidth_ * k_;
    h = font_.size;
    textOut(none, tx, ty);
  } else {
    w = std::floor(widthPoints(text, measuredFontName(), font_.size));
    h = font_.size;
    textOut(text, tx, ty);
  }
  linkOnImage_ = false;
  font_.underline = false;
  objectKind_.clear();
  if (target.empty()) target = text;
  addLinkArea(x, y, w, h, target);
  append("%FIN_LINK/%");
}

// The area is stored in points with its top measured from the page bottom; before the first page
// it is dropped, and the per-page table grows to the current page count.
void rkvPDF::addLinkArea(double x, double y, double wPoints, double hPoints, const std::string& address) {
  if (pageCount_ < 1) return;  // no page yet
  if (links_.size() < static_cast<std::size_t>(pageCount_)) links_.resize(static_cast<std::size_t>(pageCount_));
  links_[static_cast<std::size_t>(pageCount_ - 1)].push_back(
      LinkArea{x * k_, pageHeight() - y * k_, wPoints, hPoints, address});
}

// ---------------------------------------------------------------- bookmarks

void rkvPDF::PDFSetBookmark(const std::string& title, int level, double y) {
  // -1 takes the current Y.
  if (y == -1) y = y_;
  Bookmark b;
  b.title = utf8ToCp1252(title);
  b.level = level;
  b.y = y;
  // A bookmark made before any page is counted on page 1.
  b.page = std::max(pageCount_, 1);
  bookmarks_.push_back(std::move(b));
}

// A first pass links the tree, with lru holding the last bookmark seen at each level; a second
// writes one object per bookmark, numbered from objectCounter_ + 1, and the root after them.
// Levels 0, 1, 1, 0 give item 0 children 1 and 2 (1 before 2) and make item 3 follow item 0.
void rkvPDF::writeOutlines() {
  if (bookmarks_.empty()) return;
  const int n = static_cast<int>(bookmarks_.size());
  std::vector<int> lru;
  int prev = -1;
  for (int i = 0; i < n; ++i) {
    Bookmark& bm = bookmarks_[static_cast<std::size_t>(i)];
    // A level may rise by one step at most; the first bookmark is at the top.
    const int level = std::clamp(bm.level, 0, prev + 1);
    if (level > 0) {
      const int parent = lru[static_cast<std::size_t>(level - 1)];
      bm.parent = parent;
      bookmarks_[static_cast<std::size_t>(parent)].last = i;
      if (level > prev) bookmarks_[static_cast<std::size_t>(parent)].first = i;
    } else {
      bm.parent = -1;
    }
    // A bookmark at the same or a shallower level follows the last one seen at its level as that
    // one's next sibling.
    if (level <= prev && i > 0) {
      const int q = lru[static_cast<std::size_t>(level)];
      bookmarks_[static_cast<std::size_t>(q)].next = i;
      bm.previous = q;
    }
    // Deeper entries are dropped so a later rise never takes an older sibling as parent.
    lru.resize(static_cast<std::size_t>(level) + 1);
    lru[static_cast<std::size_t>(level)] = i;
    prev = level;
  }
  const int base = objectCounter_ + 1;
  const int root = base + n;
  const int images = static_cast<int>(images_.size());
  for (int i = 0; i < n; ++i) {
    const Bookmark& bm = bookmarks_[static_cast<std::size_t>(i)];
    // A bookmark's page is held to the page count, so it always names an existing slot.
    const std::size_t page = static_cast<std::size_t>(std::min(bm.page, pageCount_));
    // The title goes from Windows-1252 to PDFDocEncoding before it is escaped as a string literal.
    std::string obj = integer(base + i) + " 0 obj\r\n<</Title (" +
                      pdftext::escape(pdftext::cp1252ToPdfDoc(bm.title)) + ")\r\n";
    obj += "/Parent " + integer(bm.parent < 0 ? root : base + bm.parent) + " 0 R\r\n";
    if (bm.previous >= 0) obj += "/Prev " + integer(base + bm.previous) + " 0 R\r\n";
    if (bm.next >= 0) obj += "/Next " + integer(base + bm.next) + " 0 R\r\n";
    if (bm.first >= 0) obj += "/First " + integer(base + bm.first) + " 0 R\r\n";
    if (bm.last >= 0) obj += "/Last " + integer(base + bm.last) + " 0 R\r\n";
    const double pageHeightPoints = slots_[page - 1].height;
    // The page's object number is computed as pagesObject_ + 1 + the image count + the page, so
    // the page objects must follow the pages object and the image objects in that order. The
    // destination keeps the left at 0 and puts the bookmark's y, turned to points from the bottom,
    // at the top.
    obj += "/Dest [" + integer(pagesObject_ + 1 + images + static_cast<int>(page)) + " 0 R /XYZ 0 " +
           F(pageHeightPoints - bm.y * k_) + " null]\r\n/Count 0>>\r\nendobj\r\n";
    writeObject(obj);
  }
  // The root's last entry is the last top-level bookmark, which lru still holds at level 0.
  writeObject(integer(root) + " 0 obj\r\n<</Type /Outlines /First " + integer(base) + " 0 R\r\n/Last " +
              integer(base + lru.front()) + " 0 R>>\r\nendobj\r\n");
  // Kept so the catalogue can point to the outline root.
  outlineRoot_ = root;
}

// ---------------------------------------------------------------- images

bool rkvPDF::checkImageName(const std::string& file) {
  const std::string title = std::string("Image File - ") + kVersionTitle;
  // Only names with a dot pass; the suffix test then compares the end of the lowered name, not the
  // text after the dot, so "photo.JPEG" is accepted.
  if (file.find('.') == std::string::npos) {
    notifier_.showMessage(PdfMessage{"File " + file + " does not have an extension\r\nInvalid filename specified.",
                                     title, PdfMessage::Icon::Critical});
    return false;
  }
  std::string lower = file;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.ends_with("jpg") || lower.ends_with("jpeg")) return true;
  notifier_.showMessage(PdfMessage{
      "Image format not supported.\r\nOnly JPEG images are supported.\r\nImpossible to include image in PDF file.",
      title, PdfMessage::Icon::Critical});
  return false;
}

std::optional<rkvPDF::Image> rkvPDF::readImage(const std::string& file) {
  Image img;
  // An unreadable file leaves the data empty and readJpegHeader gives the verdict; every verdict
  // other than Ok is reported and returns nothing.
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  if (in) {
    img.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) img.data.clear();
  }
  img.header = readJpegHeader(img.data);
  std::string text;
  switch (img.header.verdict) {
    case JpegHeader::Verdict::Ok: return img;
    case JpegHeader::Verdict::TooSmall:
    case JpegHeader::Verdict::NoFrame: text = "File Image is non JPEG\r\nCannot add image to PDF file."; break;
    case JpegHeader::Verdict::BadMarker: text = "Invalid JPEG marker\r\nCannot add iamge to PDF file."; break;
    case JpegHeader::Verdict::BadResolution:
      text = "Invalid image resolution" + integer(img.header.units) +
             "Valid resolution is: 0, 1, 2.\r\nCannot add image to PDF file.";
      break;
  }
  notifier_.showMessage(PdfMessage{text, std::string("File Image - ") + kVersionTitle, PdfMessage::Icon::Critical});
  return std::nullopt;
}

// Reads and parses the whole file on every call; a refused file gives 0.
double rkvPDF::PDFImageWidth(const std::string& file) {
  if (!checkImageName(file)) return 0;
  const auto img = readImage(file);
  return img ? img->header.width : 0;
}

double rkvPDF::PDFImageHeight(const std::string& file) {
  if (!checkImageName(file)) return 0;
  const auto img = readImage(file);
  return img ? img->header.height : 0;
}

void rkvPDF::PDFImage(const std::string& file, double x, double y, double& w, double& h, const std::string& link) {
  if (!checkImageName(file)) return;
  auto img = readImage(file);
  if (!img) return;
  const double pw = img->header.width, ph = img->header.height;
  // With both sizes zero one pixel becomes one point: 600 by 400 pixels in centimetres gives about
  // 21.17 by 14.11. With one size given the other keeps the aspect, so h 5 gives w 7.5.
  if (w == 0 && h == 0) {
    w = pw / k_;
    h = ph / k_;
  } else if (w == 0) {
    w = pw * h / ph;
  } else if (h == 0) {
    h = ph * w / pw;
  }
  // Images are numbered from 1 in the order added; the name /ImgJPEGn written here must match that
  // number.
  images_.push_back(std::move(*img));
  const std::string n = integer(static_cast<long long>(images_.size()));
  append("q");
  // The matrix scales the image's unit square to w by h points with its bottom-left corner at y +
  // h, turned to points from the page bottom.
  append(F(w * k_) + " 0 0 " + F(h * k_) + " " + F(x * k_) + " " + F(pageHeight() - (y + h) * k_) + " cm /ImgJPEG" +
         n + " Do Q");
  // An image link's area is sized from these values.
  lastObjectW_ = w;
  lastObjectH_ = h;
  attachUrlLink(utf8ToCp1252(link), "IMAGE", x, y);
  // The position stays in user units, like after a cell.
  x_ = x + w;
  y_ = y + h;
}

}  // namespace tarn
