#include "pdf/PdfText.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace tarn::pdftext {

std::string formatReal(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  // Large enough for any double in fixed notation with a few decimals.
  std::array<char, 400> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  std::string text(buf.data(), res.ptr);
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

std::string shortest(double value) {
  if (!std::isfinite(value)) value = 0.0;
  std::array<char, 400> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, 14);
  double rounded = 0.0;
  std::from_chars(buf.data(), res.ptr, rounded, std::chars_format::scientific);
  if (rounded == 0.0) rounded = 0.0;  // no "-0"
  res = std::to_chars(buf.data(), buf.data() + buf.size(), rounded, std::chars_format::fixed);
  return std::string(buf.data(), res.ptr);
}

std::string integer(long long value) {
  std::array<char, 24> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), res.ptr);
}

std::string padOffset(long long value) {
  std::string text = integer(value);
  if (text.size() < 10) text.insert(0, 10 - text.size(), '0');
  return text;
}

std::string escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 4);
  for (char c : bytes) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out;
}

std::string cp1252ToPdfDoc(std::string_view bytes) {
  // PDFDocEncoding byte of each Windows-1252 byte 0x80..0x9F; "?" where the
  // code page has no character.
  static constexpr std::array<std::uint8_t, 32> kHigh = {
      0xA0, 0x3F, 0x91, 0x86, 0x8C, 0x83, 0x81, 0x82,  // € ‚ ƒ „ … † ‡
      0x1A, 0x8B, 0x97, 0x88, 0x96, 0x3F, 0x99, 0x3F,  // ˆ ‰ Š ‹ Œ Ž
      0x3F, 0x8F, 0x90, 0x8D, 0x8E, 0x80, 0x85, 0x84,  // ‘ ’ “ ” • – —
      0x1F, 0x92, 0x9D, 0x89, 0x9C, 0x3F, 0x9E, 0x98,  // ˜ ™ š › œ ž Ÿ
  };
  std::string out(bytes);
  for (char& c : out) {
    auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x80 && b <= 0x9F) c = static_cast<char>(kHigh[b - 0x80]);
  }
  return out;
}

double roundHalfEven(double value) {
  if (!std::isfinite(value)) return 0.0;
  return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

int cint(double value) {
  double r = roundHalfEven(value);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace tarn::pdftext
