#pragma once
// Character widths from Adobe font metric (.afm) files, looked up through the
// glyph names of the Windows-1252 (WinAnsi) code page.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarn {

struct FontMetrics {
  // Width of each Windows-1252 byte in thousandths of the font size;
  // 0 for bytes the font has no glyph for.
  std::array<std::int32_t, 256> widths{};
};

// PostScript glyph name of a WinAnsiEncoding byte; nullptr for the bytes the
// code page leaves undefined and for the control codes.
const char* winAnsiGlyphName(std::uint8_t byte);

// Parses the text of a metric file. `name` only labels the error messages.
// Throws PdfError for a file without a complete character metrics section.
FontMetrics parseAfm(std::string_view text, const std::string& name);

// Reads and parses a metric file; throws PdfError when it cannot be read.
FontMetrics readAfmFile(const std::filesystem::path& file);

// True for a file name ending in ".afm", letters in any case.
bool isAfmFileName(const std::string& fileName);

}  // namespace tarn
