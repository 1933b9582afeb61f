// The shared readers and texts of history, event and settings lines.

#include <gtest/gtest.h>

#include <cmath>

#include "support/LocaleGuard.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/NumberText.h"
#include "common/Numbers.h"

namespace tarn {
namespace {

// A history line: 52, two blanks, 61, a blank, -3, a blank and 7.
constexpr const char* kLine = "52  61 -3 7";

// Each field ends at the next blank, and the position moves one past that blank. A second blank
// therefore opens the next field: from 1, "52" stops at the blank in position 3 and pos becomes 4,
// so the field from 4 is " 61". It stops at 7, giving pos 8, and "-3" then leaves pos at 11.
TEST(LoadCampo, CutsFieldsKeepingTheLeadingBlankOfEachValue) {
  int pos = 1;
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) got.push_back(*LoadCampo(kLine, pos, CampoMode::Strict));
  EXPECT_EQ(got, (std::vector<std::string>{"52", " 61", "-3"}));
  EXPECT_EQ(pos, 11);
}

// The final "7" has no blank after it, so Strict refuses it and leaves pos untouched. Lenient
// takes it up to the end and sets pos to 13, the line length 11 plus two, as if a blank followed.
// From 13 even Lenient finds nothing.
TEST(LoadCampo, LastFieldFailsStrictAndRunsToTheEndLenient) {
  int pos = 11;
  EXPECT_FALSE(LoadCampo(kLine, pos, CampoMode::Strict));
  EXPECT_EQ(pos, 11);
  EXPECT_EQ(LoadCampo(kLine, pos, CampoMode::Lenient), "7");
  EXPECT_EQ(pos, 13);
  EXPECT_FALSE(LoadCampo(kLine, pos, CampoMode::Lenient));  // beyond the end
  EXPECT_EQ(pos, 13);
}

// Each row gives the field expected (nullopt for a refusal) and the position after the call. A
// refusal never moves the position.
TEST(LoadCampo, EdgePositions) {
  struct Case {
    const char* line;
    int pos;
    CampoMode mode;
    std::optional<std::string> field;
    int posAfter;
  };
  const Case cases[] = {
      {"", 1, CampoMode::Lenient, "", 2},             // an empty line gives one empty field
      {"", 1, CampoMode::Strict, std::nullopt, 1},
      {"ab", 3, CampoMode::Lenient, "", 4},           // just past the end
      {"ab", 0, CampoMode::Lenient, std::nullopt, 0}, // positions are 1-based
      {" 5 6", 1, CampoMode::Strict, " 5", 4},        // a blank at pos belongs to the field
      {"a b", 32767, CampoMode::Lenient, std::nullopt, 32767},
  };
  for (const Case& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(LoadCampo(c.line, pos, c.mode), c.field) << '"' << c.line << "\" from " << c.pos;
    EXPECT_EQ(pos, c.posAfter) << '"' << c.line << "\" from " << c.pos;
  }
}

// A final terminator does not open an empty last line, so "\n" is one empty line and "" is none.
// Only CRLF or LF end a line.
TEST(LineReader, TakesCrLfAndLfWithoutAPhantomLastLine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nb\n", {"a", "", "b"}},
      {"", {}},
      {"\n", {""}},
      {"x\ry\n", {"x\ry"}},  // a CR inside a line stays
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    LineReader reader(in);
    std::vector<std::string> got;
    std::string line;
    while (reader.next(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines);
    EXPECT_FALSE(reader.tooLong());
  }
}

// With a limit of 64, the 100-byte line ends the reading for good. Later calls stay false even
// though "after" remains. The line count stays at 1, the only line returned.
TEST(LineReader, StopsAtATooLongLine) {
  std::istringstream in("short\r\n" + std::string(100, 'x') + "\r\nafter\r\n");
  LineReader reader(in, 64);
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_FALSE(reader.next(line));
  EXPECT_TRUE(reader.tooLong());
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(reader.lineNumber(), 1u);
}

// Opening "/" as a stream fails on the first read. The reader must report that as a failure, where
// a caller would otherwise take it for an empty file.
TEST(LineReader, AFolderReadAsAFileIsAReadErrorNotAnEmptyFile) {
  std::ifstream in("/", std::ios::binary);
  LineReader reader(in);
  std::string line;
  EXPECT_FALSE(reader.next(line));
  EXPECT_TRUE(reader.failed());
}

TEST(FirstTextField, SkipsLeadingBlanksAndEndsAtAComma) {
  EXPECT_EQ(FirstTextField("  0012    13/05/2010"), "0012    13/05/2010");
  EXPECT_EQ(FirstTextField(" a,b"), "a");
  EXPECT_EQ(FirstTextField(""), "");
}

// The lowest byte is red, the next green, the third blue. For example 8421376 is 0x808000, giving
// 0, 128, 128. Negative values keep their low 24 bits, so -1 gives white. Text that is not wholly
// a number, or is out of range, sets all three to -1.
TEST(ColorToRGB, SplitsTheLow24Bits) {
  struct Case {
    const char* text;
    int r, g, b;
  };
  const Case cases[] = {
      {"255", 255, 0, 0},          {"65280", 0, 255, 0},     {"16711680", 0, 0, 255},
      {"16777215", 255, 255, 255}, {" 8421376 ", 0, 128, 128}, {"33554687", 255, 0, 0},  // bit 25 ignored
      {"-1", 255, 255, 255},       {"abc", -1, -1, -1},      {"", -1, -1, -1},
      {"4294967296", -1, -1, -1},  {"12x", -1, -1, -1},
  };
  for (const Case& c : cases) {
    std::int16_t r = 0, g = 0, b = 0;
    ColorToRGB(r, g, b, c.text);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.r, c.g, c.b})) << c.text;
  }
}

// vbStr puts a blank where the sign of a non-negative number would go. PadZeros pads the digits
// after the sign and never cuts a wider number. FormatTenths reads its value in tenths, so 345
// becomes "34,5" and -5 becomes "-0,5".
TEST(NumberText, SignPositionsPaddingAndTenths) {
  EXPECT_EQ(vbStr(52), " 52");
  EXPECT_EQ(vbStr(0), " 0");
  EXPECT_EQ(vbStr(-3), "-3");
  EXPECT_EQ(vbStr(-32768), "-32768");
  EXPECT_EQ(PadZeros(12, 4), "0012");
  EXPECT_EQ(PadZeros(-12, 4), "-0012");
  EXPECT_EQ(PadZeros(12345, 4), "12345");
  EXPECT_EQ(FormatTenths(12, '.'), "1.2");
  EXPECT_EQ(FormatTenths(345, ','), "34,5");
  EXPECT_EQ(FormatTenths(0, '.'), "0.0");
  EXPECT_EQ(FormatTenths(-5, ','), "-0,5");
  EXPECT_EQ(FormatTenths(-123, '.'), "-12.3");
}

// The readers take "." as the separator under any locale: the program runs
// under the user's regional settings.
TEST(Numbers, ReadersIgnoreAFrenchLocale) {
  // The comma stops "12,5" at 12. "255.6" rounds to 256, which carries into green: 0 red, 1 green.
  testing::LocaleGuard french("fr_FR.UTF-8");
  TARN_REQUIRE_LOCALE(french);
  EXPECT_EQ(LeadingNumber("  12.5abc"), 12.5);
  EXPECT_EQ(LeadingNumber("12,5"), 12);
  bool inRange = false;
  EXPECT_EQ(LeadingInt16("13.5", inRange), 14);
  std::int16_t r = 0, g = 0, b = 0;
  ColorToRGB(r, g, b, "255.6");
  EXPECT_EQ(r, 0);  // 256: the fraction counts
  EXPECT_EQ(g, 1);
}

// Rounding to integers goes half to even: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Out of
// range clamps to the type's limit and clears inRange.
TEST(Numbers, LeadingNumbersAreReadExactlyAndRoundedHalfToEven) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"  12.5abc", 12.5}, {"-3", -3}, {"+7", 7}, {".5", 0.5}, {"5.", 5}, {"abc", 0}, {"-", 0}, {"", 0},
      {"1e3", 1},  // no exponent: the number stops at the letter
      // 15 digits are summed exactly, longer runs go through the rounded conversion.
      {"999999999999999", 999999999999999.0}, {"-123456789012345x", -123456789012345.0},
      {"12345678901234567890123", 12345678901234567890123.0}, {"00000000000000000007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
  for (const char* zero : {"-0", "-0.0", "-.0", "-00000000000000000000"})
    EXPECT_FALSE(std::signbit(LeadingNumber(zero))) << zero;  // no negative zero
  bool inRange = false;
  EXPECT_EQ(LeadingInt16("12.5", inRange), 12);
  EXPECT_TRUE(inRange);
  EXPECT_EQ(LeadingInt16("13.5", inRange), 14);
  EXPECT_EQ(LeadingInt16("-2.5", inRange), -2);
  EXPECT_EQ(LeadingInt16("99999", inRange), 32767);
  EXPECT_FALSE(inRange);
  EXPECT_EQ(LeadingInt32("2147483648", inRange), 2147483647);
  EXPECT_FALSE(inRange);
}

// ErrorNumberText writes the number as vbStr does, so 26 follows a blank while -1 takes its place.
TEST(Numbers, WholeNumbersTrimAndErrorText) {
  int v = 0;
  EXPECT_TRUE(ParseWholeNumber(" +12 ", v));
  EXPECT_EQ(v, 12);
  EXPECT_FALSE(ParseWholeNumber("12.0", v));
  EXPECT_FALSE(ParseWholeNumber("+-1", v));
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(ErrorNumberText(26, "le fichier n'est pas une base de donn\u00E9es"), "Error Number: 26; Description: le fichier n'est pas une base de donn\u00E9es");
  EXPECT_EQ(ErrorNumberText(-1, "x"), "Error Number:-1; Description: x");
}

// The station number is padded to four digits and the date written as yyyymmdd. A trailing slash
// on the folder adds no second one.
TEST(HistoryFile, NamesAreJoinedFromNumbers) {
  EXPECT_EQ(HistoryFileName("/data/logs", 12, 2010, 5, 13), std::filesystem::path("/data/logs/0012_20100513.log"));
  EXPECT_EQ(HistoryFileName("/data/logs/", 12345, 2026, 12, 1), std::filesystem::path("/data/logs/12345_20261201.log"));
  EXPECT_EQ(HistoryFileName("rel", 7, 2001, 1, 31).string(), "rel/0007_20010131.log");
}

// Leap years follow the Gregorian rule: 2100 is not one, 2000 is. A month outside 1 to 12 gives 0.
TEST(HistoryFile, DaysOfTheMonth) {
  EXPECT_EQ(UltimoGiorno(2024, 2), 29);
  EXPECT_EQ(UltimoGiorno(2100, 2), 28);
  EXPECT_EQ(UltimoGiorno(2000, 2), 29);
  EXPECT_EQ(UltimoGiorno(2026, 4), 30);
  EXPECT_EQ(UltimoGiorno(2026, 12), 31);
  EXPECT_EQ(UltimoGiorno(2026, 13), 0);
}

}  // namespace
}  // namespace tarn
