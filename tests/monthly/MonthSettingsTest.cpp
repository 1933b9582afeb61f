/*
 * Checks the monthly report's settings layer: how each probe's setting key is spelt, and how
 * stored text becomes a month, a year, a controller number, a probe name, a hotel name or a
 * threshold. It also checks how text is made fit for a file name. Every reader is a lookup in a
 * map that answers an empty string for an absent key, so an unset setting and an empty one are
 * tested the same way.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "monthly/MonthSettings.h"

namespace tarn {
namespace {

// The map is captured by value, so the reader stays usable after the temporary map in each call is
// gone.
SettingReader ReaderOf(const std::map<std::string, std::string>& values) {
  return [values](std::string_view key) {
    const auto it = values.find(std::string(key));
    return it == values.end() ? std::string() : it->second;
  };
}

// Probe index 1 is spelt SP in the Min, Max and All keys but S2 in the name key; the other probes
// use S followed by index + 1.
TEST(MonthSettingsTest, KeysFollowTheProbeOrderWithNomS2ForSP) {
  EXPECT_EQ(ProbeNameKey(1), "NomS2");
  EXPECT_EQ(ProbeMinKey(1), "MinSP");
  EXPECT_EQ(ProbeMaxKey(4), "MaxS5");
  EXPECT_EQ(ProbeAlarmKey(1), "AllSP");
  EXPECT_EQ(ProbeAlarmKey(0), "AllS1");
}

// The default 6 comes back for empty, out-of-range, signed or fractional text, while surrounding
// blanks are trimmed. A stored controller number is used only while the current one is 0, so 77
// wins over "1234" and "12x" leaves 0.
TEST(MonthSettingsTest, MonthYearAndControllerNumberFallBackInsteadOfFailing) {
  struct Case {
    std::string mese;
    int month;
  } months[] = {{"", 6}, {"07", 7}, {"12", 12}, {" 3 ", 3}, {"0", 6}, {"13", 6}, {"x", 6}, {"-1", 6}, {"2.5", 6}};
  for (const Case& c : months) {
    EXPECT_EQ(MonthSetting(ReaderOf({{"Mese", c.mese}}), 6), c.month) << c.mese;
  }
  EXPECT_EQ(YearText(ReaderOf({}), 2026), "2026");
  EXPECT_EQ(YearText(ReaderOf({{"Anno", "2012"}}), 2026), "2012");

  struct Number {
    std::int32_t current;
    std::string stored;
    std::int32_t expected;
  } numbers[] = {{0, "", 0}, {0, "abc", 0}, {0, "1234", 1234}, {0, " 4321 ", 4321}, {77, "1234", 77}, {0, "12x", 0}};
  for (const Number& n : numbers) {
    EXPECT_EQ(ControllerNumberFromSettings(n.current, ReaderOf({{"LastMatricola", n.stored}})), n.expected)
        << n.stored;
  }
}

TEST(MonthSettingsTest, YearIsAWholeNumberFrom1To9999) {
  EXPECT_EQ(ParseYear("2012"), 2012);
  EXPECT_EQ(ParseYear(" 9999 "), 9999);
  EXPECT_EQ(ParseYear("1"), 1);
  for (const char* bad : {"", "0", "10000", "20x2", "-2012", "2012.5", "  "}) {
    EXPECT_FALSE(ParseYear(bad).has_value()) << bad;
  }
}

// A stored name that is blank, or equal to the probe's own default name, shows as a single blank.
// The comparison is case-sensitive ("sp" is kept), leading blanks survive, and the cut counts
// characters, not bytes.
TEST(MonthSettingsTest, ReportNamesAreABlankForDefaultsAndCutAt18Characters) {
  struct Case {
    std::string stored;
    int probe;
    std::string shown;
  } cases[] = {
      {"", 0, " "},
      {"   ", 2, " "},
      {"SP", 1, " "},
      {" SP ", 1, " "},
      {"SP", 0, "SP"},
      {"sp", 1, "sp"},
      {"Chaudière principale du sous-sol", 3, "Chaudière principa"},  // 18 characters, 19 bytes
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 4, "ABCDEFGHIJKLMNOPQR"},
      {" Départ", 0, " Départ"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportProbeName(c.stored, c.probe), c.shown) << c.stored;
  EXPECT_EQ(HotelName(ReaderOf({})), "Hotel");
  EXPECT_EQ(HotelName(ReaderOf({{"NameHotel", "Le Lac"}})), "Le Lac");
}

// A point or a comma serves as the decimal sign, but only one of them per text. Blank text reads
// as 0, and exponents are refused.
TEST(MonthSettingsTest, ThresholdsReadTheSameInEveryLocale) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5}, {"12,5", 12.5}, {"-200", -200.0}, {"200", 200.0}, {"", 0.0},      {"  ", 0.0},
      {" 45 ", 45.0}, {"+3", 3.0},    {"-0,5", -0.5},   {"7.", 7.0},    {",5", 0.5},    {"1-2", std::nullopt},
      {"1.2.3", std::nullopt},        {"1,2.3", std::nullopt},          {"abc", std::nullopt},
      {"-", std::nullopt},            {".", std::nullopt},              {"12 5", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseThreshold(c.text), c.value) << c.text;
}

TEST(MonthSettingsTest, ThresholdTextsDefaultToZeroAndTheFirstBadOneIsNamed) {
  // Keys that are absent come back as the text "0". The first text that fails to parse is reported
  // through the two out-pointers, and the second call shows that those pointers can be left out.
  const ThresholdTexts texts = LoadThresholdTexts(ReaderOf({{"MinS1", "-200"}, {"MaxS1", "90,5"}, {"MinSP", "1-2"}}));
  EXPECT_EQ(texts.low[0], "-200");
  EXPECT_EQ(texts.high[4], "0");
  std::string key, text;
  EXPECT_FALSE(ParseThresholds(texts, &key, &text).has_value());
  EXPECT_EQ(key, "MinSP");
  EXPECT_EQ(text, "1-2");

  ThresholdTexts good = texts;
  good.low[1] = "12.5";
  const auto t = ParseThresholds(good);
  ASSERT_TRUE(t.has_value());
  EXPECT_DOUBLE_EQ(t->high[0], 90.5);
  EXPECT_DOUBLE_EQ(t->low[1], 12.5);
  EXPECT_DOUBLE_EQ(t->high[4], 0.0);
}

TEST(MonthSettingsTest, FileNamePartsLoseSlashesAndControlCharacters) {
  // Each slash and each control character becomes one underscore, so the tab and the byte 0x01
  // give two.
  EXPECT_EQ(FileNamePart("Hôtel (Lac)/Nord\t\x01"), "Hôtel (Lac)_Nord__");
  EXPECT_EQ(FirstCharacters("\xC3", 18), "\xC3");  // a cut sequence counts as one character
  EXPECT_EQ(FirstCharacters("éé", 1), "é");
}

}  // namespace
}  // namespace tarn
