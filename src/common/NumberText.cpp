/*
 * Formats whole numbers as text, each function starting from the unsigned digits of the magnitude
 * and adding the sign itself.
 */
#include "common/NumberText.h"

namespace tarn {
namespace {

// Digits of |v|, also for the most negative value.
std::string magnitude(long long v) {
  // Negating in unsigned arithmetic gives the most negative value's magnitude, which negation as
  // long long would overflow.
  const unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                     : static_cast<unsigned long long>(v);
  return std::to_string(m);
}

}  // namespace

std::string vbStr(long long v) { return (v < 0 ? "-" : " ") + magnitude(v); }

std::string PadZeros(long long v, int width) {
  const std::string digits = magnitude(v);
  std::string text = v < 0 ? "-" : "";
  if (static_cast<int>(digits.size()) < width) text.append(width - digits.size(), '0');
  text += digits;
  return text;
}

std::string FormatTenths(long long tenths, char separator) {
  std::string all = magnitude(tenths);
  // A single digit is padded to two so a whole digit exists: -5 gives "05", then "-0", the
  // separator and "5".
  if (all.size() < 2) all = std::string(2 - all.size(), '0') + all;
  std::string text = tenths < 0 ? "-" : "";
  text.append(all, 0, all.size() - 1);
  text += separator;
  text += all.back();
  return text;
}

}  // namespace tarn
