#pragma once
// Number and string texts of PDF content: always a "." as decimal separator,
// whatever the locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::pdftext {

// The writer's name and version, shown in the titles of its messages.
inline constexpr const char* kVersionTitle = "rkvPDF 1.0";

// Rounded to the given number of decimals, at least one digit before the point,
// no thousands separator ("###0.00"); negative zero is written as zero.
std::string formatReal(double value, int decimals);

// 15 significant digits, then the shortest decimal text in fixed notation
// (842, 595.28), never an exponent.
std::string shortest(double value);

// The same, appended to `out` (the writers' hot path).
void appendReal(std::string& out, double value, int decimals);
// The same written at `dst`, which has kRealRoom bytes, for the usual values
// (below 10^9 once scaled, not within a millionth of a half): the end of
// the text; nullptr for any other value, which appendReal then writes.
inline constexpr std::size_t kRealRoom = 24;
char* writeReal(char* dst, double value, int decimals);
void appendInteger(std::string& out, long long value);
void appendEscaped(std::string& out, std::string_view bytes);

// Whole number as plain decimal text.
std::string integer(long long value);

// Left-padded with "0" to 10 characters (offsets of the cross-reference table).
std::string padOffset(long long value);

// Bytes of a PDF string literal body: "\", "(" and ")" get a backslash.
std::string escape(std::string_view bytes);

// Windows-1252 bytes turned into PDFDocEncoding (document information and
// outline titles): the two code pages differ only in 0x80..0x9F.
std::string cp1252ToPdfDoc(std::string_view bytes);

// Rounds to the nearest whole number, a half to the even neighbour.
double roundHalfEven(double value);
// Same, as an int (saturated at the int range).
int cint(double value);

}  // namespace tarn::pdftext
