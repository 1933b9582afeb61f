/*
 * Converts between Windows-1252 bytes and Unicode. A 32-entry table covers 0x80..0x9F, and every
 * other byte is its own code point. Whole texts pass through code points: appendUtf8 encodes them,
 * and utf8ToCp1252 decodes by lead byte, then maps back through a search of the same table.
 */
#include "common/Cp1252.h"

#include <array>

namespace tarn {
namespace {

// 0x80..0x9F; every other byte is its own code point (ISO-8859-1).
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// For example, cp 0xE9 (below 0x800) gives 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t cp1252ToUnicode(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
  return byte;
}

std::uint8_t unicodeToCp1252(char32_t cp, std::uint8_t replacement) {
  // Code points below 0xA0 that are not ASCII are found only through the table search; when
  // absent, the replacement is returned.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
  }
  return replacement;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // The extra quarter is only a guess. Each byte of 0x80 or above becomes two or three UTF-8
  // bytes, so the string may still grow.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) appendUtf8(out, cp1252ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string utf8ToCp1252(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  const auto rep = static_cast<std::uint8_t>(replacement);
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    // 110xxxxx means 2 bytes, 1110xxxx means 3 and 11110xxx means 4. A stray continuation byte or
    // 0xF8..0xFF gets 0, so it becomes one replacement. A sequence cut off at the text's end also
    // gets one replacement for its lead byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out += static_cast<char>(rep);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<std::uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Only the lead byte is skipped, so the next byte is read again: "\xC3A" gives "?A".
    if (!ok) {
      out += static_cast<char>(rep);
      ++i;
      continue;
    }
    out += static_cast<char>(unicodeToCp1252(cp, rep));
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace tarn
