#include "common/Numbers.h"

#include "common/DotStrtod.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tarn {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename T>
T clampTo(double v, bool& inRange) {
  inRange = false;
  if (std::isnan(v)) return 0;
  if (v < static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v > static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  inRange = true;
  return static_cast<T>(v);
}

}  // namespace

namespace {

// A leading number and whether it is a whole number read exactly (it needs
// no rounding).
struct Leading {
  double value = 0;
  bool whole = true;
};

Leading ReadLeading(std::string_view text) {
  // One pass over the characters: the day files read seven numbers a line.
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && isBlank(*p)) ++p;
  const char* const start = p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  // Whole numbers of up to 15 digits are exact in a double: summed as they
  // are read, the common case of the program's files. (A longer run of digits
  // wraps the unsigned sum, which is then not used.)
  constexpr std::ptrdiff_t kExactDigits = 15;
  const char* const digitsFrom = p;
  std::uint64_t whole = 0;
  for (; p < end && isDigit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
  const std::ptrdiff_t wholeDigits = p - digitsFrom;
  bool point = false;
  std::ptrdiff_t fractionDigits = 0;
  if (p < end && *p == '.') {
    point = true;
    const char* const fraction = ++p;
    while (p < end && isDigit(*p)) ++p;
    fractionDigits = p - fraction;
  }
  if (wholeDigits + fractionDigits == 0) return {};
  if (!point && wholeDigits <= kExactDigits) {
    if (whole == 0) return {};  // no negative zero
    return {negative ? -static_cast<double>(whole) : static_cast<double>(whole), true};
  }
  // The matched characters again, as one C string for an exactly rounded
  // conversion ("12.5" must be 12.5, not 12.4999...): strtod in the "C"
  // locale, since from_chars refuses a leading '+' and a lone trailing '.'.
  std::string number(start, p);
  const double v = DotStrtod(number.c_str());
  return {v == 0 ? 0.0 : v, false};  // no negative zero
}

}  // namespace

double LeadingNumber(std::string_view text) { return ReadLeading(text).value; }

double RoundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode: to even

std::int16_t LeadingInt16(std::string_view text, bool& inRange) {
  const Leading n = ReadLeading(text);
  return clampTo<std::int16_t>(n.whole ? n.value : RoundHalfEven(n.value), inRange);
}

std::int32_t LeadingInt32(std::string_view text, bool& inRange) {
  return clampTo<std::int32_t>(RoundHalfEven(LeadingNumber(text)), inRange);
}

std::int32_t LeadingInt32(std::string_view text) {
  bool inRange = false;
  return LeadingInt32(text, inRange);
}

std::string TrimBlanks(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

bool ParseWholeNumber(std::string_view text, int& value) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = v;
  return true;
}

std::string ErrorNumberText(int number, const std::string& description) {
  std::string text = "Error Number:";
  if (number >= 0) text += ' ';
  text += std::to_string(number);
  text += "; Description: ";
  text += description;
  return text;
}

}  // namespace tarn
