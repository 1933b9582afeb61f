// tarn-report as a timer starts it: the report it leaves, the lines it
// prints, its exit status, the alarm flags it saves, and the settings file
// whole for a panel that reads it meanwhile.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "ReportSite.h"
#include "common/HistoryFile.h"
#include "report/ReportCommandLine.h"

namespace tarn {
namespace {

using monthlytest::DayLines;
using monthlytest::Sample;
using monthlytest::WriteDayFile;
using monthlytest::WriteMonth;
using reporttest::Lines;
using reporttest::Ran;
using reporttest::Site;
using reporttest::Slurp;
namespace fs = std::filesystem;

constexpr std::int32_t kNumber = 1234;
constexpr const char* kReportName = "Velmor_Mensuel_1234_2012-02.pdf";

Sample Calm(int, int) {
  Sample s;
  s.probes = {50, 40, 30, 20, 10};
  return s;
}

void WholeMonth(Site& site) { WriteMonth(site.logs, kNumber, 2012, 2, Calm); }

fs::path Day(const Site& site, int day) { return HistoryFileName(site.logs, kNumber, 2012, 2, day); }

struct ProgramCase {
  const char* name;
  std::function<void(Site&)> prepare;
  std::vector<std::string> args;  // after "--month 2012-02" unless it names a month itself
  int status;
  std::vector<std::string> outLines;  // lines stdout holds, "{d}" for the path of day d
  const char* err;                    // a part of stderr ("" for none)
  bool written;                       // the report at its default place
  const char* flagS1;                 // AllS1 afterwards; nullptr: not saved
};

const ProgramCase kCases[] = {
    {"AllDays", WholeMonth, {"1234"}, kReportOk,
     {"Rapport mensuel 1234 : F\u00E9vrier 2012", "{1}  OK", "{29}  OK",
      "S1  sous -200 : 0 jour  au-dessus de 60 : 0 jour", "S5  sous -200 : 0 jour  au-dessus de 200 : 0 jour"},
     "", true, "0"},
    {"MissingDays", [](Site& s) { monthlytest::WriteFebruary2012(s.logs); }, {"1234"}, kReportPartial,
     {"{9}  OK", "{10}  FAILED", "{11}  OK", "S1  sous -200 : 0 jour  au-dessus de 60 : 1 jour (3)"}, "", true, "2"},
    {"ShortDays",
     [](Site& s) {
       WholeMonth(s);
       WriteDayFile(s.logs, kNumber, 2012, 2, 5, DayLines(5, [](int k) { return Calm(5, k); }, 100));
     },
     {"1234"}, kReportPartial, {"{4}  OK", "{5}  fichier incomplet", "{6}  OK"}, "", true, "0"},
    // The one reader's rule: a day file that is not a regular file is not read,
    // and the month is not reported.
    {"ADayFileThatIsAFifo",
     [](Site& s) {
       WholeMonth(s);
       fs::remove(Day(s, 7));
       ASSERT_EQ(::mkfifo(Day(s, 7).c_str(), 0600), 0);
     },
     {"1234"}, kReportFolder, {}, "1234_20120207.log", false, nullptr},
    {"ADayFileThatIsDevZero",
     [](Site& s) {
       WholeMonth(s);
       fs::remove(Day(s, 8));
       fs::create_symlink("/dev/zero", Day(s, 8));
     },
     {"1234"}, kReportFolder, {}, "1234_20120208.log", false, nullptr},
    {"AFolderMissing", [](Site&) {}, {"--folder", "{dir}/none", "1234"}, kReportFolder, {},
     "Chemin d'acc\u00E8s introuvable", false, nullptr},
    {"AFolderThatIsAFile", [](Site& s) { std::ofstream(s.dir / "file") << "x"; }, {"--folder", "{dir}/file", "1234"},
     kReportFolder, {}, "/file", false, nullptr},
    {"AFolderThatIsAFifo", [](Site& s) { ASSERT_EQ(::mkfifo((s.dir / "fifo").c_str(), 0600), 0); },
     {"--folder", "{dir}/fifo", "1234"}, kReportFolder, {}, "/fifo", false, nullptr},
    {"AReportAlreadyThere",
     [](Site& s) {
       WholeMonth(s);
       std::ofstream(s.logs / kReportName) << "an older report";
       fs::permissions(s.logs / kReportName, fs::perms(0640));
     },
     {"1234"}, kReportOk, {"Rapport \u00E9crit : {logs}/Velmor_Mensuel_1234_2012-02.pdf"}, "", true, "0"},
    {"ThresholdsPastWithAlarmsExit", [](Site& s) { monthlytest::WriteFebruary2012(s.logs); },
     {"--alarms-exit", "1234"}, kReportAlarms, {"S1  sous -200 : 0 jour  au-dessus de 60 : 1 jour (3)"}, "", true,
     "2"},
    {"NoThresholdPastWithAlarmsExit", WholeMonth, {"--alarms-exit", "1234"}, kReportOk, {}, "", true, "0"},
    // The known controller is reported; the run ends with the worse status.
    {"TwoControllersOneUnknown", WholeMonth, {"1234", "9999"}, kReportUsage,
     {"{29}  OK"}, "Numero de Tarn Control non existant : 9999", true,
     "0"},
    // The dialog's refusal, before anything is read or written.
    {"AThresholdThatDoesNotRead",
     [](Site& s) {
       WholeMonth(s);
       s.settings->set("MinSP", "1-2");
     },
     {"1234"}, kReportUsage, {}, "Seuil non valide: MinSP = \"1-2\"", false, nullptr},
    {"AMonthThatDoesNotRead", WholeMonth, {"--month", "2012-13", "1234"}, kReportUsage, {},
     "'2012-13' is not a month", false, nullptr},
    {"AnOutputFolderMissing", WholeMonth, {"--output-folder", "{dir}/none", "1234"}, kReportFolder, {},
     "Fichier PDF non g\u00E9n\u00E9r\u00E9.", false, nullptr},
    {"Quiet", WholeMonth, {"-q", "1234"}, kReportOk, {}, "", true, "0"},
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

std::string Expand(std::string text, const Site& site) {
  for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, site.dir.path().string());
  for (std::size_t at; (at = text.find("{logs}")) != std::string::npos;) text.replace(at, 6, site.logs.string());
  if (text.size() > 2 && text[0] == '{' && std::isdigit(static_cast<unsigned char>(text[1]))) {
    const std::size_t close = text.find('}');
    text.replace(0, close + 1, Day(site, std::stoi(text.substr(1, close - 1))).string());
  }
  return text;
}

class ReportProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ReportProgram, LeavesItsReportLinesStatusAndFlags) {
  const ProgramCase& c = GetParam();
  Site site;
  ASSERT_TRUE(site.addRow(kNumber));
  for (const char* probe : {"S1", "SP", "S3", "S4", "S5"}) {
    site.settings->set(std::string("Min") + probe, "-200");
    site.settings->set(std::string("Max") + probe, "200");
  }
  site.settings->set("MaxS1", "60");
  site.settings->set("NameHotel", "Hotel");
  c.prepare(site);
  if (HasFatalFailure()) return;
  const std::string before = Slurp(site.settingsFile());

  std::vector<std::string> args;
  bool monthGiven = false;
  for (const std::string& a : c.args) {
    args.push_back(Expand(a, site));
    monthGiven = monthGiven || a == "--month";
  }
  if (!monthGiven) args.insert(args.begin(), {"--month", "2012-02"});
  // A panel reading the settings meanwhile finds the whole file every time.
  int reads = 0, broken = 0;
  const Ran ran = site.run(args, [&] {
    const std::string now = Slurp(site.settingsFile());
    ++reads;
    if (now.find("[Default]") == std::string::npos || now.find("NameHotel=Hotel") == std::string::npos) ++broken;
  });
  EXPECT_GT(reads, 0);
  EXPECT_EQ(broken, 0);

  EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
  const std::vector<std::string> lines = Lines(ran.out);
  for (const std::string& expected : c.outLines) {
    const std::string line = Expand(expected, site);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n--\n" << ran.out;
  }
  if (c.outLines.empty() && c.status != kReportOk) {
    EXPECT_EQ(ran.out.find("Rapport \u00E9crit"), std::string::npos);
  }
  if (*c.err != '\0') {
    EXPECT_NE(ran.err.find(Expand(c.err, site)), std::string::npos) << ran.err;
  } else {
    EXPECT_EQ(ran.err, "");
  }
  if (std::string(c.name) == "Quiet") {
    EXPECT_EQ(ran.out, "");
  } else if (c.written) {
    EXPECT_GT(lines.size(), 30u) << ran.out;  // a heading, 29 days, 5 probes, the file
  }

  const fs::path report = site.logs / kReportName;
  if (c.written) {
    const std::string pdf = Slurp(report);
    EXPECT_EQ(pdf.rfind("%PDF-1.3", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_NE(pdf.find("(PDF Document - 1234 - Mensuel - F\xE9vrier - Hotel)"), std::string::npos);
    if (std::string(c.name) == "AReportAlreadyThere") {
      EXPECT_EQ(fs::status(report).permissions() & fs::perms::all, fs::perms(0640));  // the replaced file's mode
    }
  } else if (std::string(c.name) != "AReportAlreadyThere") {
    EXPECT_FALSE(fs::exists(report));
  }
  // Nothing but the day files and the report: no temporary left behind.
  for (const auto& e : fs::directory_iterator(site.logs)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(e.path().extension() == ".log" || name == kReportName) << name;
  }
  // Only the alarm flags are saved: the dialog's own choices stay as they were.
  SettingsStore after(site.settingsFile());
  if (c.flagS1) {
    EXPECT_EQ(after.get("AllS1"), c.flagS1);
    EXPECT_EQ(after.get("AllSP"), "0");
  } else {
    EXPECT_EQ(Slurp(site.settingsFile()), before);
  }
  for (const char* key : {"Anno", "Mese", "LogFolder", "LogFolderInput"}) EXPECT_FALSE(after.contains(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportProgram, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportProgramText, AnswersHelpAndVersion) {
  Site site;
  const Ran help = site.run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, ReportUsage());
  const Ran version = site.run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tarn-report " TARN_VERSION_TEXT "\n");
  EXPECT_FALSE(fs::exists(site.dir / "TarnControl.db"));
}

// Flags that stay as stored are not written again: the settings file is left
// as it was (the same file, not a copy of it), so a month of thirty sites does
// not rewrite it thirty times.
TEST(ReportProgramText, FlagsAsStoredLeaveTheSettingsFileAlone) {
  Site site;
  ASSERT_TRUE(site.addRow(kNumber));
  WholeMonth(site);
  site.settings->set("MaxS1", "60");  // S1 at 50 stays within; the others are past their empty (0) high thresholds
  site.settings->set("AllS1", "0");
  for (const char* key : {"AllSP", "AllS3", "AllS4", "AllS5"}) site.settings->set(key, "2");
  struct stat before {};
  ASSERT_EQ(::stat(site.settingsFile().c_str(), &before), 0);
  const Ran same = site.run({"--month", "2012-02", "1234"});
  EXPECT_EQ(same.status, kReportOk) << same.err;
  struct stat after {};
  ASSERT_EQ(::stat(site.settingsFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // A flag that changes is written, and only it changes.
  site.settings->set("MaxS1", "40");
  const Ran changed = site.run({"--month", "2012-02", "1234"});
  EXPECT_EQ(changed.status, kReportOk) << changed.err;
  SettingsStore now(site.settingsFile());
  EXPECT_EQ(now.get("AllS1"), "2");
  EXPECT_EQ(now.get("AllS5"), "2");
}

// --all: every controller of the database in the order of their numbers, each
// into its own file; the alarm flags left are those of the last report.
TEST(ReportProgramText, AllReportsEveryControllerIntoItsOwnFile) {
  Site site;
  ASSERT_TRUE(site.addRow(2345));
  ASSERT_TRUE(site.addRow(kNumber));
  site.settings->set("MaxS1", "60");
  WriteMonth(site.logs, kNumber, 2012, 2, [](int d, int k) {
    Sample s = Calm(d, k);
    s.probes[0] = 70;
    return s;
  });
  WriteMonth(site.logs, 2345, 2012, 2, Calm, {1});
  const fs::path out = site.dir / "reports";
  fs::create_directory(out);
  const Ran ran = site.run({"--month", "2012-02", "--output-folder", out.string(), "all"});
  EXPECT_EQ(ran.status, kReportPartial) << ran.out << ran.err;
  const std::vector<std::string> lines = Lines(ran.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Rapport mensuel 1234 : F\u00E9vrier 2012");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Rapport mensuel 2345 : F\u00E9vrier 2012"), lines.end());
  EXPECT_TRUE(fs::exists(out / "Velmor_Mensuel_1234_2012-02.pdf"));
  EXPECT_TRUE(fs::exists(out / "Velmor_Mensuel_2345_2012-02.pdf"));
  EXPECT_EQ(SettingsStore(site.settingsFile()).get("AllS1"), "0");  // 2345's month, reported last
}

}  // namespace
}  // namespace tarn
