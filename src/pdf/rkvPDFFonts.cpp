// Fonts of the PDF writer: the current font, its metrics and text widths.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "pdf/PdfText.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace tarn {

using pdftext::integer;

namespace {

// Why no text can be measured: no metric file in the font folder, or no font
// folder read at all.
std::string NoFontText(const std::filesystem::path& folder) {
  if (folder.empty()) return "Aucune police n'est d\u00E9clar\u00E9e : aucun dossier de polices n'a \u00E9t\u00E9 lu.";
  return "Aucune police n'est d\u00E9clar\u00E9e : il n'y a pas de fichier de m\u00E9triques dans " + folder.string() + ".";
}

}  // namespace

// Any font change must clear the cached metrics pointer and font number first, or later widths
// would use the old font.
void rkvPDF::PDFSetFont(std::int32_t family, int size, std::int32_t style) {
  forgetCurrentFont();
  static constexpr const char* kBases[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
  // Only families 0 to 4 index kBases. Other values are reported and fall back to Times-Roman with
  // underline left as it was.
  if (family < 0 || family > 4) {
    refuse("Font name set incorrectly : ", integer(family), "Font set to Times New Roman.", "Font name - ");
    font_.name = "Times-Roman";
    font_.italic = false;
    font_.bold = false;
    font_.size = size;
    return;
  }
  // Style is read as decimal digits: 1 means italic, 2 bold and 3 underline, so 12 is bold italic.
  // Underline is only ever switched on here and never cleared.
  const std::string digits = integer(style);
  font_.italic = digits.find('1') != std::string::npos;
  font_.bold = digits.find('2') != std::string::npos;
  if (digits.find('3') != std::string::npos) font_.underline = true;
  const std::string base = kBases[family];
  const bool times = base == "Times";
  // Times names its slanted faces "Italic", while the other bases use "Oblique".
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

const FontMetrics& rkvPDF::metrics(const std::string& fontName) {
  // Lookup has three levels: the pointer held for the current font, the per-name cache, and
  // finally reading the AFM file. The file name comes from fontFiles_ at the same index as the
  // font in fonts_. The pointer is kept only when the name is the current font.
  if (fontMetrics_ && fontName == font_.name) return *fontMetrics_;
  const auto cached = metricsCache_.find(fontName);
  if (cached != metricsCache_.end()) {
    if (fontName == font_.name) fontMetrics_ = &cached->second;
    return cached->second;
  }
  const auto it = std::find(fonts_.begin(), fonts_.end(), fontName);
  if (it == fonts_.end()) {
    throw PdfError("La police " + fontName + " n'est pas d\u00E9clar\u00E9e : il n'y a pas de " + fontName + ".afm dans " +
                   afmFolder_.string() + ".");
  }
  const std::string& file = fontFiles_[static_cast<std::size_t>(it - fonts_.begin())];
  const FontMetrics& m = metricsCache_.emplace(fontName, readAfmFile(afmFolder_ / file)).first->second;
  if (fontName == font_.name) fontMetrics_ = &m;
  return m;
}

const FontMetrics& rkvPDF::currentMetrics() {
  if (fontMetrics_) return *fontMetrics_;
  // With no font set, the first declared font is measured.
  const std::string name = measuredFontName();
  const FontMetrics& m = metrics(name);
  fontMetrics_ = &m;
  return m;
}

// AFM widths are in thousandths of the font size. For example, glyph widths 500 + 600 at size 10
// give 11 points. The product is taken in integers before the single division.
double rkvPDF::currentWidth(std::string_view cp1252) {
  const FontMetrics& m = currentMetrics();
  long long sum = 0;
  for (char c : cp1252) sum += m.widths[static_cast<std::uint8_t>(c)];
  return static_cast<double>(static_cast<long long>(font_.size) * sum) / 1000.0;
}

std::string rkvPDF::measuredFontName() const {
  if (!font_.name.empty()) return font_.name;
  if (fonts_.empty()) throw PdfError(NoFontText(afmFolder_));
  return fonts_.front();
}

// Returns the 1-based position of the current font in fonts_ and caches it, with 0 meaning not yet
// found. With no font set it returns 1, the first font, without caching.
int rkvPDF::fontNumber() {
  if (fontNumber_ > 0) return fontNumber_;
  if (font_.name.empty()) {
    if (fonts_.empty()) throw PdfError(NoFontText(afmFolder_));
    return 1;
  }
  const auto it = std::find(fonts_.begin(), fonts_.end(), font_.name);
  if (it == fonts_.end()) {
    throw PdfError("La police " + font_.name + " n'est pas d\u00E9clar\u00E9e : il n'y a pas de " + font_.name + ".afm dans " +
                   afmFolder_.string() + ".");
  }
  fontNumber_ = static_cast<int>(it - fonts_.begin()) + 1;
  return fontNumber_;
}

double rkvPDF::widthPoints(std::string_view cp1252, const std::string& fontName, int size) {
  const FontMetrics& m = metrics(fontName);
  long long sum = 0;
  for (char c : cp1252) sum += m.widths[static_cast<std::uint8_t>(c)];
  return static_cast<double>(static_cast<long long>(size) * sum) / 1000.0;
}

double rkvPDF::PDFGetStringWidth(const std::string& text, std::string& fontName, int size) {
  // fontName is in/out: an empty name is filled with the font actually measured, so the caller
  // learns which font was used.
  if (fontName.empty()) fontName = measuredFontName();
  return widthPoints(utf8ToCp1252(text), fontName, size);
}

// Must run whenever font_ changes, because metrics() and fontNumber() trust these cached values.
void rkvPDF::forgetCurrentFont() {
  fontMetrics_ = nullptr;
  fontNumber_ = 0;
}

}  // namespace tarn
