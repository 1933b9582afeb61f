/*
 * Formats numbers and strings as PDF text: reals with a fixed number of decimals, integers,
 * zero-padded numbers, escaped string bytes and a byte remap for 0x80..0x9F. appendReal first
 * tries writeReal, which scales the value to a whole number and writes its digits two at a time.
 * It falls back to appendTieSafe when decimals lie outside 0..5, the scaled value reaches 1e9, or
 * its fraction is within 1e-6 of a half. Non-finite values are written as 0. formatReal and escape
 * wrap the append forms, and padOffset builds on integer.
 */
#include "pdf/PdfText.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace tarn::pdftext {

namespace {

// The value rounded to `decimals` places on its 15-significant-digit decimal
// form, a half away from zero (1.005 is 1.00499999999999989 in binary, yet
// "1.01"), so that what was typed as a tie rounds the way it reads.
void appendTieSafe(std::string& out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  // buf: d.dddddddddddddde[+-]xx
  std::string digits;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  int exponent = 0;
  // from_chars rejects a leading '+', so the exponent's plus sign is skipped and a minus is kept.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
  // The rounded value times 10^decimals, as decimal digits.
  const long long kept = static_cast<long long>(exponent) + 1 + decimals;
  std::string units;
  // The value lies entirely below the last kept place. Example: 0.006 at 2 decimals has exponent
  // -3, so kept is 0. Its first digit 6 rounds it up to "1", which the padding below turns into
  // "0.01".
  if (kept <= 0) {
    units = (kept == 0 && digits[0] >= '5') ? "1" : "0";
  } else if (kept >= static_cast<long long>(digits.size())) {
    units = digits + std::string(static_cast<std::size_t>(kept) - digits.size(), '0');
  } else {
    units = digits.substr(0, static_cast<std::size_t>(kept));
    if (digits[static_cast<std::size_t>(kept)] >= '5') {
      std::size_t i = units.size();
      while (i > 0 && units[i - 1] == '9') units[--i] = '0';
      // Every kept digit was a 9 and the carry ran off the front. Example: 9.995 at 2 decimals
      // turns "999" into "000" and then "1000", printed as "10.00".
      if (i == 0) {
        units.insert(units.begin(), '1');
      } else {
        ++units[i - 1];
      }
    }
  }
  const auto first = units.find_first_not_of('0');
  const bool zero = first == std::string::npos;
  units.erase(0, zero ? units.size() : first);
  // Pads with zeros so at least one digit stands before the point. Example: units "5" at 2
  // decimals becomes "005", printed as "0.05".
  if (units.size() < static_cast<std::size_t>(decimals) + 1) {
    units.insert(0, static_cast<std::size_t>(decimals) + 1 - units.size(), '0');
  }
  if (value < 0 && !zero) out += '-';  // never "-0.00"
  out.append(units, 0, units.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) {
    out += '.';
    out.append(units, units.size() - static_cast<std::size_t>(decimals), std::string::npos);
  }
}

}  // namespace

char* writeReal(char* dst, double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  // Scaled to a whole number when that cannot round differently from the
  // decimal rounding of appendReal, that is when the value is small and not
  // near a half.
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000};
  // A null result means the fast path declines, and appendReal then uses appendTieSafe.
  if (decimals < 0 || decimals > 5) return nullptr;
  const double scaled = std::fabs(value) * kScale[decimals];
  if (!(scaled < 1e9)) return nullptr;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (!(std::fabs(fraction - 0.5) > 1e-6)) return nullptr;
  // Example: 3.14159 at 2 decimals scales to 314.159, so n is 314. The loops write "14", then ".",
  // then "3", giving "3.14".
  const auto n = static_cast<std::uint32_t>(fraction > 0.5 ? whole + 1 : whole);  // below 10^9 + 1
  // Digits from the right, two at a time where the point allows.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char buf[24];
  char* const end = buf + sizeof buf;
  char* p = end;
  std::uint32_t rest = n;
  int d = decimals;
  for (; d >= 2; d -= 2) {
    const std::uint32_t two = rest % 100;
    rest /= 100;
    *--p = kPairs[2 * two + 1];
    *--p = kPairs[2 * two];
  }
  if (d == 1) {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  if (decimals > 0) *--p = '.';
  while (rest >= 100) {
    const std::uint32_t two = rest % 100;
    rest /= 100;
    *--p = kPairs[2 * two + 1];
    *--p = kPairs[2 * two];
  }
  if (rest >= 10) {
    *--p = kPairs[2 * rest + 1];
    *--p = kPairs[2 * rest];
  } else {
    *--p = static_cast<char>('0' + rest);
  }
  // The sign follows the rounded magnitude, so -0.001 at 2 decimals prints "0.00".
  if (value < 0 && n != 0) *--p = '-';
  const auto length = static_cast<std::size_t>(end - p);
  std::memcpy(dst, p, length);
  return dst + length;
}

void appendReal(std::string& out, double value, int decimals) {
  // writeReal writes at most 10 digits, a point and a sign here, and buf must hold them.
  char buf[kRealRoom];
  if (char* const end = writeReal(buf, value, decimals)) {
    out.append(buf, static_cast<std::size_t>(end - buf));
    return;
  }
  appendTieSafe(out, std::isfinite(value) ? value : 0.0, decimals);
}

std::string formatReal(double value, int decimals) {
  std::string text;
  appendReal(text, value, decimals);
  return text;
}

void appendInteger(std::string& out, long long value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

void appendEscaped(std::string& out, std::string_view bytes) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Each backslash or parenthesis gets a backslash in front, so a(b becomes a\(b. Unchanged runs
    // are copied in one append each.
    if (c == '\\' || c == '(' || c == ')') {
      out.append(bytes.data() + from, i - from);
      out += '\\';
      from = i;
    }
  }
  out.append(bytes.data() + from, bytes.size() - from);
}

std::string shortest(double value) {
  if (!std::isfinite(value)) value = 0.0;
  std::array<char, 400> buf{};
  // Rounding to 15 significant digits removes binary noise before the fixed print. Example:
  // 0.30000000000000004 becomes 3.00000000000000e-01 and prints as "0.3".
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
  // Pads to at least ten digits, so 1234 becomes "0000001234". Longer numbers are left as they
  // are.
  if (text.size() < 10) text.insert(0, 10 - text.size(), '0');
  return text;
}

std::string escape(std::string_view bytes) {
  std::string out;
  appendEscaped(out, bytes);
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
    // Only bytes 0x80..0x9F are replaced; all other bytes pass through unchanged.
    if (b >= 0x80 && b <= 0x9F) c = static_cast<char>(kHigh[b - 0x80]);
  }
  return out;
}

double roundHalfEven(double value) {
  if (!std::isfinite(value)) return 0.0;
  // Example: 2.5 becomes 2 and 3.5 becomes 4.
  return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

int cint(double value) {
  double r = roundHalfEven(value);
  // Out-of-range results clamp to INT_MAX or INT_MIN rather than overflowing the cast, and
  // non-finite input gives 0.
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace tarn::pdftext
