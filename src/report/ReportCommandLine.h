#pragma once
// The command line of tarn-report and its exit statuses. Qt-free.
//
//   tarn-report [OPTIONS] NUMBER...
//   tarn-report [OPTIONS] --all      ("all" as an argument says the same:
//                                    the instance of tarn-report@all.service)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Exit statuses (the man page's EXIT STATUS). When controllers end
// differently, the run ends with the highest of them.
inline constexpr int kReportOk = 0;        // written, every day of the month present
inline constexpr int kReportPartial = 1;   // written, some day missing or short
inline constexpr int kReportUsage = 2;     // a usage error, an unknown number, a setting that does not read
inline constexpr int kReportFolder = 4;    // the folder cannot be read or the report cannot be written
inline constexpr int kReportAlarms = 5;    // with --alarms-exit: written, some day past a threshold

// A month of the calendar.
struct ReportMonth {
  int year = 0;
  int month = 0;  // 1..12
};

// The month before `today`'s (January gives December of the year before).
ReportMonth MonthBefore(ReportMonth today);
// "YYYY-MM" (year 1..9999, month 01..12, two digits), or "current" for `today`.
std::optional<ReportMonth> ParseReportMonth(std::string_view text, ReportMonth today);

struct ReportCommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::vector<std::int32_t> numbers;        // the controllers, in the order given, each once
  bool all = false;                         // --all: every controller of the database
  ReportMonth month;                        // --month, else the month before today's
  std::optional<std::string> folder;        // --folder DIR: the history files
  std::optional<std::string> output;        // --output FILE
  std::optional<std::string> outputFolder;  // --output-folder DIR
  bool quiet = false;                       // --quiet
  bool alarmsExit = false;                  // --alarms-exit
  std::string text;                         // Help, Version: for stdout; Refuse: for stderr
  int exitCode = kReportOk;                 // Help, Version: 0; Refuse: 2
};

// `arguments` without the program's name; `today` the local date's month;
// `version` the version text.
ReportCommandLine ParseReportCommandLine(const std::vector<std::string>& arguments, ReportMonth today,
                                         std::string_view version);

// The text of --help.
std::string ReportUsage();

}  // namespace tarn
