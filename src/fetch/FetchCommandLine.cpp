/*
 * Turns tarn-fetch's arguments into a FetchCommandLine. ControllerArguments walks the options in
 * order and each known option sets its field; the controller numbers or "all" left over are read
 * from the walker only at the end. Help and version stop the walk at once with their text, while
 * an unknown option, a missing or bad value, or a complaint of the walker stops it with a Refuse
 * line that carries exit status 2 and a hint to --help.
 */
#include "fetch/FetchCommandLine.h"

#include <algorithm>

#include "common/ControllerArguments.h"

namespace tarn {
namespace {

// The text goes to stderr, prefixed with the program's name, and the exit code is the usage
// status, 2.
FetchCommandLine Refuse(const std::string& why) {
  FetchCommandLine line;
  line.action = FetchCommandLine::Action::Refuse;
  line.exitCode = kFetchUsage;
  line.text = "tarn-fetch: " + why + "\nTry 'tarn-fetch --help'.\n";
  return line;
}

}  // namespace

std::string FetchUsage() {
  return "Usage: tarn-fetch [OPTIONS] NUMBER...\n"
         "       tarn-fetch [OPTIONS] --all  (or: all)\n"
         "Downloads the daily history of Tarn Control boards without a window: for each\n"
         "controller NUMBER of the controller database, every day of the board's table\n"
         "that the folder does not hold complete.\n"
         "\n"
         "  --all          every controller of the controller database\n"
         "  --last N       only the newest N days of the board's table (1 to 40)\n"
         "  --events       also the events, into NNNN_yyyymmdd.evn\n"
         "  --folder DIR   the folder of the files (default: the panel's history folder)\n"
         "  -q, --quiet    print nothing but failures\n"
         "  -h, --help     show this help and end\n"
         "  -V, --version  show the version and end\n"
         "\n"
         "Exit status: 0 everything fetched or already complete, 1 some day or the\n"
         "events failed, 2 a usage error, 3 a controller could not be reached, 4 the\n"
         "folder cannot be written.\n";
}

FetchCommandLine ParseFetchCommandLine(const std::vector<std::string>& arguments, std::string_view version) {
  FetchCommandLine line;
  ControllerArguments walk(arguments);
  while (walk.nextOption()) {
    const std::string& name = walk.name();
    const std::string& arg = walk.option();
    // With an inline value, --help, --version, --events and --quiet skip their branches and end up
    // refused as unknown options. Help and version return at once, so arguments after them are
    // never checked, but a bad option before them is refused first.
    if ((name == "--help" || name == "-h") && !walk.hasInlineValue()) {
      line.action = FetchCommandLine::Action::Help;
      line.text = FetchUsage();
      return line;
    }
    if ((name == "--version" || name == "-V") && !walk.hasInlineValue()) {
      line.action = FetchCommandLine::Action::Version;
      line.text = "tarn-fetch " + std::string(version) + "\n";
      return line;
    }
    if (name == "--events" && !walk.hasInlineValue()) {
      line.events = true;
    } else if ((name == "--quiet" || name == "-q") && !walk.hasInlineValue()) {
      line.quiet = true;
    } else if (name == "--last") {
      const auto v = walk.takeValue();
      if (!v) return Refuse("option '--last' needs a number of days.");
      // Only whole numbers from 1 to kMaxLastDays pass: "0", "41" or "3x" are refused. The message
      // spells out 1 to 40, the value of kMaxLastDays.
      const auto n = WholeNumberIn(*v, 1, kMaxLastDays);
      if (!n) return Refuse("--last: '" + *v + "' is not a number of days from 1 to 40.");
      line.lastDays = static_cast<int>(*n);
    } else if (name == "--folder") {
      const auto v = walk.takeValue();
      // An empty folder is refused like a missing one, so `folder` is either unset or non-empty.
      if (!v || v->empty()) return Refuse("option '--folder' needs a folder.");
      line.folder = *v;
    } else {
      return Refuse("unknown option '" + arg + "'.");
    }
  }
  // The walker's own complaint is looked at only after every option has gone through, so a bad
  // option is reported before it.
  if (const std::string problem = walk.problem(); !problem.empty()) return Refuse(problem);
  line.all = walk.all();
  line.numbers = walk.numbers();
  return line;
}

}  // namespace tarn
