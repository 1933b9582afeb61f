#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <sys/stat.h>

#include "HistoryFixture.h"
#include "common/Fields.h"
#include "common/Numbers.h"
#include "monthly/MonthStats.h"

namespace tarn {
namespace {

using monthlytest::DayLines;
using monthlytest::PlaceholderLine;
using monthlytest::Sample;
using monthlytest::SampleLine;
using monthlytest::TempFolder;
using monthlytest::WriteDayFile;

constexpr int kAddress = 1234;

Sample Of(int s1, int sp, int s3, int s4, int s5) {
  Sample s;
  s.probes = {s1, sp, s3, s4, s5};
  return s;
}

TEST(AddSampleLineTest, CountsOnlyWholeLinesOfTheFilesDay) {
  struct Case {
    std::string line;
    bool counts;
    std::array<int, 5> counted;  // 1 when that probe's value counted
    std::array<int, 5> value;
  } cases[] = {
      {SampleLine(Of(52, 61, -3, 48, 199), 7), true, {1, 1, 1, 1, 1}, {52, 61, -3, 48, 199}},
      {SampleLine(Of(52, 61, -3, 48, 199), 7, 1), true, {1, 1, 1, 1, 1}, {52, 61, -3, 48, 199}},
      {SampleLine(Of(200, -30, -29, 199, 0), 7), true, {0, 0, 1, 1, 1}, {0, 0, -29, 199, 0}},
      {SampleLine(Of(99999, 61, -99999, 48, 40), 7), true, {0, 1, 0, 1, 1}, {0, 61, 0, 48, 40}},
      {PlaceholderLine(6), false, {}, {}},                  // another day's placeholder
      {" 52  61 -3", false, {}, {}},                        // three fields
      {" 52  61 -3  48  199", false, {}, {}},               // five fields: no day stamp
      {" 52  61 -3  48  199  7", true, {1, 1, 1, 1, 1}, {52, 61, -3, 48, 199}},
      {" 52  61 -3  48  199  12  345  0  0  x7", false, {}, {}},
      {"", false, {}, {}},
      // Binary bytes read as a number the lenient way: 0.
      {std::string("\x01\xff\x00 9  9  9  9  9  7", 20), true, {1, 1, 1, 1, 1}, {0, 9, 9, 9, 9}},
      {" 52.5  61.5 -3  48  199  7", true, {1, 1, 1, 1, 1}, {52, 62, -3, 48, 199}},  // halves to even
      // Forms beside the plain one read as the general reader reads them.
      {"+52 \t61 -0  052  1x2  7", true, {1, 1, 1, 1, 1}, {52, 61, 0, 52, 1}},
      {"5- -  --5  7-  -7  7", true, {1, 1, 1, 1, 1}, {5, 0, 0, 7, -7}},
      {" 1234567 -12345678  123456789  1234  -29  7", true, {0, 0, 0, 0, 1}, {0, 0, 0, 0, -29}},
      {" 52  61 -3  48  199 +7", true, {1, 1, 1, 1, 1}, {52, 61, -3, 48, 199}},
      {"1 2 3 4 5 7", true, {1, 1, 1, 1, 1}, {1, 2, 3, 4, 5}},  // shorter than a machine word
      {" 52  61 -3  48  199 ", false, {}, {}},                   // an empty day stamp
      {" 52  61 -3  48  199  7 ", false, {}, {}},
  };
  for (const Case& c : cases) {
    std::array<DayProbeStats, 5> s{};
    EXPECT_EQ(AddSampleLine(c.line, 7, {&s[0], &s[1], &s[2], &s[3], &s[4]}), c.counts) << c.line;
    for (std::size_t p = 0; p < 5; ++p) {
      EXPECT_EQ(s[p].count, c.counted[p]) << c.line << " probe " << p;
      if (c.counted[p] != 0) {
        EXPECT_EQ(s[p].min, c.value[p]) << c.line;
        EXPECT_EQ(s[p].max, c.value[p]) << c.line;
      }
    }
  }
}

// The general reading of a sample line, written plainly: the five fields cut
// the lenient way, each a whole number in 16 bits or else the lenient
// leading number, at least one field more, and the text after the last blank
// the day's number. The loader's reading must agree with it.
struct GeneralReading {
  bool counts = false;
  std::array<int, 5> value{};
  std::array<bool, 5> valid{};
};

GeneralReading ReadTheGeneralWay(std::string_view line, int day) {
  GeneralReading r;
  int pos = 1;
  for (std::size_t p = 0; p < 5; ++p) {
    const auto field = LoadCampoView(line, pos, CampoMode::Lenient);
    if (!field) return GeneralReading{};
    int v = 0;
    bool inRange = true;
    if (ParseWholeNumber(*field, v)) {
      inRange = v >= -32768 && v <= 32767;
    } else {
      v = LeadingInt16(*field, inRange);
    }
    r.value[p] = v;
    r.valid[p] = inRange && v > -30 && v < 200;
  }
  if (pos > static_cast<int>(line.size()) + 1) return GeneralReading{};
  const std::size_t blank = line.rfind(' ');
  int stamp = 0;
  if (blank == std::string_view::npos || !ParseWholeNumber(line.substr(blank + 1), stamp) || stamp != day) {
    return GeneralReading{};
  }
  r.counts = true;
  return r;
}

TEST(AddSampleLineTest, AgreesWithTheGeneralReadingOnRandomLines) {
  std::mt19937 random(20111203);
  const std::vector<std::string> pieces = {" ", "  ", "-", "+", "0", "7", "42", "199", "200", "-29", "-30",
                                           "12345678", "123456789", "9999999999", "x", ".", "5.5", "\t", "\r"};
  int counted = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const int fields = static_cast<int>(random() % 12);
    for (int f = 0; f < fields; ++f) {
      // Mostly the plain form (a blank, a number, a blank), now and then something else.
      if (random() % 4 == 0) {
        line += pieces[random() % pieces.size()];
      } else {
        const int v = static_cast<int>(random() % 400) - 100;
        line += (v < 0 ? "" : " ") + std::to_string(v) + " ";
      }
    }
    if (random() % 3 != 0) line += std::to_string(random() % 3 + 6);  // a day stamp, right or wrong
    const GeneralReading expected = ReadTheGeneralWay(line, 7);
    std::array<DayProbeStats, 5> s{};
    ASSERT_EQ(AddSampleLine(line, 7, {&s[0], &s[1], &s[2], &s[3], &s[4]}), expected.counts) << "[" << line << "]";
    if (!expected.counts) continue;
    ++counted;
    for (std::size_t p = 0; p < 5; ++p) {
      ASSERT_EQ(s[p].count, expected.valid[p] ? 1 : 0) << "[" << line << "] probe " << p;
      if (expected.valid[p]) {
        ASSERT_EQ(s[p].sum, expected.value[p]) << "[" << line << "] probe " << p;
      }
    }
  }
  EXPECT_GT(counted, 1000);  // the plain path was well exercised
}

// One month, one day per fault of the old loader.
class FixtureMonthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = dir.path();
    // 1: steady values, every probe valid.
    WriteDayFile(folder, kAddress, 2011, 3, 1, DayLines(1, [](int) { return Of(52, 61, -3, 48, 199); }));
    // 2: S3 negative all day (-5 .. -24): its maximum is negative, not 0.
    WriteDayFile(folder, kAddress, 2011, 3, 2, DayLines(2, [](int k) { return Of(40, 40, -5 - k % 20, 40, 40); }));
    // 3: the first 100 samples belong to another day (0 placeholders), then 60.
    {
      std::vector<std::string> lines(100, PlaceholderLine(2));
      for (const auto& l : DayLines(3, [](int) { return Of(60, 60, 60, 60, 60); }, 620)) lines.push_back(l);
      WriteDayFile(folder, kAddress, 2011, 3, 3, lines);
    }
    // 4: one damaged line of three fields among 720.
    {
      auto lines = DayLines(4, [](int k) { return Of(30 + k % 2, 30, 30, 30, 30); });
      lines[360] = " 52  61 -3";
      WriteDayFile(folder, kAddress, 2011, 3, 4, lines);
    }
    // 5: one S1 value outside 16 bits; the rest of the line and of the month count.
    {
      auto lines = DayLines(5, [](int) { return Of(20, 21, 22, 23, 24); });
      lines[10] = SampleLine(Of(99999, 100, 22, 23, 24), 5);
      WriteDayFile(folder, kAddress, 2011, 3, 5, lines);
    }
    // 6: a download cancelled after 300 samples.
    WriteDayFile(folder, kAddress, 2011, 3, 6, DayLines(6, [](int) { return Of(70, 70, 70, 70, 70); }, 300));
    // 7: missing. 8: the bounds. 9: only the header.
    WriteDayFile(folder, kAddress, 2011, 3, 8, DayLines(8, [](int k) {
                   return k % 2 == 0 ? Of(200, -30, 10, 10, 10) : Of(199, -29, 10, 10, 10);
                 }));
    WriteDayFile(folder, kAddress, 2011, 3, 9, {});
    // 10: a long binary line, then 719 good ones.
    {
      auto lines = DayLines(10, [](int) { return Of(11, 11, 11, 11, 11); });
      lines[0] = std::string(5000, '\xfe') + std::string(1, '\0') + " 10";
      WriteDayFile(folder, kAddress, 2011, 3, 10, lines);
    }
    // 11: one sample short of a whole day (719 lines): incomplete, not OK.
    WriteDayFile(folder, kAddress, 2011, 3, 11, DayLines(11, [](int) { return Of(33, 33, 33, 33, 33); }, 719));
    load = LoadMonthStats(folder, kAddress, 2011, 3, [this](const HistoryFileEntry& e) { seen.push_back(e); });
  }
  const DayProbeStats& at(int p, int d) const { return load.stats.at(p, d); }

  TempFolder dir;
  MonthLoad load;
  std::vector<HistoryFileEntry> seen;
};

TEST_F(FixtureMonthTest, EachDayGetsItsVerdict) {
  ASSERT_FALSE(load.error.has_value());
  ASSERT_EQ(load.stats.days, 31);
  ASSERT_EQ(load.stats.files.size(), 31u);
  ASSERT_EQ(seen.size(), 31u);
  EXPECT_EQ(load.stats.files[0].path, dir / "1234_20110301.log");
  EXPECT_EQ(load.stats.files[0].verdict, FileVerdict::Ok);
  EXPECT_EQ(load.stats.files[5].verdict, FileVerdict::Incomplete);  // day 6, cut short
  EXPECT_EQ(load.stats.files[6].verdict, FileVerdict::Failed);      // day 7, missing
  EXPECT_EQ(load.stats.files[8].verdict, FileVerdict::Incomplete);  // day 9, header only
  EXPECT_EQ(load.stats.files[9].verdict, FileVerdict::Ok);
  EXPECT_EQ(load.stats.files[10].verdict, FileVerdict::Incomplete);  // day 11, 719 samples
  EXPECT_EQ(load.stats.files[30].verdict, FileVerdict::Failed);
  EXPECT_EQ(load.stats.files[30].path, dir / "1234_20110331.log");
}

TEST_F(FixtureMonthTest, StatisticsOfTheFaultyDays) {
  // Day 1: the example line, all five valid.
  EXPECT_EQ(at(0, 1).count, 720);
  EXPECT_EQ(at(0, 1).sum, 52 * 720);
  EXPECT_EQ(at(2, 1).min, -3);
  EXPECT_EQ(at(4, 1).max, 199);
  // Day 2: all negative.
  EXPECT_EQ(at(2, 2).min, -24);
  EXPECT_EQ(at(2, 2).max, -5);
  // Day 3: placeholders of another day do not count.
  EXPECT_EQ(at(0, 3).count, 620);
  EXPECT_EQ(at(0, 3).min, 60);
  // Day 4: the damaged line is skipped, nothing else lost.
  EXPECT_EQ(at(0, 4).count, 719);
  EXPECT_EQ(at(0, 4).min, 30);
  EXPECT_EQ(at(0, 4).max, 31);
  // Day 5: the value outside 16 bits is an invalid S1 sample; SP of that line counts.
  EXPECT_EQ(at(0, 5).count, 719);
  EXPECT_EQ(at(1, 5).count, 720);
  EXPECT_EQ(at(1, 5).max, 100);
  // Day 6: what was read counts.
  EXPECT_EQ(at(3, 6).count, 300);
  // Day 7: no file, no data.
  for (int p = 0; p < 5; ++p) EXPECT_EQ(at(p, 7).count, 0);
  // Day 8: 200 and -30 invalid, 199 and -29 valid.
  EXPECT_EQ(at(0, 8).count, 360);
  EXPECT_EQ(at(0, 8).max, 199);
  EXPECT_EQ(at(1, 8).count, 360);
  EXPECT_EQ(at(1, 8).min, -29);
  // Day 9: header only.
  EXPECT_EQ(at(0, 9).count, 0);
  // Day 10: the binary line is skipped.
  EXPECT_EQ(at(0, 10).count, 719);
  EXPECT_EQ(at(0, 10).min, 11);
  // Day 11: the 719 samples it has count.
  EXPECT_EQ(at(0, 11).count, 719);
  // Days after the last file.
  EXPECT_EQ(at(0, 12).count, 0);
}

TEST(LoadMonthStatsTest, MonthLengthsAndNames) {
  TempFolder dir;
  struct Case {
    int year, month, days;
    const char* last;
  } cases[] = {{2012, 2, 29, "1234_20120229.log"}, {2011, 2, 28, "1234_20110228.log"},
               {2011, 12, 31, "1234_20111231.log"}, {2011, 4, 30, "1234_20110430.log"}};
  for (const Case& c : cases) {
    const MonthLoad load = LoadMonthStats(dir.path(), kAddress, c.year, c.month);
    EXPECT_EQ(load.stats.days, c.days);
    ASSERT_EQ(load.stats.files.size(), static_cast<std::size_t>(c.days));
    EXPECT_EQ(load.stats.files.back().path, dir / c.last);
    for (const auto& f : load.stats.files) EXPECT_EQ(f.verdict, FileVerdict::Failed);
  }
  // Address 11111 before a connection, five digits.
  EXPECT_EQ(LoadMonthStats(dir.path(), 11111, 2011, 3).stats.files[6].path, dir / "11111_20110307.log");
}

TEST(LoadMonthStatsTest, LinesAfterThe720thAreIgnoredAndLfLinesAreRead) {
  TempFolder dir;
  auto lines = DayLines(1, [](int) { return Of(50, 50, 50, 50, 50); });
  for (int k = 0; k < 10; ++k) lines.push_back(SampleLine(Of(150, 150, 150, 150, 150), 1));
  WriteDayFile(dir.path(), kAddress, 2011, 3, 1, lines);
  {
    std::ofstream out(dir / "1234_20110302.log", std::ios::binary);
    out << "1234    02/03/2011\n";
    for (const auto& l : DayLines(2, [](int) { return Of(40, 40, 40, 40, 40); })) out << l << "\n";
  }
  const MonthLoad load = LoadMonthStats(dir.path(), kAddress, 2011, 3);
  EXPECT_EQ(load.stats.at(0, 1).count, 720);
  EXPECT_EQ(load.stats.at(0, 1).max, 50);
  EXPECT_EQ(load.stats.at(0, 2).count, 720);
  EXPECT_EQ(load.stats.files[1].verdict, FileVerdict::Ok);
}

// Lines that straddle the reader's blocks, a last line without its line end,
// and a line too long to be a sample line.
TEST(LoadMonthStatsTest, LinesAcrossBlocksAndTheLineLengthLimit) {
  TempFolder dir;
  // Day 1: 720 lines of 260 bytes (trailing fields padded), about 187 KiB.
  {
    auto lines = DayLines(1, [](int k) { return Of(40 + k % 50, 50, 50, 50, 50); });
    for (auto& l : lines) l.insert(l.rfind(' '), std::string(220, ' ') + "9");
    WriteDayFile(dir.path(), kAddress, 2011, 3, 1, lines);
  }
  // Day 2: LF only and no line end after the last sample.
  {
    std::ofstream out(dir / "1234_20110302.log", std::ios::binary);
    out << "1234    02/03/2011";
    for (const auto& l : DayLines(2, [](int) { return Of(41, 41, 41, 41, 41); })) out << "\n" << l;
  }
  // Day 3: the 101st line is longer than 64 KiB: the reading stops there.
  {
    auto lines = DayLines(3, [](int) { return Of(42, 42, 42, 42, 42); });
    lines[100] = std::string(70000, '1');
    WriteDayFile(dir.path(), kAddress, 2011, 3, 3, lines);
  }
  // Day 4: a line of exactly 64 KiB still counts as a line (a damaged one).
  {
    auto lines = DayLines(4, [](int) { return Of(43, 43, 43, 43, 43); });
    lines[5] = std::string(65536, '7');
    WriteDayFile(dir.path(), kAddress, 2011, 3, 4, lines);
  }
  const MonthLoad load = LoadMonthStats(dir.path(), kAddress, 2011, 3);
  ASSERT_FALSE(load.error.has_value());
  EXPECT_EQ(load.stats.files[0].verdict, FileVerdict::Ok);
  EXPECT_EQ(load.stats.at(0, 1).count, 720);
  EXPECT_EQ(load.stats.at(0, 1).min, 40);
  EXPECT_EQ(load.stats.at(0, 1).max, 89);
  long long sum = 0;
  for (int k = 0; k < 720; ++k) sum += 40 + k % 50;
  EXPECT_EQ(load.stats.at(0, 1).sum, sum);
  EXPECT_EQ(load.stats.files[1].verdict, FileVerdict::Ok);
  EXPECT_EQ(load.stats.at(4, 2).count, 720);
  EXPECT_EQ(load.stats.files[2].verdict, FileVerdict::Incomplete);
  EXPECT_EQ(load.stats.at(0, 3).count, 100);
  EXPECT_EQ(load.stats.files[3].verdict, FileVerdict::Ok);
  EXPECT_EQ(load.stats.at(0, 4).count, 719);
}

// Lines of every length modulo 64, with CR LF and LF mixed, are all read whole.
TEST(LoadMonthStatsTest, LineEndsAtEveryPlaceOfTheLookAheadWindow) {
  TempFolder dir;
  long long sum = 0;
  {
    std::ofstream out(dir / "1234_20110301.log", std::ios::binary);
    out << "1234    01/03/2011\r\n";
    const auto lines = DayLines(1, [](int k) { return Of(40 + k % 50, 50, 50, 50, 50); });
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string l = lines[k];
      // 0..63 extra fields of three bytes: the lengths run through every residue of 64.
      std::string extra;
      for (std::size_t e = 0; e < k % 64; ++e) extra += "  0";
      l.insert(l.rfind(' '), extra);
      out << l << (k % 3 == 0 ? "\n" : "\r\n");
      sum += 40 + static_cast<long long>(k) % 50;
    }
  }
  const MonthLoad load = LoadMonthStats(dir.path(), kAddress, 2011, 3);
  ASSERT_FALSE(load.error.has_value());
  EXPECT_EQ(load.stats.files[0].verdict, FileVerdict::Ok);
  EXPECT_EQ(load.stats.at(0, 1).count, 720);
  EXPECT_EQ(load.stats.at(0, 1).sum, sum);
  EXPECT_EQ(load.stats.at(1, 1).count, 720);
}

TEST(LoadMonthStatsTest, AFileThatCannotBeReadStopsTheLoadNamingIt) {
  TempFolder dir;
  WriteDayFile(dir.path(), kAddress, 2011, 3, 1, DayLines(1, [](int) { return Of(50, 50, 50, 50, 50); }));
  // A folder where day 2's file should be: it exists but cannot be read as a file.
  std::filesystem::create_directory(dir / "1234_20110302.log");
  const MonthLoad load = LoadMonthStats(dir.path(), kAddress, 2011, 3);
  ASSERT_TRUE(load.error.has_value());
  EXPECT_EQ(load.error->file, dir / "1234_20110302.log");
  EXPECT_NE(load.error->description.find("1234_20110302.log"), std::string::npos);
  EXPECT_GT(load.error->number, 0);
}

TEST(LoadMonthStatsTest, AFifoInPlaceOfADayFileStopsTheLoadWithoutWaitingForIt) {
  TempFolder dir;
  WriteDayFile(dir.path(), kAddress, 2011, 3, 1, DayLines(1, [](int) { return Of(50, 50, 50, 50, 50); }));
  ASSERT_EQ(::mkfifo((dir / "1234_20110302.log").c_str(), 0600), 0);  // no writer: a read would wait
  const MonthLoad load = LoadMonthStats(dir.path(), kAddress, 2011, 3);
  ASSERT_TRUE(load.error.has_value());
  EXPECT_EQ(load.error->file, dir / "1234_20110302.log");
  EXPECT_EQ(load.error->number, 75);
  EXPECT_EQ(load.stats.at(0, 1).count, 720);
}

// A line of 10 MB without a line end: an incomplete day (as the chart has it),
// and the month goes on.
TEST(LoadMonthStatsTest, AnEndlessLineIsAnIncompleteDay) {
  TempFolder dir;
  {
    std::ofstream out(dir / "1234_20110301.log", std::ios::binary);
    out << "1234    01/03/2011\r\n" << SampleLine(Of(50, 50, 50, 50, 50), 1) << "\r\n" << std::string(10u << 20, '9');
  }
  WriteDayFile(dir.path(), kAddress, 2011, 3, 2, DayLines(2, [](int) { return Of(40, 40, 40, 40, 40); }));
  const MonthLoad load = LoadMonthStats(dir.path(), kAddress, 2011, 3);
  ASSERT_FALSE(load.error.has_value());
  EXPECT_EQ(load.stats.files[0].verdict, FileVerdict::Incomplete);
  EXPECT_EQ(load.stats.at(0, 1).count, 1);
  EXPECT_EQ(load.stats.files[1].verdict, FileVerdict::Ok);
  EXPECT_EQ(load.stats.at(0, 2).count, 720);
}

}  // namespace
}  // namespace tarn
