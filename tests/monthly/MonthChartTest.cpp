// The monthly chart's data: the month's sampling, gaps, maxima and the two Y rules.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>

#include "HistoryFixture.h"
#include "common/SystemErrorText.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"
#include "monthly/MonthChart.h"
#include "monthly/MonthStats.h"
#include "support/Unprivileged.h"

namespace tarn {
namespace {

using monthlytest::TempFolder;
using Readings = std::array<int, 5>;

// The day file of (year, month, day) with `lines` sample lines, the line of
// sample j from lineOf.
std::filesystem::path WriteDayLines(const std::filesystem::path& folder, int address, int year,
                                    int month, int day, int lines,
                                    const std::function<std::string(int j)>& lineOf) {
  // The lines are collected first because the fixture's WriteDayFile takes the whole day's text in
  // one call.
  std::vector<std::string> text;
  for (int j = 0; j < lines; ++j) text.push_back(lineOf(j));
  return monthlytest::WriteDayFile(folder, address, year, month, day, text);
}

// The same with the readings of sample j (by default S1 = 40 + day, SP 50..56,
// S3 -3, S4 0, S5 60), stamped with the file's day.
std::filesystem::path WriteDay(const std::filesystem::path& folder, int address, int year, int month,
                               int day, int lines = 720, std::function<Readings(int j)> readings = {}) {
  // S1 depends on the day, so a row shows which day it came from: day 2 reads 42. SP cycles 50..56
  // with j % 7.
  if (!readings) readings = [day](int j) { return Readings{40 + day, 50 + j % 7, -3, 0, 60}; };
  // Each sample gets the readings of sample j, with 12 and 345 in Sample's other two fields.
  return monthlytest::WriteDayFile(
      folder, address, year, month, day,
      monthlytest::DayLines(day, [&](int j) { return monthlytest::Sample{readings(j), 12, 345}; }, lines));
}

// This address starts every day file's name, as in "11111_20261231.log".
constexpr int kAddress = 11111;

// The folder is given without a trailing separator, so BuildMonthChart must add one when it joins
// file names. The year stays text, so RefusalsReadNothing can pass "20x6".
MonthChartRequest Request(const TempFolder& folder, int year, int month) {
  MonthChartRequest r;
  r.folder = folder.path().string();  // no trailing separator
  r.address = kAddress;
  r.year = std::to_string(year);
  r.month = month;
  r.controllerNumber = 4321;
  return r;
}

// Gives the x of sample line j of zero-based day d, with 720 lines to a day. For example, X(1, 29)
// = 1 + 29 / 720 ≈ 1.0403.
double X(int d, int j) { return d + j / 720.0; }

// A row is all gaps when none of its five probe values holds a reading.
bool AllGaps(const MonthChartRow& row) {
  for (const auto& v : row.values)
    if (v) return false;
  return true;
}

TEST(BuildMonthChart, FullMonthsGiveTwentyFourRowsADayOnSampleLines29To719) {
  struct Case {
    int year, month, days;
  };
  // The cases cover a 31-day month, a 30-day month and both February lengths (2028 is a leap
  // year).
  const Case cases[] = {{2026, 12, 31}, {2026, 11, 30}, {2027, 2, 28}, {2028, 2, 29}};
  for (const Case& c : cases) {
    TempFolder folder;
    for (int day = 1; day <= c.days; ++day) WriteDay(folder.path(), kAddress, c.year, c.month, day);
    const MonthChart chart = BuildMonthChart(Request(folder, c.year, c.month));
    SCOPED_TRACE(c.month);
    ASSERT_TRUE(chart.loaded);
    EXPECT_TRUE(chart.messages.empty());
    EXPECT_EQ(chart.days, c.days);
    ASSERT_EQ(chart.rows.size(), static_cast<std::size_t>(24 * c.days));
    EXPECT_DOUBLE_EQ(chart.rows.front().x, X(0, 29));
    EXPECT_DOUBLE_EQ(chart.rows[24].x, X(1, 29));
    EXPECT_DOUBLE_EQ(chart.rows.back().x, X(c.days - 1, 719));
    // Row r of a day is its sample line 30 r + 29: SP = 50 + j % 7.
    EXPECT_EQ(chart.rows[1].values[1], 50 + 59 % 7);
    // S1 = 40 + day peaks on the last day, and SP peaks at 56. S3 (−3) and S4 (0) leave their
    // maxima at 0, and S5 gives 60.
    EXPECT_EQ(chart.probeMax, (std::array<double, 5>{40.0 + c.days, 56, 0, 0, 60}));
    // The current file is the last day's file. For example, December 2026 gives
    // "11111_20261231.log", and February 2027 gives "11111_20270228.log".
    EXPECT_EQ(chart.currentFile,
              folder.path() / ("11111_" + std::to_string(c.year) + (c.month < 10 ? "0" : "") +
                               std::to_string(c.month) + std::to_string(c.days) + ".log"));
  }
}

TEST(BuildMonthChart, TitleNamesTheControllerAndTheMonth) {
  TempFolder folder;
  const MonthChart chart = BuildMonthChart(Request(folder, 2026, 3));
  // Month 3 is named "Mars" after the controller number 4321. MonthChartTitle(7, 8) applies the
  // same format, naming 8 "Août".
  EXPECT_EQ(chart.title, "VELMOR -  Tarn Control - 4321 - Mars");
  EXPECT_EQ(MonthChartTitle(7, 8), "VELMOR -  Tarn Control - 7 - Août");
}

TEST(BuildMonthChart, MissingDaysAreGapRowsAndKeepTheNextDaysSampling) {
  TempFolder folder;
  // Day 1 missing, day 2 present, the rest missing.
  WriteDay(folder.path(), kAddress, 2026, 12, 2);
  const MonthChart chart = BuildMonthChart(Request(folder, 2026, 12));
  ASSERT_TRUE(chart.loaded);
  EXPECT_TRUE(chart.messages.empty());  // no message for a missing day
  // A month of missing days still gives 744 = 24 × 31 rows.
  ASSERT_EQ(chart.rows.size(), 744u);
  for (int r = 0; r < 24; ++r) {
    EXPECT_TRUE(AllGaps(chart.rows[r])) << r;
    EXPECT_DOUBLE_EQ(chart.rows[r].x, X(0, 29 + 30 * r));
  }
  EXPECT_DOUBLE_EQ(chart.rows[24].x, X(1, 29));
  // Day 2's first S1 is 40 + 2 = 42.
  EXPECT_EQ(chart.rows[24].values[0], 42);
  EXPECT_TRUE(AllGaps(chart.rows[48]));
}

TEST(BuildMonthChart, ShortFileWarnsOnceAndMovesTheLaterSampling) {
  TempFolder folder;
  // A short file (day 1), a header-only file (day 3) and an empty file (day 4) each give one
  // Incomplete message, 3 in all. Complete day 2 gives none.
  WriteDay(folder.path(), kAddress, 2026, 12, 1, 700);
  WriteDay(folder.path(), kAddress, 2026, 12, 2);
  WriteDay(folder.path(), kAddress, 2026, 12, 3, 0);  // only the header
  std::ofstream(HistoryFileName(folder.path(), kAddress, 2026, 12, 4), std::ios::binary);  // empty
  const MonthChart chart = BuildMonthChart(Request(folder, 2026, 12));
  ASSERT_TRUE(chart.loaded);
  ASSERT_EQ(chart.messages.size(), 3u);
  for (const auto& m : chart.messages) {
    EXPECT_EQ(m.kind, MonthChartMessage::Kind::Incomplete);
    EXPECT_EQ(m.text, "     fichier incomplet !    ");
  }
  // Day 1: lines 29 .. 689, 23 rows; day 2 starts at line 19 (10 carried).
  EXPECT_DOUBLE_EQ(chart.rows[22].x, X(0, 689));
  EXPECT_DOUBLE_EQ(chart.rows[23].x, X(1, 19));
  EXPECT_EQ(chart.rows[23].values[0], 42);
}

TEST(BuildMonthChart, TheCurvesBreakAfterAnIncompleteDayInsteadOfBridgingIt) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> writeDay1;
    std::size_t rowsOfDay1;
  };
  const Case cases[] = {
      {"short", [](const std::filesystem::path& f) { WriteDay(f, kAddress, 2026, 12, 1, 700); }, 23},
      // One line short of a day is not a day: its last row is lacking.
      {"719 lines", [](const std::filesystem::path& f) { WriteDay(f, kAddress, 2026, 12, 1, 719); }, 23},
      {"header only", [](const std::filesystem::path& f) { WriteDay(f, kAddress, 2026, 12, 1, 0); }, 0},
      {"empty", [](const std::filesystem::path& f) {
         std::ofstream(HistoryFileName(f, kAddress, 2026, 12, 1), std::ios::binary);
       }, 0},
      // A line over the reader's bound ends the day there, as a short file.
      {"over-long line", [](const std::filesystem::path& f) {
         WriteDayLines(f, kAddress, 2026, 12, 1, 720, [](int j) {
           return j == 100 ? std::string(200000, '5') : monthlytest::SampleLine({{41, 50, -3, 0, 60}}, 1);
         });
       }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.writeDay1(folder.path());
    WriteDay(folder.path(), kAddress, 2026, 12, 2);
    const MonthChart chart = BuildMonthChart(Request(folder, 2026, 12));
    ASSERT_TRUE(chart.loaded);  // the month goes on
    // Only day 1 is reported, since day 2 is complete.
    ASSERT_EQ(chart.messages.size(), 1u);
    EXPECT_EQ(chart.messages[0].kind, MonthChartMessage::Kind::Incomplete);
    ASSERT_GT(chart.rows.size(), c.rowsOfDay1);
    const MonthChartRow& next = chart.rows[c.rowsOfDay1];  // day 2's first row
    EXPECT_GE(next.x, 1.0);
    EXPECT_EQ(next.values[0], 42);
    // Only day 2's first row is marked breakBefore; no other row may carry it.
    EXPECT_TRUE(next.breakBefore);
    for (std::size_t r = 0; r < chart.rows.size(); ++r) {
      if (r != c.rowsOfDay1) {
        EXPECT_FALSE(chart.rows[r].breakBefore) << r;
      }
    }
    // The points drawn: a gap between the day's last reading and the next day's first.
    const auto points = ProbePoints(chart, 0);
    // ProbePoints inserts one point without a y before the row marked breakBefore. So the points
    // after it sit one index further than their rows, and the curve stops at day 1's last reading.
    ASSERT_EQ(points.size(), chart.rows.size() + 1);
    EXPECT_FALSE(points[c.rowsOfDay1].y.has_value());
    EXPECT_EQ(points[c.rowsOfDay1 + 1].y, 42);
    if (c.rowsOfDay1 > 0) {
      // Day 1's last reading of S1 is 40 + 1 = 41.
      EXPECT_EQ(points[c.rowsOfDay1 - 1].y, 41);
    }
  }
}

// One rule in both monthly windows for a day file that is there but is not a
// regular file: the report's load and the chart's stop at it with the same
// error 75, which says why; neither waits on it (a FIFO without a writer).
TEST(DayFileRule, SomethingThatIsNotARegularFileStopsTheReportAndTheChartAlike) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  // The three cases are a named pipe, a directory and a symbolic link to the /dev/zero device,
  // each standing at day 2's file name.
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // Days 1 and 3 are regular files, so the stop can only come from day 2.
    WriteDay(folder.path(), kAddress, 2026, 12, 1);
    const fs::path day2 = HistoryFileName(folder.path(), kAddress, 2026, 12, 2);
    c.make(day2);
    WriteDay(folder.path(), kAddress, 2026, 12, 3);
    const std::string expected = "Error Number: 75; Description: Erreur d'acc\u00E8s au chemin/fichier: \"" +
                                 day2.string() + "\" (ce n'est pas un fichier ordinaire)";

    // LoadMonthStats reports the failing file and the error's number and description.
    // ErrorNumberText formats them into the same text the chart puts in its message.
    const MonthLoad report = LoadMonthStats(folder.path(), kAddress, 2026, 12);
    ASSERT_TRUE(report.error.has_value()) << c.what;
    EXPECT_EQ(report.error->file, day2) << c.what;
    EXPECT_EQ(ErrorNumberText(report.error->number, report.error->description), expected) << c.what;

    const MonthChart chart = BuildMonthChart(Request(folder, 2026, 12));
    // The chart stops at the error and keeps no rows, not even complete day 1's.
    EXPECT_FALSE(chart.loaded) << c.what;
    EXPECT_TRUE(chart.rows.empty()) << c.what;
    ASSERT_EQ(chart.messages.size(), 1u) << c.what;
    EXPECT_EQ(chart.messages[0].kind, MonthChartMessage::Kind::Error) << c.what;
    EXPECT_EQ(chart.messages[0].text, expected) << c.what;
  }
}

// The chart checks the folder as the report does: a folder it may not read, a
// missing one or a file in its place is one error box, and nothing is read.
TEST(BuildMonthChart, AFolderThatCannotBeReadIsOneErrorNotAnEmptyMonth) {
  namespace fs = std::filesystem;
  monthlytest::OtherUsersFolder root;
  const fs::path locked = root / "locked";
  fs::create_directory(locked);
  WriteDay(locked, kAddress, 2026, 12, 1);
  // The locked folder holds a valid day file, so an empty chart could only come from the refusal
  // to read it.
  fs::permissions(locked, fs::perms::none);
  // This regular file is given as a folder in the third case.
  const fs::path file = WriteDay(root.path(), kAddress, 2026, 12, 1);
  struct Case {
    fs::path folder;
    int number;
    std::string what;
    int reason;
  };
  // A locked folder gives error 75 with EACCES. A missing folder gives 76 with ENOENT, and a file
  // in the folder's place gives 76 with ENOTDIR.
  const Case cases[] = {
      {locked, 75, "Erreur d'acc\u00E8s au chemin/fichier: ", EACCES},
      {root / "gone", 76, "Chemin d'acc\u00E8s introuvable: ", ENOENT},
      {file, 76, "Chemin d'acc\u00E8s introuvable: ", ENOTDIR},
  };
  for (const Case& c : cases) {
    MonthChartRequest request = Request(root, 2026, 12);
    request.folder = c.folder.string();
    MonthChart chart;
    {
      // Only the build runs as the unprivileged user; the checks below run after the scope has
      // ended.
      testing::AsUnprivilegedUser nobody;  // root would read the locked folder
      ASSERT_TRUE(nobody.ok()) << nobody.error();
      chart = BuildMonthChart(request);
    }
    EXPECT_FALSE(chart.loaded) << c.folder;
    EXPECT_TRUE(chart.rows.empty()) << c.folder;
    // With no file read, every probe maximum stays 0.
    EXPECT_EQ(chart.probeMax, (std::array<double, 5>{})) << c.folder;
    ASSERT_EQ(chart.messages.size(), 1u) << c.folder;
    EXPECT_EQ(chart.messages[0].kind, MonthChartMessage::Kind::Error);
    EXPECT_EQ(chart.messages[0].text, "Error Number: " + std::to_string(c.number) + "; Description: " + c.what +
                                          "\"" + c.folder.string() + "\" (" + SystemErrorText(c.reason) + ")");
  }
}

TEST(BuildMonthChart, ReadingsOutsideTheValidRangeArePlaceholdersAndGaps) {
  struct Case {
    std::string s1;  // the first field as written
    std::optional<std::int16_t> plotted;
  };
  // The cases show that readings from −29 to 199 plot, while 200, −30 and ±40000 become gaps.
  // Halves round to even: 12.5 gives 12 and 13.5 gives 14.
  const Case cases[] = {
      {" 199", 199},  {"-29", -29},      {" 200", std::nullopt}, {"-30", std::nullopt},
      {" 12.5", 12},  {" 13.5", 14},     {" 40000", std::nullopt}, {"-40000", std::nullopt},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteDayLines(folder.path(), kAddress, 2026, 11, 1, 720, [&](int) {
      // The other fields stay valid, and the trailing 1 stamps each line with the file's own day.
      return c.s1 + "  61 -3  45  47  12  345  0  0  1";
    });
    const MonthChart chart = BuildMonthChart(Request(folder, 2026, 11));
    ASSERT_TRUE(chart.loaded) << c.s1;
    EXPECT_EQ(chart.rows[0].values[0], c.plotted) << c.s1;
    EXPECT_EQ(chart.rows[0].values[2], -3) << c.s1;
    // The maximum takes the plotted value only when it is above 0. So −29 and every gap leave it
    // at 0.
    EXPECT_EQ(chart.probeMax[0], c.plotted && *c.plotted > 0 ? *c.plotted : 0) << c.s1;
  }
}

TEST(BuildMonthChart, LinesStampedWithAnotherDayAreGapsNotZero) {
  TempFolder folder;
  // Samples 0..299 belong to another day: written as zeros with that day.
  WriteDayLines(folder.path(), kAddress, 2026, 11, 5, 720, [](int j) {
    // The first 300 lines are placeholders stamped with day 4, inside day 5's file.
    return j < 300 ? monthlytest::PlaceholderLine(4)
                   : monthlytest::SampleLine({{55, 56, 57, 58, 59}}, 5);
  });
  const MonthChart chart = BuildMonthChart(Request(folder, 2026, 11));
  ASSERT_TRUE(chart.loaded);
  // Days 1..4 have no file but still take 24 gap rows each, so day 5 starts at row 4 × 24 = 96.
  const int first = 4 * 24;  // day 5's first row
  for (int r = 0; r < 10; ++r) EXPECT_TRUE(AllGaps(chart.rows[first + r])) << r;  // lines 29..299
  EXPECT_EQ(chart.rows[first + 10].values[4], 59);                            // line 329
}

TEST(BuildMonthChart, LinesCutShortAreGapsAndTheNextWholeLinePlots) {
  TempFolder folder;
  // Lines cut before their day stamp hold no sample of the day (an all-zero
  // placeholder cut short would read as 0 degrees).
  WriteDayLines(folder.path(), kAddress, 2026, 11, 1, 720, [](int j) {
    if (j < 360) return std::string(j % 2 == 0 ? " 52  61 -3  45  47" : " 0  0  0  0  0");
    return j < 690 ? std::string(" 52  61") : std::string(" 52  61 -3  45  47  12  345  0  0  1");
  });
  const MonthChart chart = BuildMonthChart(Request(folder, 2026, 11));
  ASSERT_TRUE(chart.loaded);
  for (int r = 0; r < 23; ++r) EXPECT_TRUE(AllGaps(chart.rows[static_cast<std::size_t>(r)])) << r;
  EXPECT_EQ(chart.rows[23].values, (std::array<std::optional<std::int16_t>, 5>{52, 61, -3, 45, 47}));
}

TEST(BuildMonthChart, ReadingsAtOrBelowZeroLeaveTheMaximaAtZero) {
  TempFolder folder;
  WriteDay(folder.path(), kAddress, 2026, 11, 1, 720, [](int) { return Readings{0, -5, -29, 0, 0}; });
  const MonthChart chart = BuildMonthChart(Request(folder, 2026, 11));
  ASSERT_TRUE(chart.loaded);
  // Readings at or below zero never raise a maximum, so all five stay 0.
  EXPECT_EQ(chart.probeMax, (std::array<double, 5>{}));
  double overall = -1;
  // With every maximum at 0, the load falls back to a Y maximum of 200 and reports an overall
  // maximum of 0.
  EXPECT_EQ(LoadYMaximum(chart.probeMax, overall), 200);
  EXPECT_EQ(overall, 0);
}

TEST(BuildMonthChart, RefusalsReadNothing) {
  TempFolder folder;
  WriteDay(folder.path(), kAddress, 2026, 12, 1);
  struct Case {
    std::string folder;
    std::string year;
    int month;
    MonthChartMessage::Kind kind;
    std::string text;
  };
  const std::string f = folder.path().string();
  // An empty or blank folder is NoFolder. Month 13 gives error 9, and a year that is not a number
  // gives error 13.
  const Case cases[] = {
      {"   ", "2026", 12, MonthChartMessage::Kind::NoFolder,
       "No Select Folder; Press CREATION for LOAD DATA.."},
      {"", "2026", 12, MonthChartMessage::Kind::NoFolder,
       "No Select Folder; Press CREATION for LOAD DATA.."},
      {f, "2026", 13, MonthChartMessage::Kind::Error, "Error Number: 9; Description: L'indice n'appartient pas \u00E0 la s\u00E9lection"},
      {f, "20x6", 12, MonthChartMessage::Kind::Error, "Error Number: 13; Description: Type incompatible"},
  };
  for (const Case& c : cases) {
    MonthChartRequest r;
    r.folder = c.folder;
    r.address = kAddress;
    r.year = c.year;
    r.month = c.month;
    const MonthChart chart = BuildMonthChart(r);
    EXPECT_FALSE(chart.loaded) << c.text;
    EXPECT_TRUE(chart.rows.empty());
    ASSERT_EQ(chart.messages.size(), 1u);
    EXPECT_EQ(chart.messages[0].kind, c.kind);
    EXPECT_EQ(chart.messages[0].text, c.text);
  }
}

// Root reads every file: the load runs as an unprivileged user, for whom the
// folder stays open and only the day file is refused.
TEST(BuildMonthChart, UnreadableDayFileStopsWithTheErrorBoxNamingIt) {
  monthlytest::OtherUsersFolder folder;
  WriteDay(folder.path(), kAddress, 2026, 12, 1);
  const auto locked = WriteDay(folder.path(), kAddress, 2026, 12, 2);
  namespace fs = std::filesystem;
  // Day 1 stays readable, so the load stops partway through the month at day 2's file.
  fs::permissions(locked, fs::perms::none);
  MonthChart chart;
  {
    testing::AsUnprivilegedUser nobody;
    ASSERT_TRUE(nobody.ok()) << nobody.error();
    chart = BuildMonthChart(Request(folder, 2026, 12));
  }
  EXPECT_FALSE(chart.loaded);
  ASSERT_EQ(chart.messages.size(), 1u);
  EXPECT_EQ(chart.messages[0].kind, MonthChartMessage::Kind::Error);
  // The message names the refused day file and gives the system's EACCES text.
  EXPECT_EQ(chart.messages[0].text, "Error Number: 75; Description: Erreur d'acc\u00E8s au chemin/fichier: \"" + locked.string() +
                                        "\" (" + SystemErrorText(EACCES) + ")");
}

TEST(YMaximum, LoadRoundsHalvesToEvenOverAllProbesAndFitTakesTheLowerWholeOverShownOnes) {
  struct Case {
    std::array<double, 5> probeMax;
    std::array<bool, 5> shown;
    double load, loadOverall, fit, fitOverall;
  };
  const std::array<bool, 5> all{true, true, true, true, true};
  // The load gives 10 × round-half-even(max / 10) + 10 over all probes: 55 gives 70, 45 gives 50
  // and 5 gives 10. The fit gives 10 × floor(max / 10) + 10 over shown probes only: 57 gives 60
  // and 199 gives 200. Both give 200 when the maximum is 0. With the second probe hidden, its 80
  // raises the load to 90 while the fit keeps 57 and gives 60.
  const Case cases[] = {
      {{57, 0, 0, 0, 0}, all, 70, 57, 60, 57},
      {{55, 0, 0, 0, 0}, all, 70, 55, 60, 55},
      {{45, 0, 0, 0, 0}, all, 50, 45, 50, 45},
      {{44, 0, 0, 0, 0}, all, 50, 44, 50, 44},
      {{3, 0, 0, 0, 0}, all, 10, 3, 10, 3},
      {{0, 195, 0, 0, 0}, all, 210, 195, 200, 195},
      {{60, 0, 0, 0, 0}, all, 70, 60, 70, 60},
      {{199, 0, 0, 0, 5}, all, 210, 199, 200, 199},
      {{0, 0, 0, 0, 5}, all, 10, 5, 10, 5},
      {{}, all, 200, 0, 200, 0},
      // Hidden curves count for the load, not for the fit.
      {{57, 80, 0, 0, 20}, {true, false, true, true, true}, 90, 80, 60, 57},
      {{57, 80, 0, 0, 20}, {false, false, false, false, false}, 90, 80, 200, 0},
  };
  for (const Case& c : cases) {
    // Starting at −1 shows that each call overwrites `overall` with the largest maximum it
    // considered.
    double overall = -1;
    EXPECT_EQ(LoadYMaximum(c.probeMax, overall), c.load) << c.probeMax[0] << " " << c.probeMax[1];
    EXPECT_EQ(overall, c.loadOverall);
    EXPECT_EQ(FitYMaximum(c.probeMax, c.shown, overall), c.fit) << c.probeMax[0];
    EXPECT_EQ(overall, c.fitOverall);
  }
}

TEST(DayLabelStep, OneADayWhileTheLabelsFit) {
  // In these calls a narrower width gives a larger step between labelled days: 1, 2, 5 or 10. A
  // zoom down to 5 days gives a label on every day again.
  EXPECT_EQ(DayLabelStep(32, 1800, 34), 1);  // a maximised window
  EXPECT_EQ(DayLabelStep(32, 400, 34), 5);
  EXPECT_EQ(DayLabelStep(32, 1000, 34), 2);
  EXPECT_EQ(DayLabelStep(32, 100, 34), 10);
  EXPECT_EQ(DayLabelStep(5, 300, 34), 1);    // zoomed in
}

}  // namespace
}  // namespace tarn
