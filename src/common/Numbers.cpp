#include "common/Numbers.h"

#include <charconv>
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

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digitsFrom = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  bool any = i > digitsFrom;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    any = any || i > fraction;
  }
  if (!any) return 0;
  // The matched characters again, as one C string for an exactly rounded
  // conversion ("12.5" must be 12.5, not 12.4999...): strtod, since
  // from_chars refuses a leading '+' and a lone trailing '.'.
  std::string number(text.substr(start, i - start));
  const double v = std::strtod(number.c_str(), nullptr);
  return v == 0 ? 0.0 : v;  // no negative zero
}

double RoundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode: to even

std::int16_t LeadingInt16(std::string_view text, bool& inRange) {
  return clampTo<std::int16_t>(RoundHalfEven(LeadingNumber(text)), inRange);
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
