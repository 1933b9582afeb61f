// The report's run without a display: settings in a map, the dialog's hooks
// answered from a script, every hook call written to one trace so the order of
// the steps is checked with their content.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "common/SystemErrorText.h"
#include "monthly/MonthReportRun.h"
#include "support/RecordingNotifier.h"

namespace tarn {
namespace {

using monthlytest::Sample;
using monthlytest::TempFolder;
using End = MonthReportRun::End;

using Notes = testing::RecordingNotifier;

// The trace word for each box kind, so an expected trace names the kind. The "?" covers values
// outside the four enumerators.
const char* BoxName(ReportBox kind) {
  switch (kind) {
    case ReportBox::Refusal: return "refusal";
    case ReportBox::LoadFailure: return "load";
    case ReportBox::Incomplete: return "incomplete";
    case ReportBox::RunTimeError: return "error";
  }
  return "?";
}

// Each cursor change becomes a trace line of its own, so the order of cursor changes is checked
// together with the other steps.
const char* CursorName(ReportCursor c) {
  switch (c) {
    case ReportCursor::Default: return "cursor default";
    case ReportCursor::UpArrow: return "cursor arrow";
    case ReportCursor::Wait: return "cursor wait";
  }
  return "?";
}

// February 2012 for controller 1234: S1 65 on day 3 (above its high threshold
// 60), day 10 missing; the report folder remembered from last time.
class ReportRig {
 public:
  // Each hook appends one line to trace, so a single vector records the order of saves, boxes,
  // cursors and dialogs.
  ReportRig() {
    std::filesystem::create_directory(logs);
    std::filesystem::create_directory(reports);
    monthlytest::WriteFebruary2012(logs);
    // AllS1 starts as "x", so a later value of "2" shows that the run rewrote the alarm flags.
    settings = {{"MaxS1", "60"}, {"LogFolder", reports.string() + "/"}, {"AllS1", "x"}};
    run.get = [this](std::string_view key) {
      const auto it = settings.find(std::string(key));
      return it == settings.end() ? std::string() : it->second;
    };
    run.save = [this](std::string_view key, const std::string& value) {
      settings[std::string(key)] = value;
      trace.push_back("save " + std::string(key) + "=" + value);
    };
    // Each folder box takes the next scripted answer. When the queue is empty, nullopt comes back,
    // which the run treats as the box being cancelled.
    run.chooseFolder = [this](const std::string& title, const std::string& start) {
      trace.push_back("folder " + title + " [" + start + "]");
      return next(folders);
    };
    // Only the number of files read is traced. The answer is listOk, so false stands for Cancel in
    // the list.
    run.showFilesRead = [this](const MonthStats& stats) {
      trace.push_back("list " + std::to_string(stats.files.size()));
      return listOk;
    };
    // The trace keeps only the file name of the proposed path, so the expected line does not
    // depend on the temporary folder.
    run.askSaveName = [this](const std::filesystem::path& proposal) -> std::optional<std::filesystem::path> {
      trace.push_back("save box " + proposal.filename().string());
      const std::optional<std::string> chosen = next(saves);
      if (!chosen) return std::nullopt;
      return std::filesystem::path(*chosen);
    };
    // The title is appended after " | " only when it is not empty; the font-failure case relies on
    // this for its " | Error Number 5" ending.
    run.showBox = [this](ReportBox kind, const std::string& text, const std::string& title) {
      trace.push_back(std::string("box ") + BoxName(kind) + " " + text + (title.empty() ? "" : " | " + title));
    };
    run.openDocument = [this](const std::filesystem::path& file) { trace.push_back("open " + file.string()); };
    run.setCursor = [this](ReportCursor c) { trace.push_back(CursorName(c)); };
    run.notifier = &notes;
    // The run overwrites this month; the second test expects "2" after choosing month index 1.
    run.selectedMonth = "7";
    run.hotel = "Hotel";
    // run.get must be set before this call. Only MaxS1 is stored, so every other threshold takes
    // its default.
    run.thresholds = LoadThresholdTexts(run.get);
    run.probeNames = {" ", " ", " ", " ", " "};
    // The address picks the day files (1234_YYYYMMDD.log), while the controller number 4321
    // appears in the proposed report name.
    run.address = 1234;
    run.controllerNumber = 4321;
    run.homeFolder = "/home/u/";
    run.fontsFolder = std::filesystem::path(TARN_SOURCE_DIR) / "data" / "Fonts";
    // The clock is fixed, so the date the report stamps is the same on every run.
    run.clock = [] { return PdfDateTime{2024, 3, 7, 9, 5, 2}; };
  }

  // Pops answers front to back. An empty queue yields nullopt, so any hook without a scripted
  // answer behaves as cancelled.
  static std::optional<std::string> next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    return a;
  }

  // The folder must be declared before logs and reports, because their initialisers read it and
  // members are initialised in declaration order.
  TempFolder dir;
  std::filesystem::path logs = dir / "logs";
  std::filesystem::path reports = dir / "reports";
  std::map<std::string, std::string> settings;
  std::deque<std::optional<std::string>> folders;
  std::deque<std::optional<std::string>> saves;
  bool listOk = true;
  Notes notes;
  MonthReportRun run;
  std::vector<std::string> trace;
};

// Each step goes on its own line, so a failed comparison prints two readable lists instead of two
// vectors.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

constexpr const char* kProposal = "save box Velmor_Mensuel_4321_F\u00E9vrier_2012_Hotel.pdf";

// Each case scripts the dialog answers, runs with a year text and a zero-based month index, and
// compares both the end reached and the whole trace.
TEST(MonthReportRunTest, EachWayOutTakesItsStepsInOrder) {
  struct Case {
    const char* name;
    std::function<void(ReportRig&)> setup;
    MonthReportRun::Choice choice;
    End end;
    std::function<std::vector<std::string>(ReportRig&)> trace;
  } cases[] = {
      {"a year that is not one", [](ReportRig&) {}, {"20x1", 4}, End::Refused,
       [](ReportRig&) {
         // The month index 4 is saved as Mese=5. A year text that does not parse is never saved,
         // and the run stops before any folder box.
         return std::vector<std::string>{"save Mese=5", "box refusal Ann\u00E9e non valide: \"20x1\"",
                                         "cursor default"};
       }},
      {"a threshold that is not a number",
       [](ReportRig& r) { r.run.thresholds.low[1] = "1-2"; }, {" 2013", 8}, End::Refused,
       [](ReportRig&) {
         // The year text is saved as typed, leading blank included. The threshold check comes
         // after both saves and names the key of the first bad text.
         return std::vector<std::string>{"save Anno= 2013", "save Mese=9",
                                         "box refusal Seuil non valide: MinSP = \"1-2\"", "cursor default"};
       }},
      {"the folder box cancelled, nothing remembered yet", [](ReportRig& r) { r.folders = {std::nullopt}; },
       {"2012", 1}, End::FolderCancelled,
       [](ReportRig&) {
         // With no remembered input folder, the home folder is saved as LogFolderInput before the
         // box opens with an empty start. The default cursor is then set once after the box and
         // once at the end.
         return std::vector<std::string>{"save Anno=2012", "save Mese=2", "cursor arrow",
                                         "save LogFolderInput=/home/u/", "folder Select Log Folder []",
                                         "cursor default", "cursor default"};
       }},
      {"a folder that is a file",
       [](ReportRig& r) {
         r.settings["LogFolderInput"] = "/old";
         // A plain file given as the log folder ends the run with error 76 and the system's
         // not-a-directory text.
         std::ofstream(r.dir / "logs.txt") << "x\n";
         r.folders = {(r.dir / "logs.txt").string()};
       },
       {"2012", 1}, End::LoadFailed,
       [](ReportRig& r) {
         const std::string file = (r.dir / "logs.txt").string();
         return std::vector<std::string>{
             "save Anno=2012", "save Mese=2", "cursor arrow", "folder Select Log Folder [/old]",
             "save LogFolderInput=" + file, "cursor default",
             "box load Error Number: 76; Description: Chemin d'acc\u00E8s introuvable: \"" + file + "\" (" +
                 SystemErrorText(ENOTDIR) + ")",
             "cursor default"};
       }},
      {"Cancel in the list of files read",
       [](ReportRig& r) {
         r.settings["LogFolderInput"] = "/old";
         // The trailing "/ " is dropped before LogFolderInput is saved. The count of 29 is
         // February 2012's day count.
         r.folders = {r.logs.string() + "/ "};
         r.listOk = false;
       },
       {"2012", 1}, End::ListCancelled,
       [](ReportRig& r) {
         return std::vector<std::string>{"save Anno=2012", "save Mese=2", "cursor arrow",
                                         "folder Select Log Folder [/old]", "save LogFolderInput=" + r.logs.string(),
                                         "cursor default", "cursor wait", "cursor default", "list 29",
                                         "cursor default"};
       }},
      {"the save box cancelled",
       [](ReportRig& r) {
         r.settings["LogFolderInput"] = "/old";
         r.folders = {r.logs.string()};
         r.saves = {std::nullopt};
       },
       {"2012", 1}, End::SaveCancelled,
       [](ReportRig& r) {
         return std::vector<std::string>{"save Anno=2012", "save Mese=2", "cursor arrow",
                                         "folder Select Log Folder [/old]", "save LogFolderInput=" + r.logs.string(),
                                         "cursor default", "cursor wait", "cursor default", "list 29",
                                         kProposal, "cursor default"};
       }},
      {"the report written",
       [](ReportRig& r) {
         r.settings["LogFolderInput"] = "/old";
         r.folders = {r.logs.string()};
         r.saves = {(r.reports / "r.pdf").string()};
       },
       {"2012", 1}, End::Written,
       [](ReportRig& r) {
         // The report folder is saved with a trailing slash before writing starts, and the alarm
         // flags are saved before the PDF is opened.
         return std::vector<std::string>{
             "save Anno=2012", "save Mese=2", "cursor arrow", "folder Select Log Folder [/old]",
             "save LogFolderInput=" + r.logs.string(), "cursor default", "cursor wait", "cursor default",
             "list 29", kProposal, "save LogFolder=" + r.reports.string() + "/", "cursor wait",
             // S1 65 above 60; an empty high threshold reads as 0, below every other probe
             "save AllS1=2", "save AllSP=2", "save AllS3=2", "save AllS4=2", "save AllS5=2",
             "open " + (r.reports / "r.pdf").string(), "cursor default"};
       }},
      {"the writer cannot create the file",
       [](ReportRig& r) {
         r.settings["LogFolderInput"] = "/old";
         r.folders = {r.logs.string()};
         // The missing folder "gone" makes the write fail without a box, but LogFolder has already
         // been saved by then.
         r.saves = {(r.dir / "gone" / "r.pdf").string()};
       },
       {"2012", 1}, End::WriteFailed,
       [](ReportRig& r) {
         return std::vector<std::string>{
             "save Anno=2012", "save Mese=2", "cursor arrow", "folder Select Log Folder [/old]",
             "save LogFolderInput=" + r.logs.string(), "cursor default", "cursor wait", "cursor default",
             "list 29", kProposal, "save LogFolder=" + (r.dir / "gone").string() + "/", "cursor wait",
             "cursor default"};
       }},
      {"no font metrics: a failure inside the report",
       [](ReportRig& r) {
         r.settings["LogFolderInput"] = "/old";
         r.folders = {r.logs.string()};
         r.saves = {(r.reports / "r.pdf").string()};
         // Without font metrics, the failure text carries a temporary path, so this case checks
         // the shape of the trace instead of giving it in full.
         r.run.fontsFolder = r.dir / "no-fonts";
       },
       {"2012", 1}, End::Failed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig;
    c.setup(rig);
    EXPECT_EQ(rig.run.run(c.choice), c.end);
    if (c.trace) {
      EXPECT_EQ(Joined(rig.trace), Joined(c.trace(rig)));
    } else {
      ASSERT_GE(rig.trace.size(), 2u);
      // The error box is the second-to-last step, just before the final default cursor.
      const std::string& box = rig.trace[rig.trace.size() - 2];
      EXPECT_EQ(box.rfind("box error ", 0), 0u) << box;
      EXPECT_NE(box.find("no-fonts"), std::string::npos) << box;
      // 17 is the length of " | Error Number 5".
      EXPECT_EQ(box.substr(box.size() - 17), " | Error Number 5") << box;
      EXPECT_EQ(rig.trace.back(), "cursor default");
    }
    // Flags change only with a written report.
    EXPECT_EQ(rig.settings["AllS1"], c.end == End::Written ? "2" : "x");
    EXPECT_EQ(std::filesystem::exists(rig.reports / "r.pdf"), c.end == End::Written);
  }
}

TEST(MonthReportRunTest, TheMonthIsReadFromTheFolderChosenAndKeptAfterTheRun) {
  ReportRig rig;
  // This rewrites day 5 with 719 lines, one short of a whole day, so that day counts as
  // incomplete.
  monthlytest::WriteDayFile(rig.logs, 1234, 2012, 2, 5, monthlytest::DayLines(5, [](int) { return Sample{}; }, 719));
  // The doubled trailing slash must be dropped in the saved input folder, which the check near the
  // end of this test confirms.
  rig.folders = {rig.logs.string() + "//"};
  rig.listOk = false;
  ASSERT_EQ(rig.run.run({"2012", 1}), End::ListCancelled);
  // One box for the day cut short, before the list.
  const std::vector<std::string> boxes = [&] {
    std::vector<std::string> b;
    for (const std::string& t : rig.trace) {
      if (t.rfind("box ", 0) == 0 || t.rfind("list", 0) == 0) b.push_back(t);
    }
    return b;
  }();
  // The box for the incomplete day comes before the list of files read.
  EXPECT_EQ(boxes, (std::vector<std::string>{"box incomplete      fichier incomplet !    ", "list 29"}));
  const MonthStats& s = rig.run.stats();
  EXPECT_EQ(s.days, 29);
  // files and the stats are indexed differently: files.at(4) is day 5, while at(0, 3) is probe 0
  // on day 3.
  EXPECT_EQ(s.files.at(4).verdict, FileVerdict::Incomplete);  // 719 lines are not a day
  EXPECT_EQ(s.files.at(9).verdict, FileVerdict::Failed);
  EXPECT_EQ(s.at(0, 3).max, 65);
  EXPECT_EQ(s.at(0, 5).count, 719);
  EXPECT_EQ(rig.settings["LogFolderInput"], rig.logs.string());
  // The month index 1 chosen for this run is stored back as the text "2".
  EXPECT_EQ(rig.run.selectedMonth, "2");
}

}  // namespace
}  // namespace tarn
