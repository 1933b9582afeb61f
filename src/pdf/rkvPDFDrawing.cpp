// Drawings of the PDF writer: line styles, lines, rectangles, ellipses and polygons.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfText.h"

#include <algorithm>
#include <cmath>

namespace tarn {

using pdfcontent::F;
using pdftext::cint;
using pdftext::integer;
using pdftext::kVersionTitle;

// Builds the PDF dash operator kept in dash_, which each later line, rectangle, ellipse and
// polygon writes before its path. Dash and gap lengths are scaled by k_ and floored, so with k_ =
// 1 style 1 gives "[16 8 ] 0 d". Any style outside 0 to 3 shows a critical message and falls back
// to the solid pattern, as style 0 does.
void rkvPDF::PDFSetLineStyle(std::int32_t style) {
  auto I = [&](double v) { return integer(static_cast<long long>(std::floor(v * k_))); };
  switch (style) {
    case 0: dash_ = "[] 0 d"; break;
    case 1: dash_ = "[" + I(16) + " " + I(8) + " ] 0 d"; break;
    case 2: dash_ = "[" + I(8) + " " + I(7) + " " + I(2) + " " + I(7) + " ] 0 d"; break;
    case 3:
      dash_ = "[" + I(8) + " " + I(4) + " " + I(2) + " " + I(4) + " " + I(2) + " " + I(4) + " ] 0 d";
      break;
    default:
      notifier_.showMessage(PdfMessage{"Line style set incorrectly : " + integer(style) + ".\r\nLine style set to solid.",
                                       std::string("Line Style - ") + kVersionTitle, PdfMessage::Icon::Critical});
      dash_ = "[] 0 d";
      break;
  }
}

void rkvPDF::PDFSetLineWidth(double width) { lineWidth_ = width; }

// Stores the mode as a string that paintColours reads: empty strokes only, "D" fills only, "DB"
// fills and strokes. Any other value is reported and treated as 0.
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

// Converts user coordinates to PDF points. It scales by k_ and flips y, because the PDF origin is
// at the bottom left. For example, with k_ = 2 and a page height of 842, (10, 20) becomes x 20 and
// y 802.
std::string rkvPDF::point(double x, double y) const { return F(x * k_) + " " + F(pageHeight() - y * k_); }

// Appends the colour operators the mode needs and returns the painting operator in op. Normal mode
// closes and strokes with "s". Mode "D" fills with drawColour_, and non-rectangular paths get "h"
// to close the path before "f". Every other non-empty mode fills and strokes with "B".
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
  // An "RG" suffix becomes "rg". Any other non-empty operator loses its last character, which is
  // replaced by "g", and an empty string is returned unchanged.
  if (stroke.size() >= 2 && stroke.ends_with("RG")) return stroke.substr(0, stroke.size() - 2) + "rg";
  if (stroke.empty()) return stroke;
  return stroke.substr(0, stroke.size() - 1) + "g";
}
}  // namespace

void rkvPDF::PDFDrawLineHor(double x, double y, double w) {
  // Makes drawColour_ the fill form of the line colour. Shapes drawn later in fill modes then use
  // that colour until it is changed again.
  drawColour_ = fillForm(lineColour_);
  // The markers begin with "%", so in the content stream they are PDF comments bracketing this
  // drawing's operators.
  append("%DEBUT_LNH/%");
  append(dash_);
  append(point(x, y) + " m");
  append(point(x + w, y) + " l");
  append(lineColour_);
  append(F(lineWidth_ * k_) + " w S");
  append("%FIN_LNH/%");
  // The current position is left at the right end of the line.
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
  // The current position is left at the bottom end of the line, since y grows downward in user
  // units.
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
  // Each coordinate is maximised on its own, so the position need not be either endpoint:
  // (0,10)-(5,0) leaves (5,10).
  x_ = std::max(x1, x2);
  y_ = std::max(y1, y2);
}

void rkvPDF::PDFDrawRectangle(double x, double y, double w, double h, const std::string& link) {
  append("%DEBUT_RECT/%");
  std::string op;
  paintColours(op, true);
  append(dash_);
  // "re" takes a corner plus a width and height. Passing the flipped top y with a negative height
  // makes the box extend down the page from (x, y), as in user coordinates.
  append(F(x * k_) + " " + F(pageHeight() - y * k_) + " " + F(w * k_) + " " + F(-h * k_) + " re " + op);
  append(F(lineWidth_ * k_) + " w S");
  // Draws the link in white, anchored 5 units in from the left edge at the rectangle's vertical
  // middle, with both values floored.
  PDFSetTextColor(std::int32_t{0xFFFFFF});
  objectText_ = "LINK";
  objectKind_ = "RECTANGLE";
  rectangleWidth_ = cint(w);
  // The link text is converted from UTF-8 to Cp1252 before being attached.
  attachUrlLink(utf8ToCp1252(link), "RECTANGLE", std::floor(x + 5), std::floor(y + h / 2));
  append("%FIN_RECT/%");
  objectKind_.clear();
  x_ = x;
  y_ = y + h;
}

void rkvPDF::PDFDrawEllipse(double x, double y, double w, double& h, const std::string& link) {
  // h is taken by reference, so a zero height turns the ellipse into a circle and the caller sees
  // the new height.
  if (h == 0) h = w;
  const double a = w / 2, b = h / 2;
  // 11/20 = 0.55 approximates the cubic Bezier constant for a quarter ellipse. For example, w = 40
  // gives a = 20 and ca = 11.
  const double ca = (w / 2) * 11 / 20, cb = (h / 2) * 11 / 20;  // Bezier control offsets
  std::string op;
  paintColours(op, false);
  append(dash_);
  // The path starts at the left middle. It then runs through four quarter curves: to the top
  // middle at y, the right middle, the bottom middle at y + h, and back to the start.
  append(point(x, y + b) + " m");
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    append(point(x1, y1) + " " + point(x2, y2) + " " + point(x3, y3) + " c");
  };
  curve(x, y + b - cb, x + a - ca, y, x + a, y);
  curve(x + a + ca, y, x + w, y + b - cb, x + w, y + b);
  curve(x + w, y + b + cb, x + a + ca, y + h, x + a, y + h);
  curve(x + a - ca, y + h, x, y + b + cb, x, y + b);
  // Unlike the other drawings, the ellipse is written without the DEBUT/FIN markers.
  append(F(lineWidth_ * k_) + " w " + op);
  PDFSetTextColor(std::int32_t{0xFFFFFF});
  objectText_ = "LINK";
  objectKind_ = "ELLIPSE";
  // The link is anchored half a width left of x, near the upper control height, with both values
  // floored.
  attachUrlLink(utf8ToCp1252(link), "ELLIPSE", std::floor(x - a), std::floor(y + b - cb));
  objectKind_.clear();
  x_ = x;
  y_ = y + b;
}

// Points form a flat list x0, y0, x1, y1 and so on. The path is closed by a line back to the first
// point. For example, {0,0, 10,0, 10,10} writes one "m" and three "l" operators. The current
// position is not changed.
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

}  // namespace tarn
