/*
 * Pins the text formatting of pdftext: formatReal with a fixed count of decimals, shortest with
 * trailing zeros dropped, escape for string literals, cp1252ToPdfDoc for document texts and cint
 * for whole numbers. Fixed cases set the expected text for ties, negative zero, NaN, very small
 * and very large values, and a French locale shows the output keeps a dot whatever the locale
 * says. The last test draws thousands of values from a seeded generator and compares formatReal
 * with expectedRounding, a slower model built on std::to_chars, so both must follow the same rule
 * for decimal ties.
 */
#include "pdf/PdfText.h"

#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>
#include <locale>

namespace tarn {
namespace {

TEST(PdfText, NumbersUseADotAndNoExponent) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  // 1e20 is written out in full with its zeros, never as an exponent.
  const Case cases[] = {
      {2.0, 2, "2.00"},    {0.567, 2, "0.57"},   {-50, 2, "-50.00"},    {1234567.891, 2, "1234567.89"},
      {1e-7, 3, "0.000"},  {-0.0001, 2, "0.00"}, {1.0 / 255, 3, "0.004"}, {0.4, 0, "0"},
      {1e20, 2, "100000000000000000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdftext::formatReal(c.value, c.decimals), c.expected) << c.value;

  struct Short {
    double value;
    const char* expected;
  };
  // 0.1 + 0.2 gives "0.3" and 72 / 2.54 * 10 keeps 15 significant digits, so the form is cut at 15
  // digits rather than being the shortest text that reads back the same double.
  const Short shortest[] = {
      {842, "842"},           {595.28, "595.28"},      {841.89, "841.89"}, {0.1 + 0.2, "0.3"},
      {72.0 / 2.54 * 10, "283.464566929134"},          {1e-5, "0.00001"},  {1e17, "100000000000000000"},
      {-0.0, "0"},            {-12.5, "-12.5"},
  };
  for (const auto& c : shortest) EXPECT_EQ(pdftext::shortest(c.value), c.expected) << c.value;
}

// Ties are judged on the number's 15-significant-digit decimal form and round
// away from zero, whatever its binary value lies just below or above.
TEST(PdfText, NumbersAtDecimalTiesRoundHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  // 0.1249999999999999 reads as 0.125000000000000 at 15 digits, a tie, so it gives "0.13"; 0.3 -
  // 0.1 - 0.2 is a tiny negative number and gives "0.00" with no minus sign.
  const Case cases[] = {
      {0.125, 2, "0.13"},     {1.005, 2, "1.01"},     {-1.005, 2, "-1.01"},   {2.675, 2, "2.68"},
      {0.5, 0, "1"},          {2.5, 0, "3"},          {-2.5, 0, "-3"},        {9.995, 2, "10.00"},
      {999.5, 0, "1000"},     {0.0005, 3, "0.001"},   {0.00049, 3, "0.000"},  {1.0049, 2, "1.00"},
      {-0.0, 2, "0.00"},      {-0.004, 2, "0.00"},    {-0.005, 2, "-0.01"},   {1e-300, 2, "0.00"},
      {123456789.125, 2, "123456789.13"},             {0.1249999999999999, 2, "0.13"},
      {0.3 - 0.1 - 0.2, 2, "0.00"},                   {std::nan(""), 2, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdftext::formatReal(c.value, c.decimals), c.expected) << c.value;
}

TEST(PdfText, NumbersIgnoreAFrenchLocale) {
  // The guard switches the process locale and TARN_REQUIRE_LOCALE stops the test when that locale
  // cannot be set.
  testing::LocaleGuard french("fr_FR.UTF-8");
  TARN_REQUIRE_LOCALE(french);
  EXPECT_EQ(pdftext::formatReal(1234.5, 2), "1234.50");
  EXPECT_EQ(pdftext::formatReal(0.125, 2), "0.13");
  EXPECT_EQ(pdftext::shortest(595.28), "595.28");
}

TEST(PdfText, StringsEscapeParenthesesAndBackslashes) {
  EXPECT_EQ(pdftext::escape("Chez (Paul"), "Chez \\(Paul");
  EXPECT_EQ(pdftext::escape("C:\\dir\\new"), "C:\\\\dir\\\\new");
  EXPECT_EQ(pdftext::escape("a)b(c"), "a\\)b\\(c");
}

TEST(PdfText, DocumentTextsTakeThePdfCodesOfTheCodePage) {
  // euro, right single quote, oe ligature; Latin-1 letters stay as they are
  EXPECT_EQ(pdftext::cp1252ToPdfDoc("\x80\x92\x9C\xE9"), "\xA0\x90\x9C\xE9");
}

TEST(PdfText, WholeNumbersRoundHalvesToEven) {
  // Halves go to the even neighbour: 2.5 gives 2 and -2.5 gives -2.
  EXPECT_EQ(pdftext::cint(2.5), 2);
  EXPECT_EQ(pdftext::cint(3.5), 4);
  EXPECT_EQ(pdftext::cint(-2.5), -2);
  EXPECT_EQ(pdftext::cint(2.83), 3);
  // Values beyond the int range are clamped rather than converted with undefined behaviour.
  EXPECT_EQ(pdftext::cint(1e300), INT_MAX);
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// The quick path of the number writer must give exactly what to_chars gives.
// What formatReal must give: the exact rounding of the binary value, except
// where the value's 15-significant-digit form is a tie at that many decimals,
// which goes away from zero.
std::string expectedRounding(double v, int decimals) {
  char form[32];
  // Scientific form with 14 decimals gives 15 significant digits, the form that decides whether a
  // value is a tie.
  auto res = std::to_chars(form, form + sizeof form, v, std::chars_format::scientific, 14);
  const std::string text(form, res.ptr);
  const auto e = text.find('e');
  std::string digits = text.substr(0, e);
  if (digits[0] == '-') digits.erase(0, 1);
  // With the sign and the point removed, for example 1.005 gives "100500000000000" with exponent
  // 0.
  digits.erase(1, 1);  // the point
  // For 1.005 with 2 decimals, at is 0 + 1 + 2 = 3, pointing at the '5'; a negative at or one past
  // the 15 digits cannot be a tie.
  const int at = std::stoi(text.substr(e + 1)) + 1 + decimals;  // first digit dropped
  double target = v;
  // A tie needs the dropped digit to be 5 with only zeros after it.
  if (at >= 0 && at < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(at)] == '5' &&
      digits.find_first_not_of('0', static_cast<std::size_t>(at) + 1) == std::string::npos) {
    double tie = 0;
    std::from_chars(form, res.ptr, tie);
    // One step away from zero pushes the nearest double of the tie past the halfway point
    // whichever side it lay on, so the exact rounding below goes away from zero.
    target = std::nextafter(tie, v < 0 ? -HUGE_VAL : HUGE_VAL);
  }
  char buf[400];
  // Fixed format rounds the binary value exactly; 400 characters cover the widest values the test
  // draws.
  res = std::to_chars(buf, buf + sizeof buf, target, std::chars_format::fixed, decimals);
  std::string exact(buf, res.ptr);
  // An all-zero result such as "-0.00" loses its sign, matching formatReal for small negative
  // numbers.
  if (exact[0] == '-' && exact.find_first_not_of("-0.") == std::string::npos) exact.erase(0, 1);
  return exact;
}

TEST(PdfText, QuickNumbersMatchTheExactRounding) {
  std::uint64_t state = 12345;
  auto next = [&] {
    // A 64-bit linear congruential step with a fixed seed, so every run draws the same values.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits scaled by 2^-53 give a double in [0, 1).
    return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
  };
  const double edges[] = {0.125, 2.675, 1.005, -0.005, 0.5, 1.5, 2.5, -2.5, 999999.995, 1e7 + 0.125, 0.0, -0.0};
  std::vector<double> values(std::begin(edges), std::end(edges));
  // Values in (-0.5, 0.5) scaled by 10^-3 up to 10^8 cover small and large magnitudes.
  for (int i = 0; i < 20000; ++i) values.push_back((next() - 0.5) * std::pow(10.0, static_cast<int>(next() * 12) - 3));
  // Thousandths from 0 to 99.999 plus 0.0005 land halfway at three decimals, a tie for every
  // value.
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int>(next() * 100000) / 1000.0 + 0.0005);
  for (double v : values) {
    // ASSERT stops at the first mismatch so one fault does not flood the output.
    for (int decimals : {0, 2, 3, 5}) {
      ASSERT_EQ(pdftext::formatReal(v, decimals), expectedRounding(v, decimals)) << v << " with " << decimals;
    }
  }
}

}  // namespace
}  // namespace tarn
