#pragma once
// Windows-1252, the text encoding of the board's display, the event and message
// files and PDF strings. Qt-free so the link and the PDF writer can use it.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// Unicode code point of one Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
char32_t cp1252ToUnicode(std::uint8_t byte);

// Windows-1252 byte of a code point; `replacement` when the code page has none.
std::uint8_t unicodeToCp1252(char32_t cp, std::uint8_t replacement = '?');

// Whole texts. Invalid UTF-8 sequences count as one unmappable character each.
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

}  // namespace tarn
