#include "monthly/MonthReportRun.h"

#include <exception>
#include <utility>

#include "common/HistoryFile.h"
#include "common/NumberText.h"
#include "common/Numbers.h"
#include "monthly/HistoryFolder.h"
#include "common/RunTimeErrors.h"
#include "monthly/StatsReport.h"

namespace tarn {

namespace {

// The default cursor on every way out of a run.
class DefaultCursorAtEnd {
 public:
  explicit DefaultCursorAtEnd(std::function<void()> reset) : reset_(std::move(reset)) {}
  ~DefaultCursorAtEnd() { reset_(); }
  DefaultCursorAtEnd(const DefaultCursorAtEnd&) = delete;
  DefaultCursorAtEnd& operator=(const DefaultCursorAtEnd&) = delete;

 private:
  std::function<void()> reset_;
};

}  // namespace

void MonthReportRun::box(ReportBox kind, const std::string& text, const std::string& title) {
  if (showBox) showBox(kind, text, title);
}

void MonthReportRun::cursor(ReportCursor c) {
  if (setCursor) setCursor(c);
}

MonthReportRun::End MonthReportRun::run(const Choice& choice) {
  DefaultCursorAtEnd reset([this] { cursor(ReportCursor::Default); });
  try {
    return runSteps(choice);
  } catch (const std::exception& ex) {
    const RunTimeError error = RunTimeErrorOf(ex);
    box(ReportBox::RunTimeError, error.text, "Error Number" + vbStr(error.number));
    return End::Failed;
  }
}

std::filesystem::path MonthReportRun::openFolder() {
  const std::string start = get(kLogFolderInputKey);
  // Nothing chosen yet: the home folder for the next time; this time no preselection.
  if (start.empty()) save(kLogFolderInputKey, homeFolder);
  const std::optional<std::string> chosen = chooseFolder(kLogFolderTitle, start);
  if (!chosen || chosen->empty()) return {};
  std::string stored = TrimBlanks(*chosen);
  while (stored.size() > 1 && stored.back() == '/') stored.pop_back();
  save(kLogFolderInputKey, stored);
  // The month is read from the folder remembered, the one the chart window reads.
  return std::filesystem::path(stored);
}

std::optional<MonthReportRun::End> MonthReportRun::loadMonth(const std::filesystem::path& folder, int year,
                                                            int month) {
  // A folder that cannot be read is one failure, not a month of missing days.
  if (const std::optional<MonthLoadError> problem = CheckHistoryFolder(folder)) {
    box(ReportBox::LoadFailure, ErrorNumberText(problem->number, problem->description));
    return End::LoadFailed;
  }
  cursor(ReportCursor::Wait);
  MonthLoad load = LoadMonthStats(folder, address, year, month, [this](const HistoryFileEntry& e) {
    if (e.verdict == FileVerdict::Incomplete) box(ReportBox::Incomplete, kIncompleteFileText);
  });
  cursor(ReportCursor::Default);
  if (load.error) {
    box(ReportBox::LoadFailure, ErrorNumberText(load.error->number, load.error->description));
    return End::LoadFailed;
  }
  stats_ = std::move(load.stats);
  if (!showFilesRead(stats_)) return End::ListCancelled;
  return std::nullopt;
}

MonthReportRun::End MonthReportRun::runSteps(const Choice& choice) {
  // The year may be typed; the month is the list's choice. Both are saved
  // first, whatever is refused next: the year as typed, once it reads as one.
  const std::optional<int> year = ParseYear(choice.yearText);
  if (year) save(kYearKey, choice.yearText);
  if (choice.monthIndex >= 0 && choice.monthIndex < 12) selectedMonth = std::to_string(choice.monthIndex + 1);
  save(kMonthKey, selectedMonth);
  if (!year) {
    box(ReportBox::Refusal, "Ann\u00E9e non valide: \"" + choice.yearText + "\"");
    return End::Refused;
  }
  const int month = std::stoi(selectedMonth);

  // Thresholds before anything is asked or written, whatever the locale.
  std::string badKey, badText;
  const std::optional<Thresholds> parsed = ParseThresholds(thresholds, &badKey, &badText);
  if (!parsed) {
    box(ReportBox::Refusal, "Seuil non valide: " + badKey + " = \"" + badText + "\"");
    return End::Refused;
  }

  cursor(ReportCursor::UpArrow);
  const std::filesystem::path folder = openFolder();
  cursor(ReportCursor::Default);
  if (folder.empty()) return End::FolderCancelled;

  if (const std::optional<End> end = loadMonth(folder, *year, month)) return *end;

  const std::string monthName = kMonthNames.at(static_cast<std::size_t>(month - 1));
  const std::string reportFolder = get(kLogFolderKey);
  const std::string name = ProposedStatsReportName(controllerNumber, monthName, *year, hotel);
  const std::filesystem::path proposal =
      reportFolder.empty() ? std::filesystem::path(name) : std::filesystem::path(reportFolder) / name;
  const std::optional<std::filesystem::path> chosen = askSaveName(proposal);
  if (!chosen) return End::SaveCancelled;
  reportFile_ = *chosen;
  std::string used = reportFile_.parent_path().string();
  if (used.empty() || used.back() != '/') used += '/';
  save(kLogFolderKey, used);

  cursor(ReportCursor::Wait);
  StatsReportModel model;
  model.stats = &stats_;
  model.alarms = ComputeAlarms(stats_, *parsed);
  model.controllerNumber = controllerNumber;
  model.monthName = monthName;
  model.year = *year;
  model.hotel = hotel;
  model.probeNames = probeNames;
  model.separator = separator;
  // Reported by the writer; nothing is flagged or opened.
  if (!WriteStatsReport(model, reportFile_, fontsFolder, *notifier, clock)) return End::WriteFailed;
  for (int p = 0; p < kProbeCount; ++p) {
    save(ProbeAlarmKey(p), AlarmFlagText(model.alarms.flag[static_cast<std::size_t>(p)]));
  }
  openDocument(reportFile_);
  return End::Written;
}

}  // namespace tarn
