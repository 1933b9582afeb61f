#pragma once
// The monthly statistics report without its windows: what "Valider" of the
// month dialog does, in order — the year and month saved, the thresholds
// checked, the history folder asked and checked, the month read and its files
// listed, the report's name asked, the page written, the alarm flags saved and
// the report opened. The dialog only answers the hooks (its boxes, its lists,
// its cursor) and ends itself by the run's result. Qt-free.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "monthly/MonthSettings.h"
#include "monthly/MonthStats.h"
#include "pdf/PdfNotifier.h"

namespace tarn {

inline constexpr const char* kLogFolderTitle = "Select Log Folder";

// The boxes of a report run.
enum class ReportBox {
  Refusal,       // a year or a threshold that does not read: critical box, OK button
  LoadFailure,   // the folder or a day file cannot be read: information box ("Error Number: ...")
  Incomplete,    // a day file shorter than a day, while the month is read: exclamation box
  RunTimeError,  // a failure inside the report: critical box, Abort/Retry/Ignore, titled with its number
};

// The dialog's mouse pointer during a run.
enum class ReportCursor { Default, UpArrow, Wait };

class MonthReportRun {
 public:
  enum class End {
    Refused,          // a year or a threshold that does not read: nothing asked
    FolderCancelled,  // the folder box was cancelled
    LoadFailed,       // the folder or a day file could not be read (reported)
    ListCancelled,    // "Cancel" in the list of files read: fexit false
    SaveCancelled,    // the save box was cancelled: the dialog ends, fexit unchanged
    WriteFailed,      // the writer could not write the report (it said why): fexit false
    Written,          // the report is written, flagged and opened: fexit true
    Failed,           // a failure inside the report, shown in the run-time error box
  };

  // What the dialog holds when "Valider" is pressed.
  struct Choice {
    std::string yearText;  // the year list's text, as typed
    int monthIndex = -1;   // the month list's index, -1 without a selection
  };

  // Settings: the stored text of a key ("" when missing), and a write.
  SettingReader get;
  std::function<void(std::string_view key, const std::string& value)> save;

  // The folder box: the chosen folder, nothing on cancel.
  std::function<std::optional<std::string>(const std::string& title, const std::string& start)> chooseFolder;
  // The list of files read: true for "OK", false for "Cancel" (or the close box).
  std::function<bool(const MonthStats&)> showFilesRead;
  // The save box on the proposed name: the chosen file, nothing on cancel.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& proposal)> askSaveName;
  // A box; `title` is used by the run-time error box only.
  std::function<void(ReportBox, const std::string& text, const std::string& title)> showBox;
  // Opens the finished report once.
  std::function<void(const std::filesystem::path&)> openDocument;
  std::function<void(ReportCursor)> setCursor;
  // The writer's boxes.
  PdfNotifier* notifier = nullptr;

  // What the dialog's load set (the settings as read when it opened).
  std::string selectedMonth;  // "1".."12"; replaced by the list's choice
  std::string hotel;
  ThresholdTexts thresholds;
  std::array<std::string, kProbeCount> probeNames;
  int address = 0;                     // ControllerAddress
  std::int32_t controllerNumber = 0;   // ControllerNumber
  std::string homeFolder;              // with a final "/": the folder box's start for the next time
  std::filesystem::path fontsFolder;   // the font metrics
  std::string separator = ",";         // decimal separator of the means
  PdfClock clock = localNow;

  // Runs the report once. Every way out gives the default cursor back.
  End run(const Choice& choice);

  // The month last read and the report last chosen, kept after the run.
  const MonthStats& stats() const { return stats_; }
  const std::filesystem::path& reportFile() const { return reportFile_; }

 private:
  End runSteps(const Choice& choice);
  // The history folder from the folder box, remembered in LogFolderInput; empty when cancelled.
  std::filesystem::path openFolder();
  // Checks the folder, reads the month and lists its files; how the run ends
  // there, nothing when it goes on.
  std::optional<End> loadMonth(const std::filesystem::path& folder, int year, int month);
  void box(ReportBox kind, const std::string& text, const std::string& title = {});
  void cursor(ReportCursor c);

  MonthStats stats_;
  std::filesystem::path reportFile_;
};

}  // namespace tarn
