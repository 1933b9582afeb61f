// Free text of the PDF writer: text at a position, turned or underlined,
// and the watermark.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfText.h"

#include <algorithm>
#include <cmath>

namespace tarn {

using pdfcontent::countBlanks;
using pdfcontent::F;
using pdftext::cint;
using pdftext::formatReal;
using pdftext::integer;

// Every content line ends in CRLF.
void rkvPDF::append(const std::string& line) {
  content_ += line;
  content_ += "\r\n";
}

// The angle is stored negated and used by the next textOut only, so PDFSetRotation(45) leaves -45.
void rkvPDF::PDFSetRotation(double angle) { rotation_ = -angle; }

// Returns a filled rectangle drawn under the text. Its width is the text plus its blanks and their
// word spacing, and its thickness grows with that width: w1 100 gives -0.2.
std::string rkvPDF::underlineOperator(bool cell, std::string_view s, double x0, double y0) {
  const std::string name = measuredFontName();
  const int size = font_.size;
  const double up = cint(widthPoints("up", name, size));
  const double nb = static_cast<double>(countBlanks(s));
  const double bw = widthPoints(" ", name, size);
  const double tw = widthPoints(s, name, size);
  const double wl = nb * bw + tw + nb * wordSpacing_;
  // With word spacing, one cell margin is taken off for each gap plus one.
  const double w1 = wordSpacing_ != 0 ? wl - (nb + 1) * cellMargin_ : wl;
  const std::string d = F(-2.0 / 1000.0 * w1);
  if (cell) return F(x0) + " " + F(y0 - 3) + " " + F(w1 - cellMargin_) + " " + d + " re f";
  return F(cint(leftMargin_ * k_ + x0)) + " " + F(pageHeight() - y0 + up / 1000.0 * size - 2) + " " + F(w1) + " " +
         d + " re f";
}

// Degrees become radians. The Tm matrix sets rotation and origin at once, with y flipped to PDF
// coordinates.
void rkvPDF::rotateTextMatrix(double angle, double x, double y) {
  const double r = angle * 3.1416 / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  append(formatReal(c, 5) + " " + formatReal(-s, 5) + " " + formatReal(s, 5) + " " + formatReal(c, 5) + " " +
         F(x * k_) + " " + F(pageHeight() - y * k_) + " Tm");
}

void rkvPDF::PDFTextOut(const std::string& text, double& x, double& y) { textOut(utf8ToCp1252(text), x, y); }

void rkvPDF::textOut(const std::string& s, double& x, double& y) {
  // A zero coordinate means the current position, so 0 itself cannot be asked for.
  if (x == 0) x = x_;
  if (y == 0) y = y_;
  if (font_.size == 0) font_.size = 10;
  const int number = fontNumber();
  const double width = currentWidth(s);
  // q and Q keep the colour from leaking into later drawing.
  if (!textColour_.empty()) append("q " + textColour_ + " ");
  std::string bar;
  // The bar is worked out here but appended after ET, since a path is drawn outside BT and ET.
  if (font_.underline) bar = underlineOperator(false, s, x * k_, y * k_);
  append("%DEBUT_TEXT/%");
  append("BT");
  if (rotation_ != 0) {
    rotateTextMatrix(rotation_, x, y);
    // The rotation is used up by this one text.
    rotation_ = 0;
  } else {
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
  // A 50-point width with k_ 2 advances x_ by 25.
  y_ = y + font_.size / k_;
}

// ---------------------------------------------------------------- watermark

void rkvPDF::PDFWatermark(const std::string& text) {
  watermarkText_ = utf8ToCp1252(text);
  watermark_ = true;
}

// Draws only once enabled and begun_. It sets its own font and colour, which stay current
// afterwards.
void rkvPDF::drawWatermark() {
  if (!watermark_ || !begun_) return;
  PDFSetFont(0, 50, 2);
  PDFSetTextColor(PdfRgb{255, 192, 203});
  const double w1 = widthPoints(watermarkText_, measuredFontName(), 50);
  // pageCount_ 0 takes slot 0, and a count past the slots takes the last one.
  const Slot& slot = slots_[std::min(slots_.size(), static_cast<std::size_t>(std::max(pageCount_, 1))) - 1];
  // sin and cos of the number 45 taken as radians place the text; it is turned by 45 degrees.
  const double yPoints = (std::sin(45.0) * w1 + slot.height) / 2.15;
  const double xPoints = (slot.width - std::cos(45.0) * w1) / 2.75;
  double x = xPoints / k_, y = yPoints / k_;
  // textOut consumes the rotation; the reset to 0 after it is harmless.
  PDFSetRotation(45);
  textOut(watermarkText_, x, y);
  PDFSetRotation(0);
}

}  // namespace tarn
