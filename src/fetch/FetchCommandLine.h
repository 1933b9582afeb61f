#pragma once
// The command line of tarn-fetch and its exit statuses. Qt-free.
//
//   tarn-fetch [OPTIONS] NUMBER...
//   tarn-fetch [OPTIONS] --all      ("all" as an argument says the same:
//                                   the instance of tarn-fetch@all.service)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Exit statuses (the man page's EXIT STATUS). When controllers end
// differently, the run ends with the highest of them.
inline constexpr int kFetchOk = 0;           // everything fetched or already complete
inline constexpr int kFetchPartial = 1;      // some day or the events failed; the others were fetched
inline constexpr int kFetchUsage = 2;        // a usage error
inline constexpr int kFetchUnreachable = 3;  // a controller could not be reached
inline constexpr int kFetchFolder = 4;       // the folder cannot be written

// The days of the board's table a run may ask for at most (--last).
inline constexpr int kMaxLastDays = 40;

struct FetchCommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::vector<std::int32_t> numbers;  // the controllers, in the order given, each once
  bool all = false;                   // --all: every controller of the database
  int lastDays = kMaxLastDays;        // --last N
  bool events = false;                // --events
  std::optional<std::string> folder;  // --folder DIR
  bool quiet = false;                 // --quiet
  std::string text;                   // Help, Version: for stdout; Refuse: for stderr
  int exitCode = kFetchOk;            // Help, Version: 0; Refuse: 2
};

// `arguments` without the program's name. `version` is the version text.
FetchCommandLine ParseFetchCommandLine(const std::vector<std::string>& arguments, std::string_view version);

// The text of --help.
std::string FetchUsage();

// The highest of two exit statuses.
inline int WorseStatus(int a, int b) { return a > b ? a : b; }

}  // namespace tarn
