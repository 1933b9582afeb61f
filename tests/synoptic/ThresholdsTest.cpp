// The thresholds' rules: what the opening shows, the character test of
// "Valider", the first failing box, and the order of the save.

#include "synoptic/Thresholds.h"

#include <gtest/gtest.h>

#include <map>

namespace tarn {
namespace {

// The cases show a per-character check, not a number parser: empty text, a lone "-", "1-2" and
// "--3..4,," all pass, while spaces, tabs, "+", an exponent letter and any non-ASCII byte fail.
TEST(ThresholdText, CharacterTest) {
  const std::pair<const char*, bool> cases[] = {
      {"-12.5", true}, {"12,5", true}, {"40", true}, {"", true}, {"-", true}, {"1-2", true},
      {"--3..4,,", true}, {"0", true},
      {"12a", false}, {"a", false}, {" 12", false}, {"12 ", false}, {"1 2", false}, {"+5", false},
      {"\xEF\xBC\x91\xEF\xBC\x92", false},  // full-width digits
      {"\xC2\xB0", false}, {"1e3", false}, {"\t", false},
  };
  // The text is streamed after each check so that a failing case names itself in the test output.
  for (const auto& [text, passes] : cases) EXPECT_EQ(ThresholdTextPasses(text), passes) << "'" << text << "'";
}

// A default form has no failing box, so the result is empty. The pair's second member is true for
// a Max box and false for a Min box.
TEST(ThresholdText, OnlyTheFirstFailingBoxCounts) {
  ThresholdsForm f;
  EXPECT_FALSE(FirstFailingThreshold(f));
  f.Max[0] = "x";
  f.Min[3] = "y";
  // Both Max[0] and Min[3] fail, but only row 0's Max box is reported.
  EXPECT_EQ(FirstFailingThreshold(f), (ThresholdBox{0, true}));
  f.Max[0] = "5";
  // Once row 0 passes, the next failure is Min of row 3, so the second member is false.
  EXPECT_EQ(FirstFailingThreshold(f), (ThresholdBox{3, false}));
  f.Max[2] = "z";  // row 2 comes before row 3
  EXPECT_EQ(FirstFailingThreshold(f), (ThresholdBox{2, true}));
}

// The Hotel falls back to "HOTEL" when NameHotel is absent. A Min or Max saved empty or missing
// shows as "0". Probe index 1 reads the SP keys for its thresholds but NomS2 for its name. Missing
// names fall back to S3..S5.
TEST(ThresholdsOpening, FallbacksFlagsAndNames) {
  std::map<std::string, std::string, std::less<>> stored = {
      {"NomS1", "Départ"}, {"NomS2", "Ballon"}, {"NomSP", "never read"},
      {"MinS1", "-12.5"}, {"MaxS1", ""}, {"MinSP", "5"}, {"MaxSP", "60"},
      {"AllS1", "1"}, {"AllSP", "2"}, {"AllS3", "3"}, {"AllS4", "7"}, {"AllS5", "x"},
  };
  // Missing keys read as empty text. The map is captured by reference, so the reassignment before
  // the second OpenThresholds call changes what that call reads.
  auto get = [&](std::string_view key) {
    const auto it = stored.find(key);
    return it == stored.end() ? std::string() : it->second;
  };
  ThresholdsOpening o = OpenThresholds(get);
  EXPECT_EQ(o.Form.Hotel, "HOTEL");
  EXPECT_EQ(o.Form.Min[0], "-12.5");
  EXPECT_EQ(o.Form.Max[0], "0");  // saved empty: shown as "0"
  EXPECT_EQ(o.Form.Min[2], "0");
  EXPECT_EQ(o.Form.Max[1], "60");
  // Names[1] comes from NomS2; the NomSP entry is set only to show that it is ignored.
  EXPECT_EQ(o.Form.Names, (std::array<std::string, 5>{"Départ", "Ballon", "S3", "S4", "S5"}));
  // AllS1 "1" sets only MinRed, AllSP "2" only MaxRed, AllS3 "3" both. The values "7" and "x" set
  // neither.
  EXPECT_EQ(o.Form.MinRed, (std::array<bool, 5>{true, false, true, false, false}));
  EXPECT_EQ(o.Form.MaxRed, (std::array<bool, 5>{false, true, true, false, false}));
  // Every flag key holds non-empty text here, so there is nothing to create.
  EXPECT_TRUE(o.FlagsToCreate.empty());

  // Empty flags are created with "0"; "0" and the text " 3 " (a whole number) too.
  stored = {{"AllS1", "0"}, {"AllS3", " 3 "}, {"NameHotel", " Le Lac "}};
  o = OpenThresholds(get);
  // AllSP, AllS4 and AllS5 are absent, and they are listed in probe order. AllS1 holds "0", so it
  // is present and not listed.
  EXPECT_EQ(o.FlagsToCreate, (std::vector<std::string>{"AllSP", "AllS4", "AllS5"}));
  EXPECT_EQ(o.Form.MinRed, (std::array<bool, 5>{false, false, true, false, false}));
  EXPECT_EQ(o.Form.MaxRed, (std::array<bool, 5>{false, false, true, false, false}));
  EXPECT_EQ(o.Form.Hotel, " Le Lac ");  // untrimmed
}

// The plan is a list of (key, text) pairs. The hotel comes first, then Min and Max for each probe,
// then each probe's name. Texts are kept exactly as typed.
TEST(ThresholdsSave, KeysInOrderTextsAsTyped) {
  ThresholdsForm f;
  f.Hotel = " Hôtel du Lac ";
  for (int i = 0; i < kProbeCount; ++i) {
    f.Min[i] = "-" + std::to_string(i);
    // The trailing space checks that the save does not trim: MaxS1 (plan index 2) must keep "0 ".
    f.Max[i] = std::to_string(i) + " ";
    f.Names[i] = "n" + std::to_string(i);
  }
  // "1-2" passes the character test, so it is saved as typed under MinS3, plan index 5.
  f.Min[2] = "1-2";
  const auto plan = ThresholdsSavePlan(f);
  std::vector<std::string> keys;
  for (const auto& [key, text] : plan) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"NameHotel", "MinS1", "MaxS1", "MinSP", "MaxSP", "MinS3", "MaxS3",
                                            "MinS4", "MaxS4", "MinS5", "MaxS5", "NomS1", "NomS2", "NomS3",
                                            "NomS4", "NomS5"}));
  EXPECT_EQ(plan[0].second, " Hôtel du Lac ");
  EXPECT_EQ(plan[5].second, "1-2");
  EXPECT_EQ(plan[2].second, "0 ");
  // Plan index 12 is NomS2, which holds Names[1].
  EXPECT_EQ(plan[12].second, "n1");  // SP's name under NomS2
}

}  // namespace
}  // namespace tarn
