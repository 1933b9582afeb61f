#pragma once
// tarn-report's work for one controller: its row of the controller database,
// the month read from the history folder, the page "CREATION" writes for the
// same month and settings, the alarm flags saved as "CREATION" saves them.
// Through the panel's own report run (MonthReportRun), with its boxes turned
// into lines. No window, no Qt: settings come and go through functions.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monthly/MonthSettings.h"
#include "monthly/MonthStats.h"
#include "monthly/StatsReport.h"
#include "pdf/PdfNotifier.h"
#include "report/ReportCommandLine.h"

namespace tarn {

class ControllerDatabase;

// Texts of tarn-report beside those of the panel it reuses (UTF-8).
inline constexpr const char* kReportNoRowText = "Numero de Tarn Control non existant : ";
inline constexpr const char* kReportWrittenText = "Rapport \u00E9crit : ";

// The name of a report when no --output names it: "Velmor_Mensuel_", the
// controller number, "_", the year, "-", the month in two digits, ".pdf"
// (Velmor_Mensuel_1234_2012-02.pdf). Built from numbers only: it sorts by
// month, and no setting's text steers it.
std::string ReportFileName(std::int32_t number, int year, int month);

// A day of the list of files read as one line, in the list's own words:
// "<file>  OK", "<file>  FAILED", "<file>  fichier incomplet".
std::string DayLine(const HistoryFileEntry& file);

// The days of one probe past its thresholds as one line:
//   "S1  sous -200 : 0 jour  au-dessus de 60 : 2 jours (3, 17)"
std::string AlarmSummaryLine(std::string_view label, std::string_view lowText, const std::vector<int>& lowDays,
                             std::string_view highText, const std::vector<int>& highDays);

// Where the lines go.
struct ReportOutput {
  std::function<void(const std::string&)> line;     // a line of the run (stdout)
  std::function<void(const std::string&)> failure;  // a failure (stderr)
};

// Settings: the stored text of a key ("" when missing), and a write that
// gives the reason of its failure (nothing when it was written).
using SettingWriter = std::function<std::optional<std::string>(std::string_view key, const std::string& value)>;

struct ReportSetup {
  std::filesystem::path folder;                       // the history files
  std::optional<std::filesystem::path> output;        // --output FILE
  std::optional<std::filesystem::path> outputFolder;  // --output-folder DIR
  ReportMonth month;
  bool alarmsExit = false;
  std::filesystem::path fontsFolder;                  // the font metrics
  std::string separator = ".";                        // decimal separator of the means, the panel's
  PdfClock clock = localNow;                          // the PDF's creation date
};

class ReportRun {
 public:
  ReportRun(SettingReader get, SettingWriter save, ControllerDatabase& db, ReportOutput out);

  // Reports one controller; its exit status (ReportCommandLine.h).
  int report(std::int32_t number, const ReportSetup& setup);

  // Where the report of `number` goes.
  static std::filesystem::path Target(std::int32_t number, const ReportSetup& setup);

 private:
  void say(const std::string& text) const;
  void fail(const std::string& text) const;

  SettingReader get_;
  SettingWriter save_;
  ControllerDatabase& db_;
  ReportOutput out_;
};

}  // namespace tarn
