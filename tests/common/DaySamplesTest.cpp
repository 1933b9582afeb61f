// The walk over a day file's lines and the one reading of a sample line's
// day stamp, which every history reader shares.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/DayFileReader.h"
#include "common/HistoryFile.h"

namespace tarn {
namespace {

// A header and `samples` numbered sample lines, CR LF after each.
std::string DayText(int samples) {
  std::string text = "1234    07/03/2011\r\n";
  for (int i = 0; i < samples; ++i) text += " " + std::to_string(i) + "  0  0  0  0  0  0  0  0  7\r\n";
  return text;
}

TEST(ReadDaySamplesTest, TheHeaderThenAtMostADayOfLines) {
  struct Case {
    const char* name;
    std::string text;
    int stopAt;  // the sample index the caller refuses, -1 for none
    DayLinesEnd end;
    bool header;
    int samples;
  } cases[] = {
      {"empty", "", -1, DayLinesEnd::Short, false, 0},
      {"header only", DayText(0), -1, DayLinesEnd::Short, true, 0},
      {"one line short of a day", DayText(719), -1, DayLinesEnd::Short, true, 719},
      {"a day", DayText(720), -1, DayLinesEnd::Complete, true, 720},
      {"a day and more: the rest is not read", DayText(725), -1, DayLinesEnd::Complete, true, 720},
      {"a day without a final line end", DayText(720).substr(0, DayText(720).size() - 2), -1,
       DayLinesEnd::Complete, true, 720},
      {"an over-long header", std::string(200, '1') + "\n" + DayText(3), -1, DayLinesEnd::TooLong, false, 0},
      {"an over-long sample line", DayText(10) + std::string(200, '2') + "\n", -1, DayLinesEnd::TooLong, true, 10},
      {"the caller refuses line 5", DayText(720), 5, DayLinesEnd::Stopped, true, 6},
      {"the caller refuses the last line", DayText(720), 719, DayLinesEnd::Stopped, true, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    LineReader lines(in, 100);
    std::vector<std::string> headers;
    std::vector<int> indexes;
    bool linesMatch = true;
    const DayLinesRead read = ReadDaySamples(
        lines, [&](std::string_view h) { headers.emplace_back(h); },
        [&](int i, std::string_view line) {
          indexes.push_back(i);
          // Sample line i is the i-th after the header.
          linesMatch = linesMatch && line.substr(0, line.find("  ")) == " " + std::to_string(i);
          return i != c.stopAt;
        });
    EXPECT_EQ(read.end, c.end);
    EXPECT_EQ(read.header, c.header);
    EXPECT_EQ(read.samples, c.samples);
    EXPECT_EQ(headers, c.header ? std::vector<std::string>{"1234    07/03/2011"} : std::vector<std::string>{});
    ASSERT_EQ(static_cast<int>(indexes.size()), c.samples);
    for (int i = 0; i < c.samples; ++i) EXPECT_EQ(indexes[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(linesMatch);
  }
}

TEST(ReadDaySamplesTest, AReadErrorIsNotTheEndOfTheFile) {
  std::istringstream in(DayText(3));
  in.setstate(std::ios::badbit);
  LineReader lines(in, 100);
  EXPECT_EQ(ReadDaySamples(lines, [](int, std::string_view) { return true; }).end, DayLinesEnd::ReadError);
}

TEST(CutSampleLineTest, TheStampIsTheTextAfterTheLastBlankOfALineLongerThanFiveFields) {
  struct Case {
    std::string line;
    int probeFields;
    std::optional<int> day;
    std::string s1;  // the first probe field as cut
    std::string s5;
  } cases[] = {
      {" 52  61 -3  48  199  12  345  0  0  7", 5, 7, " 52", " 199"},  // generation 2
      {" 52  61 -3  48  199  12  0  0  7", 5, 7, " 52", " 199"},       // generation 1
      {" 0  0  0  0  0  0  0  0  0  6", 5, 6, " 0", " 0"},             // another day's placeholder
      {" 52  61 -3  48  199  7", 5, 7, " 52", " 199"},                 // the shortest line with a stamp
      {" 52  61 -3  48  199 +7", 5, 7, " 52", " 199"},
      // A final blank starts a last field whose digits are missing: no stamp.
      {" 52  61 -3  48  199  12  345  0  0  7 ", 5, std::nullopt, " 52", " 199"},
      {" 52  61 -3  48  199 ", 5, std::nullopt, " 52", " 199"},
      // Five fields or fewer: no stamp.
      {" 52  61 -3  48  199", 5, std::nullopt, " 52", " 199"},
      {" 52  61", 2, std::nullopt, " 52", ""},
      {"", 1, std::nullopt, "", ""},
      // A stamp that is not a whole number is none.
      {" 52  61 -3  48  199  12  345  0  0  x7", 5, std::nullopt, " 52", " 199"},
      {" 52  61 -3  48  199  12  345  0  0  7.5", 5, std::nullopt, " 52", " 199"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    const SampleLineFields cut = CutSampleLine(c.line);
    EXPECT_EQ(cut.probeFields, c.probeFields);
    EXPECT_EQ(cut.day, c.day);
    EXPECT_EQ(cut.probes[0], c.s1);
    EXPECT_EQ(cut.probes[4], c.s5);
    EXPECT_EQ(cut.isOfDay(7), c.day == 7);
  }
}

}  // namespace
}  // namespace tarn
