/*
 * Parses tarn-report's arguments into a ReportCommandLine that says whether to run, print help or
 * the version, or refuse with usage status. Options are walked in order through
 * ControllerArguments. Help and version end the walk at once, and any unknown or malformed option
 * ends it with a refusal. After the walk, the controller numbers and --all come from the same
 * walker, and the output options are checked against each other.
 */
#include "report/ReportCommandLine.h"

#include <algorithm>

#include "common/ControllerArguments.h"

namespace tarn {
namespace {

// Rejects the empty text, so a month text ending in a dash fails here before any number is read.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ReportCommandLine Refuse(const std::string& why) {
  ReportCommandLine line;
  line.action = ReportCommandLine::Action::Refuse;
  line.exitCode = kReportUsage;
  // Every refusal carries exit status 2 and a message for stderr ending with a hint to --help.
  line.text = "tarn-report: " + why + "\nTry 'tarn-report --help'.\n";
  return line;
}

}  // namespace

ReportMonth MonthBefore(ReportMonth today) {
  // Any month up to 1 gives month 12 of the year before.
  if (today.month <= 1) return {today.year - 1, 12};
  return {today.year, today.month - 1};
}

std::optional<ReportMonth> ParseReportMonth(std::string_view text, ReportMonth today) {
  if (text == "current") return today;
  // The first dash splits year and month, so a second dash lands in the month part and fails its
  // two-character check.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view year = text.substr(0, dash);
  const std::string_view month = text.substr(dash + 1);
  if (year.size() != 4 || month.size() != 2 || !AllDigits(year) || !AllDigits(month)) return std::nullopt;
  // The digit checks above let '0000' and '00' through; these ranges refuse year 0 and month 0,
  // and months 13 to 99.
  const auto y = WholeNumberIn(year, 1, 9999);
  const auto m = WholeNumberIn(month, 1, 12);
  if (!y || !m) return std::nullopt;
  return ReportMonth{static_cast<int>(*y), static_cast<int>(*m)};
}

std::string ReportUsage() {
  return "Usage: tarn-report [OPTIONS] NUMBER...\n"
         "       tarn-report [OPTIONS] --all  (or: all)\n"
         "Writes the monthly statistics report of Tarn Control boards without a window:\n"
         "for each controller NUMBER of the controller database, the page the panel's\n"
         "\"CREATION\" writes for the same month from the daily history files.\n"
         "\n"
         "  --all                every controller of the controller database\n"
         "  --month YYYY-MM      the month to report (default: last month);\n"
         "                       --month current: this month\n"
         "  --folder DIR         the history files (default: the panel's history folder)\n"
         "  --output FILE        the report's file (one controller only)\n"
         "  --output-folder DIR  the folder of the reports (default: the history folder)\n"
         "  -q, --quiet          print nothing but failures\n"
         "  --alarms-exit        end with status 5 when a day is past a threshold\n"
         "  -h, --help           show this help and end\n"
         "  -V, --version        show the version and end\n"
         "\n"
         "Exit status: 0 written with every day present, 1 written with some day missing\n"
         "or short, 2 a usage error, 4 the folder cannot be read or the report cannot be\n"
         "written, 5 (with --alarms-exit) written with some day past a threshold.\n";
}

ReportCommandLine ParseReportCommandLine(const std::vector<std::string>& arguments, ReportMonth today,
                                         std::string_view version) {
  ReportCommandLine line;
  // The default month is set before the walk, so it holds unless --month is given; a later --month
  // replaces an earlier one.
  line.month = MonthBefore(today);
  ControllerArguments walk(arguments);
  while (walk.nextOption()) {
    const std::string& name = walk.name();
    const std::string& arg = walk.option();
    // Help and version win only if met before any refused option; a value attached to them, or to
    // --quiet and --alarms-exit, sends them to the unknown-option branch.
    if ((name == "--help" || name == "-h") && !walk.hasInlineValue()) {
      line.action = ReportCommandLine::Action::Help;
      line.text = ReportUsage();
      return line;
    }
    if ((name == "--version" || name == "-V") && !walk.hasInlineValue()) {
      line.action = ReportCommandLine::Action::Version;
      line.text = "tarn-report " + std::string(version) + "\n";
      return line;
    }
    if ((name == "--quiet" || name == "-q") && !walk.hasInlineValue()) {
      line.quiet = true;
    } else if (name == "--alarms-exit" && !walk.hasInlineValue()) {
      line.alarmsExit = true;
    } else if (name == "--month") {
      const auto v = walk.takeValue();
      if (!v) return Refuse("option '--month' needs a month (YYYY-MM or current).");
      const auto month = ParseReportMonth(*v, today);
      if (!month) return Refuse("--month: '" + *v + "' is not a month (YYYY-MM or current).");
      line.month = *month;
    } else if (name == "--folder" || name == "--output" || name == "--output-folder") {
      const auto v = walk.takeValue();
      // An empty value is refused here; for --month an empty text fails ParseReportMonth instead.
      if (!v || v->empty())
        return Refuse("option '" + name + "' needs " + (name == "--output" ? "a file." : "a folder."));
      (name == "--folder" ? line.folder : name == "--output" ? line.output : line.outputFolder) = *v;
    } else {
      return Refuse("unknown option '" + arg + "'.");
    }
  }
  // The walker's own problem is checked only after the options, so an option error is reported
  // first.
  if (const std::string problem = walk.problem(); !problem.empty()) return Refuse(problem);
  line.all = walk.all();
  line.numbers = walk.numbers();
  if (line.output && line.outputFolder) return Refuse("--output and --output-folder exclude each other.");
  // One file cannot hold the reports of several controllers.
  if (line.output && (line.all || line.numbers.size() > 1))
    return Refuse("--output names one file: give one controller number (or --output-folder).");
  return line;
}

}  // namespace tarn
