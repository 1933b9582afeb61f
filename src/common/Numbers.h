#pragma once
// Lenient and strict readers of numbers typed by the user or read from the
// program's text files, and the text of the "Error Number" information box.
// Qt-free; shared by every folder.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The number a text starts with, read leniently: leading blanks, an optional
// sign, digits and an optional fraction after "."; 0 when it starts with none.
double LeadingNumber(std::string_view text);
// Nearest whole number, halves to the even one.
double RoundHalfEven(double v);
// The text's leading number rounded as above. `inRange` is false when the
// rounded value lies outside the type (the value is then clamped): callers
// treat that as a failure.
std::int16_t LeadingInt16(std::string_view text, bool& inRange);
std::int32_t LeadingInt32(std::string_view text, bool& inRange);
// The same, clamped without a report.
std::int32_t LeadingInt32(std::string_view text);

// Text without leading and trailing blanks.
std::string TrimBlanks(std::string_view text);

// Reads text as a whole number: optional blanks, an optional sign, digits,
// optional blanks. False for anything else or outside the int range.
bool ParseWholeNumber(std::string_view text, int& value);

// The information box of a failure: "Error Number:" + the number (one blank
// before numbers of 0 or more) + "; Description: " + the text.
std::string ErrorNumberText(int number, const std::string& description);

}  // namespace tarn
