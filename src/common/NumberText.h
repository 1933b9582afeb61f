#pragma once
// The number texts of the program's files and windows. Qt-free.

#include <string>

namespace tarn {

// A whole number with its sign position: one blank before a value of 0 or
// more, "-" before a negative one (" 52", "-3").
std::string vbStr(long long v);
// At least `width` digits, zero-padded; a negative value puts its minus sign
// before the padded magnitude ("0012", "-0012").
std::string PadZeros(long long v, int width);
// Tenths as a number with one decimal and at least one whole digit, the
// decimal separator given: 12 -> "1.2", -5 -> "-0.5", 0 -> "0.0".
std::string FormatTenths(long long tenths, char separator);

}  // namespace tarn
