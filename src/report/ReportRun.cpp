#include "report/ReportRun.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/AtomicFile.h"
#include "common/HistoryFile.h"
#include "common/NumberText.h"
#include "common/SystemErrorText.h"
#include "monthly/MonthReportRun.h"
#include "platform/ControllerDatabase.h"

namespace tarn {

namespace {

// The writer's boxes as failure lines. The writer asks to try again when the
// target may not be replaced (the panel's "Close the file pdf!!"): without a
// person to close it, the answer is no, and the reason is said here, since
// the writer says nothing more of a refused retry.
class LineNotifier : public PdfNotifier {
 public:
  LineNotifier(std::function<void(const std::string&)> fail, std::filesystem::path target)
      : fail_(std::move(fail)), target_(std::move(target)) {}
  void showMessage(const PdfMessage& message) override { fail_(Lines(message.text)); }
  bool askRetry(const PdfMessage&) override {
    fail_("Fichier PDF non g\u00E9n\u00E9r\u00E9.\n" + CannotCreateText(target_, SystemErrorText(EACCES)) + ".");
    return false;
  }

 private:
  static std::string Lines(std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
      text.replace(at, 2, "\n");
    return text;
  }
  std::function<void(const std::string&)> fail_;
  std::filesystem::path target_;
};

bool IsAlarmKey(std::string_view key) {
  for (int p = 0; p < kProbeCount; ++p)
    if (key == ProbeAlarmKey(p)) return true;
  return false;
}

std::string Days(int n) { return std::to_string(n) + (n > 1 ? " jours" : " jour"); }

std::string DayList(const std::vector<int>& days) {
  if (days.empty()) return {};
  std::string list = " (";
  for (std::size_t i = 0; i < days.size(); ++i) list += (i == 0 ? "" : ", ") + std::to_string(days[i]);
  return list + ")";
}

}  // namespace

std::string ReportFileName(std::int32_t number, int year, int month) {
  return "Velmor_Mensuel_" + std::to_string(number) + "_" + PadZeros(year, 4) + "-" + PadZeros(month, 2) + ".pdf";
}

std::string DayLine(const HistoryFileEntry& file) {
  const char* word = "FAILED";
  if (file.verdict == FileVerdict::Ok) word = "OK";
  if (file.verdict == FileVerdict::Incomplete) word = "fichier incomplet";
  return file.path.string() + "  " + word;
}

std::string AlarmSummaryLine(std::string_view label, std::string_view lowText, const std::vector<int>& lowDays,
                             std::string_view highText, const std::vector<int>& highDays) {
  return std::string(label) + "  sous " + std::string(lowText) + " : " + Days(static_cast<int>(lowDays.size())) +
         DayList(lowDays) + "  au-dessus de " + std::string(highText) + " : " +
         Days(static_cast<int>(highDays.size())) + DayList(highDays);
}

ReportRun::ReportRun(SettingReader get, SettingWriter save, ControllerDatabase& db, ReportOutput out)
    : get_(std::move(get)), save_(std::move(save)), db_(db), out_(std::move(out)) {}

void ReportRun::say(const std::string& text) const {
  if (out_.line) out_.line(text);
}

void ReportRun::fail(const std::string& text) const {
  if (out_.failure) out_.failure(text);
}

std::filesystem::path ReportRun::Target(std::int32_t number, const ReportSetup& setup) {
  if (setup.output) return *setup.output;
  const std::string name = ReportFileName(number, setup.month.year, setup.month.month);
  return (setup.outputFolder ? *setup.outputFolder : setup.folder) / name;
}

int ReportRun::report(std::int32_t number, const ReportSetup& setup) {
  std::optional<ControllerRow> row;
  if (!db_.isOpen() || !db_.find(number, row)) {
    fail(db_.error().text());
    return kReportFolder;
  }
  if (!row) {
    fail(kReportNoRowText + std::to_string(number));
    return kReportUsage;
  }
  const std::filesystem::path target = Target(number, setup);
  LineNotifier notifier([this](const std::string& t) { fail(t); }, target);
  std::string flagsFailure;

  // The run as the month dialog sets it up when it opens, the settings read
  // as it reads them; the controller named and addressed by its number.
  MonthReportRun run;
  run.get = get_;
  // Only the alarm flags are saved: the year, the month and the folders are
  // the dialog's memory of the user's own choices, which a timer leaves alone.
  run.save = [&](std::string_view key, const std::string& value) {
    if (!IsAlarmKey(key)) return;
    // A flag that stays as stored costs no rewrite of the settings file (and
    // its fsync): the same month of thirty sites mostly leaves the flags alone.
    if (get_(key) == value) return;
    if (const std::optional<std::string> problem = save_(key, value); problem && flagsFailure.empty())
      flagsFailure = *problem;
  };
  run.chooseFolder = [&](const std::string&, const std::string&) -> std::optional<std::string> {
    return setup.folder.string();
  };
  run.showFilesRead = [&](const MonthStats& stats) {
    for (const HistoryFileEntry& f : stats.files) say(DayLine(f));
    return true;
  };
  run.askSaveName = [&](const std::filesystem::path&) -> std::optional<std::filesystem::path> { return target; };
  run.showBox = [&](ReportBox kind, const std::string& text, const std::string& title) {
    switch (kind) {
      case ReportBox::Incomplete: break;  // said by the day's line
      case ReportBox::RunTimeError: fail(title + " : " + text); break;
      case ReportBox::Refusal:
      case ReportBox::LoadFailure: fail(text); break;
    }
  };
  run.openDocument = [](const std::filesystem::path&) {};  // no window to open it in
  run.notifier = &notifier;
  run.selectedMonth = std::to_string(setup.month.month);
  run.hotel = HotelName(get_);
  run.thresholds = LoadThresholdTexts(get_);
  for (int p = 0; p < kProbeCount; ++p)
    run.probeNames[static_cast<std::size_t>(p)] = ReportProbeName(get_(ProbeNameKey(p)), p);
  run.address = number;
  run.controllerNumber = number;
  run.fontsFolder = setup.fontsFolder;
  run.separator = setup.separator;
  run.clock = setup.clock;

  say("Rapport mensuel " + std::to_string(number) + " : " +
      kMonthNames.at(static_cast<std::size_t>(setup.month.month - 1)) + " " + std::to_string(setup.month.year));
  const MonthReportRun::End end = run.run({std::to_string(setup.month.year), setup.month.month - 1});
  switch (end) {
    case MonthReportRun::End::Refused: return kReportUsage;
    case MonthReportRun::End::Written: break;
    default: return kReportFolder;  // the reason is said
  }

  // The summary: the days past a threshold, probe by probe.
  const MonthStats& stats = run.stats();
  const std::optional<Thresholds> thresholds = ParseThresholds(run.thresholds);  // read once already
  const MonthAlarms alarms = ComputeAlarms(stats, *thresholds);
  bool anyAlarm = false;
  for (int p = 0; p < kProbeCount; ++p) {
    std::vector<int> low, high;
    for (int d = 1; d <= stats.days; ++d) {
      if ((alarms.at(p, d) & kLowAlarm) != 0) low.push_back(d);
      if ((alarms.at(p, d) & kHighAlarm) != 0) high.push_back(d);
    }
    anyAlarm = anyAlarm || !low.empty() || !high.empty();
    const auto i = static_cast<std::size_t>(p);
    say(AlarmSummaryLine(kProbeLabels.at(i), run.thresholds.low.at(i), low, run.thresholds.high.at(i), high));
  }
  say(kReportWrittenText + target.string());

  int status = kReportOk;
  for (const HistoryFileEntry& f : stats.files)
    if (f.verdict != FileVerdict::Ok) status = kReportPartial;
  if (!flagsFailure.empty()) {
    fail(flagsFailure);
    status = std::max(status, kReportFolder);
  }
  if (setup.alarmsExit && anyAlarm) status = std::max(status, kReportAlarms);
  return status;
}

}  // namespace tarn
