#include "fetch/FetchCommandLine.h"

#include <algorithm>
#include <charconv>

namespace tarn {
namespace {

// Controller numbers the registry accepts.
constexpr std::int32_t kLowestNumber = 1000;
constexpr std::int32_t kHighestNumber = 32767;

std::optional<long> WholeNumber(std::string_view text, long low, long high) {
  long v = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || at != end || text.empty() || v < low || v > high) return std::nullopt;
  return v;
}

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
  bool optionsEnd = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      if (arg == "all") {  // the instance of tarn-fetch@all.service
        line.all = true;
        continue;
      }
      const auto n = WholeNumber(arg, kLowestNumber, kHighestNumber);
      if (!n) return Refuse("'" + arg + "' is not a controller number (1000 to 32767).");
      const auto number = static_cast<std::int32_t>(*n);
      if (std::find(line.numbers.begin(), line.numbers.end(), number) == line.numbers.end())
        line.numbers.push_back(number);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    // "--name=value" or "--name value".
    std::string name = arg;
    std::optional<std::string> value;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    auto noValue = [&]() { return !value.has_value(); };
    if ((name == "--help" || name == "-h") && noValue()) {
      line.action = FetchCommandLine::Action::Help;
      line.text = FetchUsage();
      return line;
    }
    if ((name == "--version" || name == "-V") && noValue()) {
      line.action = FetchCommandLine::Action::Version;
      line.text = "tarn-fetch " + std::string(version) + "\n";
      return line;
    }
    if (name == "--all" && noValue()) {
      line.all = true;
    } else if (name == "--events" && noValue()) {
      line.events = true;
    } else if ((name == "--quiet" || name == "-q") && noValue()) {
      line.quiet = true;
    } else if (name == "--last") {
      const auto v = takeValue();
      if (!v) return Refuse("option '--last' needs a number of days.");
      const auto n = WholeNumber(*v, 1, kMaxLastDays);
      if (!n) return Refuse("--last: '" + *v + "' is not a number of days from 1 to 40.");
      line.lastDays = static_cast<int>(*n);
    } else if (name == "--folder") {
      const auto v = takeValue();
      if (!v || v->empty()) return Refuse("option '--folder' needs a folder.");
      line.folder = *v;
    } else {
      return Refuse("unknown option '" + arg + "'.");
    }
  }
  if (line.all && !line.numbers.empty()) return Refuse("--all and controller numbers exclude each other.");
  if (!line.all && line.numbers.empty()) return Refuse("no controller number given (or --all).");
  return line;
}

}  // namespace tarn
