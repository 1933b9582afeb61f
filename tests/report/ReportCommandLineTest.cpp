/*
 * Table-driven checks of ParseReportCommandLine, followed by plain tests of the month and text
 * helpers it shares with the report run. Each LineCase holds the arguments, the Action the parse
 * must choose and, for a run, every parsed field. The test compares those fields only when the
 * action is Run. For Help and Version it checks a zero exit code, and for a refusal it checks the
 * usage code, the "tarn-report: " prefix and the help hint. A second test covers MonthBefore and
 * ReportFileName, and a third covers the day and alarm summary lines.
 */
#include "report/ReportCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/ReportRun.h"

namespace tarn {
namespace {

using Action = ReportCommandLine::Action;

// Today is fixed, so "--month=current" reads as 2026-12 and a line without --month reads as the
// month before it, 2026-11, which is LineCase's default month.
constexpr ReportMonth kToday{2026, 12};

// The defaults after action describe a plain run: no numbers, no --all, month 2026-11, no paths
// and both flags off. Cases that are not runs leave them as they are, since the test does not read
// them.
struct LineCase {
  const char* name;
  std::vector<std::string> args;
  Action action;
  std::vector<std::int32_t> numbers = {};
  bool all = false;
  ReportMonth month = {2026, 11};
  const char* folder = nullptr;
  const char* output = nullptr;
  const char* outputFolder = nullptr;
  bool quiet = false;
  bool alarmsExit = false;
  const char* text = "";  // a part of the text (help, version, refusal)
};

// The fields are filled in declaration order, so a trailing field needs every field before it
// written out. "NumbersOnceEachInOrder" expects repeats to be dropped in first-seen order: 2345,
// 1234, 2345 gives 2345, 1234.
const LineCase kLines[] = {
    {"OneNumberLastMonth", {"1234"}, Action::Run, {1234}},
    {"NumbersOnceEachInOrder", {"2345", "1234", "2345"}, Action::Run, {2345, 1234}},
    {"All", {"--all"}, Action::Run, {}, true},
    {"AllAsTheUnitsInstance", {"--", "all"}, Action::Run, {}, true},
    {"MonthGiven", {"--month", "2012-02", "1234"}, Action::Run, {1234}, false, {2012, 2}},
    {"MonthCurrent", {"--month=current", "1234"}, Action::Run, {1234}, false, {2026, 12}},
    {"EveryOption",
     {"--folder", "/srv/log", "--output-folder", "/srv/pdf", "-q", "--alarms-exit", "--all"}, Action::Run, {}, true,
     {2026, 11}, "/srv/log", nullptr, "/srv/pdf", true, true},
    {"OutputWithEquals", {"--output=/a b.pdf", "--quiet", "1234"}, Action::Run, {1234}, false, {2026, 11}, nullptr,
     "/a b.pdf", nullptr, true},
    {"Help", {"1234", "--help"}, Action::Help, {}, false, {}, nullptr, nullptr, nullptr, false, false, "--alarms-exit"},
    {"ShortHelp", {"-h"}, Action::Help, {}, false, {}, nullptr, nullptr, nullptr, false, false, "5 (with"},
    {"Version", {"--version"}, Action::Version, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "tarn-report 9.8.7\n"},
    {"NothingToReport", {}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "no controller number"},
    {"UnknownOption", {"--last", "3", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "unknown option '--last'"},
    {"NumberTooShort", {"123"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "'123' is not a controller number"},
    {"NumberTooLarge", {"32768"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "not a controller"},
    {"MonthThirteen", {"--month", "2012-13", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false,
     false, "--month: '2012-13' is not a month (YYYY-MM or current)."},
    {"MonthZero", {"--month=2012-00", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "is not a month"},
    {"MonthOneDigit", {"--month=2012-2", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false,
     false, "is not a month"},
    {"MonthAsWords", {"--month", "février", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false,
     false, "is not a month"},
    {"MonthSigned", {"--month", "+012-02", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false,
     false, "is not a month"},
    {"MonthWithoutValue", {"1234", "--month"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "needs a month"},
    {"FolderEmpty", {"--folder=", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "'--folder' needs a folder"},
    {"OutputEmpty", {"--output=", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "'--output' needs a file"},
    {"FlagWithValue", {"--quiet=yes", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "unknown option"},
    {"AllAndNumbers", {"--all", "1234"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false, false,
     "exclude each other"},
    {"OutputAndOutputFolder", {"--output", "a.pdf", "--output-folder", "b", "1234"}, Action::Refuse, {}, false, {},
     nullptr, nullptr, nullptr, false, false, "exclude each other"},
    // One file cannot hold two reports: the second would replace the first.
    {"OutputForTwo", {"--output", "a.pdf", "1234", "2345"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr,
     false, false, "--output names one file"},
    {"OutputForAll", {"--output", "a.pdf", "all"}, Action::Refuse, {}, false, {}, nullptr, nullptr, nullptr, false,
     false, "--output names one file"},
};

class ReportCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReportCommandLineTest, Reads) {
  const LineCase& c = GetParam();
  // The version "9.8.7" passed here is the one the Version case looks for in the text.
  const ReportCommandLine line = ParseReportCommandLine(c.args, kToday, "9.8.7");
  ASSERT_EQ(line.action, c.action) << line.text;
  // For cases whose text is left at "", find returns 0, so this check passes whatever the text
  // holds.
  EXPECT_NE(line.text.find(c.text), std::string::npos) << line.text;
  switch (c.action) {
    case Action::Run:
      EXPECT_EQ(line.exitCode, kReportOk);
      EXPECT_EQ(line.numbers, c.numbers);
      EXPECT_EQ(line.all, c.all);
      EXPECT_EQ(line.month.year, c.month.year);
      EXPECT_EQ(line.month.month, c.month.month);
      // An absent optional and a null expectation both become "(none)", so a mismatch prints as
      // two readable strings.
      EXPECT_EQ(line.folder.value_or("(none)"), c.folder ? c.folder : "(none)");
      EXPECT_EQ(line.output.value_or("(none)"), c.output ? c.output : "(none)");
      EXPECT_EQ(line.outputFolder.value_or("(none)"), c.outputFolder ? c.outputFolder : "(none)");
      EXPECT_EQ(line.quiet, c.quiet);
      EXPECT_EQ(line.alarmsExit, c.alarmsExit);
      break;
    case Action::Help:
    // Help and Version are compared with a literal 0, while a run must return kReportOk and a
    // refusal kReportUsage.
    case Action::Version: EXPECT_EQ(line.exitCode, 0); break;
    case Action::Refuse:
      EXPECT_EQ(line.exitCode, kReportUsage);
      // rfind with start 0 can only match at the front, so this is a prefix test.
      EXPECT_EQ(line.text.rfind("tarn-report: ", 0), 0u) << line.text;
      EXPECT_NE(line.text.find("Try 'tarn-report --help'."), std::string::npos);
      break;
  }
}

// Each test is named after its case, so the case names must stay unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, ReportCommandLineTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// The default month is the one before today's, across the year's end too.
TEST(ReportMonthTest, LastMonthAndTheNamesOfTheFiles) {
  // January wraps to December of the year before: 2027-01 gives 2026-12.
  EXPECT_EQ(MonthBefore({2027, 1}).year, 2026);
  EXPECT_EQ(MonthBefore({2027, 1}).month, 12);
  EXPECT_EQ(MonthBefore({2026, 3}).month, 2);
  // With no --month, the parse applies the same wrap to the today it is given.
  const ReportCommandLine january = ParseReportCommandLine({"1234"}, {2027, 1}, "1");
  EXPECT_EQ(january.month.year, 2026);
  EXPECT_EQ(january.month.month, 12);
  EXPECT_EQ(ReportFileName(1234, 2012, 2), "Velmor_Mensuel_1234_2012-02.pdf");
  // The year is padded to four digits (987 becomes "0987"), and the largest number, 32767, is
  // written out whole.
  EXPECT_EQ(ReportFileName(32767, 987, 12), "Velmor_Mensuel_32767_0987-12.pdf");
}

TEST(ReportLinesTest, DaysInTheListsWordsAndTheSummary) {
  HistoryFileEntry f;
  f.path = "/srv/log/1234_20120203.log";
  f.verdict = FileVerdict::Ok;
  // A day line is the path, two spaces and the verdict word; an incomplete file gets French words
  // instead of a single word.
  EXPECT_EQ(DayLine(f), "/srv/log/1234_20120203.log  OK");
  f.verdict = FileVerdict::Failed;
  EXPECT_EQ(DayLine(f), "/srv/log/1234_20120203.log  FAILED");
  f.verdict = FileVerdict::Incomplete;
  EXPECT_EQ(DayLine(f), "/srv/log/1234_20120203.log  fichier incomplet");
  // The thresholds pass through as text ("12,5" keeps its comma). A count of 0 or 1 takes "jour"
  // and 3 takes "jours". The days are listed in parentheses only when the list is not empty.
  EXPECT_EQ(AlarmSummaryLine("S1", "-200", {}, "60", {3}), "S1  sous -200 : 0 jour  au-dessus de 60 : 1 jour (3)");
  EXPECT_EQ(AlarmSummaryLine("SP", "12,5", {1, 2, 28}, "0", {}),
            "SP  sous 12,5 : 3 jours (1, 2, 28)  au-dessus de 0 : 0 jour");
}

}  // namespace
}  // namespace tarn
