// tarn-sim: one simulated Tarn Control board on a pseudo-terminal. Prints the
// device path on stdout, then answers the panel's requests until it is stopped
// (Ctrl-C, SIGTERM) or its hang-up time has come.

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Board.h"
#include "common/Version.h"
#include "Modem.h"
#include "PtyLoop.h"

using namespace tarn::sim;

namespace {

// Declared ahead because Fail prints the help, while Usage needs kOptionRows, which comes later.
std::string Usage();

[[noreturn]] void Fail(const std::string& message) {
  // Every wrong option ends the run with status 2, after the message and the whole help.
  std::fprintf(stderr, "tarn-sim: %s\n%s", message.c_str(), Usage().c_str());
  std::exit(2);
}

long Number(const char* option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  // Base 0 also takes hex and octal: "0xFC" gives 252, and a leading 0 means octal.
  const long v = std::strtol(text, &end, 0);
  // Overflow, an empty value, trailing characters and values outside [low, high] are all refused.
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
    Fail(std::string("--") + option + ": " + text + " is not a number from " + std::to_string(low) + " to " +
         std::to_string(high));
  return v;
}

// Seconds, with a fraction if wanted ("0.3"), as whole milliseconds.
long Milliseconds(const char* option, const char* text, long highSeconds) {
  char* end = nullptr;
  errno = 0;
  const double s = std::strtod(text, &end);
  // !(s >= 0) also refuses NaN, which fails every comparison.
  if (errno != 0 || end == text || *end != '\0' || !(s >= 0) || s > static_cast<double>(highSeconds))
    Fail(std::string("--") + option + ": " + text + " is not a number of seconds from 0 to " +
         std::to_string(highSeconds));
  // "0.3" gives lround(300.0) = 300 ms.
  return std::lround(s * 1000);
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<Date> ParseDate(const char* text) {
  Date d;
  char tail = 0;
  // A character after the day fills `tail` and makes the count 4, so trailing text is refused; the
  // widths cap each field's digits.
  if (std::sscanf(text, "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3) return std::nullopt;
  if (d.year < 2000 || d.year > 2255 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  // The round trip through a day count refuses days past the month's end: day 31 of a 30-day month
  // comes back as another month and day, and the comparison fails.
  const Date back = DateFromDays(DaysFromDate(d));
  if (back.day != d.day || back.month != d.month) return std::nullopt;
  return d;
}

// Globals so that RemoveLink can reach them from the signal handler.
std::string g_linkPath, g_linkTarget;

// Removes the link only while it still points at this run's device.
void RemoveLink() {
  if (g_linkPath.empty()) return;
  char target[512];
  // readlink does not end the text with a NUL, so the compare uses the length and memcmp.
  const ssize_t n = readlink(g_linkPath.c_str(), target, sizeof target - 1);
  // No allocation: the forced end calls it from a signal handler.
  if (n > 0 && static_cast<std::size_t>(n) == g_linkTarget.size() &&
      std::memcmp(target, g_linkTarget.data(), g_linkTarget.size()) == 0)
    unlink(g_linkPath.c_str());
}

void MakeLink(const std::string& path, const std::string& target) {
  struct stat st {};
  // An existing symbolic link is replaced; anything else at that path stops the start.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) throw std::runtime_error(path + " exists and is not a symbolic link");
    unlink(path.c_str());
  }
  if (symlink(target.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot make the link " + path + ": " + std::strerror(errno));
  // Recorded only after the link exists, so RemoveLink only touches a link this run made.
  g_linkPath = path;
  g_linkTarget = target;
}

// What the command line asks for.
struct Settings {
  BoardConfig board;
  ModemConfig modem;
  bool useModem = false;
  std::string link;
  long hangupMs = -1;
  bool verbose = false;
  enum class End { No, Help, Version } end = End::No;  // an option that ends the run at once
};

struct OptionRow {
  const char* heading;   // a line of the help shown before the option, or nullptr
  const char* name;      // without the leading "--"
  const char* argument;  // the argument's name in the help; nullptr: the option takes none
  const char* help;      // nullptr: a second name, left out of the help
  // Gets optarg, which is nullptr for options that take no value.
  void (*apply)(Settings& s, const char* value);
};

// Shared by --number and --address, so both names set the same field; the range is that of
// std::int16_t.
void SetNumber(Settings& s, const char* v) { s.board.number = static_cast<std::int16_t>(Number("number", v, -32768, 32767)); }

// The options in the order of the help.
const OptionRow kOptionRows[] = {
    {nullptr, "link", "PATH", "also make PATH a symbolic link to the device",
     [](Settings& s, const char* v) { s.link = v; }},
    {nullptr, "number", "N", "the board's number, which is also its address (default 11111)",
     SetNumber},
    {nullptr, "address", "N", nullptr,
     SetNumber},
    {nullptr, "strict-address", nullptr, "answer only frames to the board's number (and 9999)",
     [](Settings& s, const char*) { s.board.strictAddress = true; }},
    {nullptr, "generation", "1|2", "controller generation (default 2)",
     [](Settings& s, const char* v) { s.board.generation = static_cast<int>(Number("generation", v, 1, 2)); }},
    {nullptr, "family", "1|2|4|8", "installation family (default 1)",
     [](Settings& s, const char* v) {
       const long f = Number("family", v, 1, 8);
       // Number has already limited the value to 1..8; only the four powers of two pass.
       if (f != 1 && f != 2 && f != 4 && f != 8) Fail("--family: the family is 1, 2, 4 or 8");
       s.board.family = static_cast<std::uint8_t>(f);
     }},
    {nullptr, "probes", "MASK", "probe mask: bit 2 flow meter, bits 3..7 S1..S5 (default 0xFC)",
     [](Settings& s, const char* v) { s.board.probeMask = static_cast<std::uint8_t>(Number("probes", v, 0, 255)); }},
    {nullptr, "history-end", "DATE", "date YYYY-MM-DD of the newest history day (default today)",
     [](Settings& s, const char* v) {
       const auto d = ParseDate(v);
       if (!d) Fail(std::string("--history-end: ") + v + " is not a date YYYY-MM-DD");
       s.board.historyEnd = *d;
     }},
    {nullptr, "freeze", nullptr, "values keep their start values",
     [](Settings& s, const char*) { s.board.freeze = true; }},
    {nullptr, "verbose", nullptr, "log every character both ways on stderr",
     [](Settings& s, const char*) { s.verbose = true; }},
    {"faults:", "silent", nullptr, "never answer", [](Settings& s, const char*) { s.board.silent = true; }},
    {nullptr, "bad-lrc", "N", "every Nth reply has a wrong check byte",
     [](Settings& s, const char* v) { s.board.badLrcEvery = static_cast<int>(Number("bad-lrc", v, 1, 1000000)); }},
    {nullptr, "garbage", nullptr, "noise between frames", [](Settings& s, const char*) { s.board.garbage = true; }},
    {nullptr, "late", "MS", "send every reply MS milliseconds late",
     [](Settings& s, const char* v) { s.board.lateMs = static_cast<int>(Number("late", v, 0, 600000)); }},
    {nullptr, "wrong-function", "N", "every Nth reply has a wrong function byte",
     [](Settings& s, const char* v) {
       s.board.wrongFunctionEvery = static_cast<int>(Number("wrong-function", v, 1, 1000000));
     }},
    {nullptr, "fail-day", "DATE", "the history pages of day YYYY-MM-DD after its first go unanswered",
     [](Settings& s, const char* v) {
       const auto d = ParseDate(v);
       if (!d) Fail(std::string("--fail-day: ") + v + " is not a date YYYY-MM-DD");
       s.board.failDay = *d;
     }},
    {nullptr, "hangup", "S", "close the line after S seconds (a fraction too: 0.3)",
     [](Settings& s, const char* v) { s.hangupMs = Milliseconds("hangup", v, 86400); }},
    {"modem:", "modem", nullptr, "answer AT commands first; frames after CONNECT",
     [](Settings& s, const char*) { s.useModem = true; }},
    {nullptr, "modem-fail", "KIND", "error, silent, busy or flood (1 MiB without line ends)",
     [](Settings& s, const char* v) {
       const std::string kind = v;
       if (kind == "error") s.modem.failure = ModemFailure::Error;
       else if (kind == "silent") s.modem.failure = ModemFailure::Silent;
       else if (kind == "busy") s.modem.failure = ModemFailure::Busy;
       else if (kind == "flood") s.modem.failure = ModemFailure::Flood;
       else Fail("--modem-fail: the kind is error, silent, busy or flood");
       // --modem-fail and --dial-delay turn the modem on by themselves.
       s.useModem = true;
     }},
    {nullptr, "dial-delay", "MS", "the dial is answered after MS milliseconds (default 1000)",
     [](Settings& s, const char* v) {
       s.modem.dialDelayMs = static_cast<int>(Number("dial-delay", v, 0, 600000));
       s.useModem = true;
     }},
    {nullptr, "help", nullptr, "show this help and end",
     [](Settings& s, const char*) { s.end = Settings::End::Help; }},
    {nullptr, "version", nullptr, "show the version and end",
     [](Settings& s, const char*) { s.end = Settings::End::Version; }},
};
constexpr std::size_t kOptionCount = std::size(kOptionRows);

std::string Usage() {
  constexpr std::size_t kHelpColumn = 25;  // where an option's help starts
  std::string text = "usage: tarn-sim [options]\n";
  for (const OptionRow& row : kOptionRows) {
    if (row.heading) text.append(row.heading).append("\n");
    // A row without help, such as --address, is left out, but a heading it carries is still
    // printed.
    if (!row.help) continue;
    std::string option = std::string("  --") + row.name;
    if (row.argument) option.append(" ").append(row.argument);
    // Pads to the help column, or one space past a long option: "  --link PATH" (13 characters) is
    // padded to 25.
    option.resize(std::max(kHelpColumn, option.size() + 1), ' ');
    text.append(option).append(row.help).append("\n");
  }
  return text;
}

// The command line read into settings; a wrong option ends the run with the help.
Settings ReadCommandLine(int argc, char** argv) {
  Settings settings;
  // Set before the options are read, so --history-end overrides it.
  settings.board.historyEnd = Today();
  // getopt's table: an option's value is its row's index past kFirstValue, clear of getopt's own '?'.
  constexpr int kFirstValue = 256;
  // The extra zeroed entry ends getopt_long's table.
  std::array<option, kOptionCount + 1> options{};
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    // With a null flag pointer, getopt_long returns val, so each return maps back to its row.
    options[i] = option{kOptionRows[i].name, kOptionRows[i].argument ? required_argument : no_argument, nullptr,
                        kFirstValue + static_cast<int>(i)};
  }
  // getopt prints nothing itself; Fail reports every error, with the help.
  opterr = 0;
  int c;
  // The leading ':' makes getopt tell a missing value (':') from an unknown option ('?').
  while ((c = getopt_long(argc, argv, ":", options.data(), nullptr)) != -1) {
    if (c == ':') {
      // optopt holds the val of the option whose value is missing.
      const int missing = optopt - kFirstValue;
      if (missing >= 0 && static_cast<std::size_t>(missing) < kOptionCount) {
        const OptionRow& r = kOptionRows[missing];
        Fail(std::string("--") + r.name + ": the value " + r.argument + " is missing");
      }
      Fail(std::string("a value is missing after ") + argv[optind - 1]);
    }
    const int row = c - kFirstValue;
    // getopt's '?' for an unknown option is below kFirstValue, so it lands here.
    if (row < 0 || static_cast<std::size_t>(row) >= kOptionCount) Fail(std::string("unknown option ") + argv[optind - 1]);
    kOptionRows[row].apply(settings, optarg);
    // --help and --version end the reading at once, so options after them are not checked.
    if (settings.end != Settings::End::No) return settings;
  }
  // Positional arguments are refused.
  if (optind < argc) Fail(std::string("unexpected argument ") + argv[optind]);
  return settings;
}

// The forced end: the loop has not returned within 2 s of the signal; only
// what is safe in a signal handler is done (the link goes), and the run ends
// as a stopped one does.
void OnDeadline(int) {
  RemoveLink();
  // _exit skips atexit handlers and stdio flushing, which a signal handler must avoid; the status
  // is 0, as for a normal stop.
  _exit(0);
}

void OnSignal(int) {
  RequestStop();
  // Only the first signal arms the 2 s alarm; later ones just repeat the stop request.
  static volatile sig_atomic_t armed = 0;
  if (armed) return;
  armed = 1;
  struct sigaction sa {};
  sa.sa_handler = OnDeadline;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  alarm(2);
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = ReadCommandLine(argc, argv);
  if (settings.end == Settings::End::Help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (settings.end == Settings::End::Version) {
    std::printf("tarn-sim %s\n", tarn::VersionText());
    return 0;
  }
  const BoardConfig& board = settings.board;
  const ModemConfig& modem = settings.modem;
  const bool useModem = settings.useModem;
  const std::string& link = settings.link;
  const long hangupMs = settings.hangupMs;
  const bool verbose = settings.verbose;

  // The clock counts milliseconds from the start on the monotonic clock, so changes to the wall
  // clock do not move the hang-up.
  const auto origin = std::chrono::steady_clock::now();
  const Clock clock = [origin] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count();
  };

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // With SIGPIPE ignored, writing to a closed pipe returns an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  Pty pty;
  try {
    pty = OpenPty();
    // The link is made after the pseudo-terminal, because its target is the device's path.
    if (!link.empty()) MakeLink(link, pty.slavePath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarn-sim: %s\n", e.what());
    ClosePty(pty);
    return 1;
  }
  // The first line on stdout is the device path; the flush hands it on at once to a parent reading
  // the pipe.
  std::printf("%s\n", pty.slavePath.c_str());
  std::fflush(stdout);

  Board theBoard(board, clock);
  std::unique_ptr<Modem> theModem;
  if (useModem) theModem = std::make_unique<Modem>(theBoard, modem, clock);
  // With the modem, the loop talks to the modem, and the modem holds the board; without it,
  // straight to the board.
  Line& line = theModem ? static_cast<Line&>(*theModem) : theBoard;

  LoopOptions loop;
  loop.verbose = verbose;
  // The hang-up time is absolute on the same clock: --hangup 0.3 read at clock 5 gives 305.
  if (hangupMs >= 0) loop.hangupAtMs = clock() + hangupMs;
  const int result = RunLoop(pty, line, clock, loop);
  // A run ended by a signal before the hang-up time prints nothing here.
  if (hangupMs >= 0 && clock() >= loop.hangupAtMs) std::fprintf(stderr, "tarn-sim: hang-up\n");
  // The link goes before the pseudo-terminal closes.
  RemoveLink();
  ClosePty(pty);
  return result;
}
