// tarn-sim: one simulated Tarn Control board on a pseudo-terminal. Prints the
// device path on stdout, then answers the panel's requests until it is stopped
// (Ctrl-C, SIGTERM) or its hang-up time has come.

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Board.h"
#include "Modem.h"
#include "PtyLoop.h"

using namespace tarn::sim;

namespace {

const char kUsage[] =
    "usage: tarn-sim [options]\n"
    "  --link PATH            also make PATH a symbolic link to the device\n"
    "  --number N             the board's number, which is also its address (default 11111)\n"
    "  --strict-address       answer only frames to the board's number (and 9999)\n"
    "  --generation 1|2       controller generation (default 2)\n"
    "  --family 1|2|4|8       installation family (default 1)\n"
    "  --probes MASK          probe mask: bit 2 flow meter, bits 3..7 S1..S5 (default 0xFC)\n"
    "  --history-end DATE     date YYYY-MM-DD of the newest history day (default today)\n"
    "  --freeze               values keep their start values\n"
    "  --verbose              log every character both ways on stderr\n"
    "faults:\n"
    "  --silent               never answer\n"
    "  --bad-lrc N            every Nth reply has a wrong check byte\n"
    "  --garbage              noise between frames\n"
    "  --late MS              send every reply MS milliseconds late\n"
    "  --wrong-function N     every Nth reply has a wrong function byte\n"
    "  --hangup S             close the line after S seconds (a fraction too: 0.3)\n"
    "modem:\n"
    "  --modem                answer AT commands first; frames after CONNECT\n"
    "  --modem-fail KIND      error, silent or busy\n"
    "  --dial-delay MS        the dial is answered after MS milliseconds (default 1000)\n"
    "  --help                 show this help and end\n"
    "  --version              show the version and end\n";

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tarn-sim: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

long Number(const char* option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 0);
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
  if (errno != 0 || end == text || *end != '\0' || !(s >= 0) || s > static_cast<double>(highSeconds))
    Fail(std::string("--") + option + ": " + text + " is not a number of seconds from 0 to " +
         std::to_string(highSeconds));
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
  if (std::sscanf(text, "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3) return std::nullopt;
  if (d.year < 2000 || d.year > 2255 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  const Date back = DateFromDays(DaysFromDate(d));
  if (back.day != d.day || back.month != d.month) return std::nullopt;
  return d;
}

std::string g_linkPath, g_linkTarget;

// Removes the link only while it still points at this run's device.
void RemoveLink() {
  if (g_linkPath.empty()) return;
  char target[512];
  const ssize_t n = readlink(g_linkPath.c_str(), target, sizeof target - 1);
  if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == g_linkTarget) unlink(g_linkPath.c_str());
}

void MakeLink(const std::string& path, const std::string& target) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) throw std::runtime_error(path + " exists and is not a symbolic link");
    unlink(path.c_str());
  }
  if (symlink(target.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot make the link " + path + ": " + std::strerror(errno));
  g_linkPath = path;
  g_linkTarget = target;
}

void OnSignal(int) { RequestStop(); }

}  // namespace

int main(int argc, char** argv) {
  BoardConfig board;
  board.historyEnd = Today();
  ModemConfig modem;
  bool useModem = false;
  std::string link;
  long hangupMs = -1;
  bool verbose = false;

  enum {
    kLink = 1, kNumber, kStrict, kGeneration, kFamily, kProbes, kHistoryEnd, kFreeze, kVerbose, kSilent,
    kBadLrc, kGarbage, kLate, kWrongFunction, kHangup, kModem, kModemFail, kDialDelay, kHelp, kVersion
  };
  static const option kOptions[] = {
      {"link", required_argument, nullptr, kLink},
      {"number", required_argument, nullptr, kNumber},
      {"address", required_argument, nullptr, kNumber},
      {"strict-address", no_argument, nullptr, kStrict},
      {"generation", required_argument, nullptr, kGeneration},
      {"family", required_argument, nullptr, kFamily},
      {"probes", required_argument, nullptr, kProbes},
      {"history-end", required_argument, nullptr, kHistoryEnd},
      {"freeze", no_argument, nullptr, kFreeze},
      {"verbose", no_argument, nullptr, kVerbose},
      {"silent", no_argument, nullptr, kSilent},
      {"bad-lrc", required_argument, nullptr, kBadLrc},
      {"garbage", no_argument, nullptr, kGarbage},
      {"late", required_argument, nullptr, kLate},
      {"wrong-function", required_argument, nullptr, kWrongFunction},
      {"hangup", required_argument, nullptr, kHangup},
      {"modem", no_argument, nullptr, kModem},
      {"modem-fail", required_argument, nullptr, kModemFail},
      {"dial-delay", required_argument, nullptr, kDialDelay},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
    switch (c) {
      case kLink: link = optarg; break;
      case kNumber: board.number = static_cast<std::int16_t>(Number("number", optarg, -32768, 32767)); break;
      case kStrict: board.strictAddress = true; break;
      case kGeneration: board.generation = static_cast<int>(Number("generation", optarg, 1, 2)); break;
      case kFamily: {
        const long f = Number("family", optarg, 1, 8);
        if (f != 1 && f != 2 && f != 4 && f != 8) Fail("--family: the family is 1, 2, 4 or 8");
        board.family = static_cast<std::uint8_t>(f);
        break;
      }
      case kProbes: board.probeMask = static_cast<std::uint8_t>(Number("probes", optarg, 0, 255)); break;
      case kHistoryEnd: {
        auto d = ParseDate(optarg);
        if (!d) Fail(std::string("--history-end: ") + optarg + " is not a date YYYY-MM-DD");
        board.historyEnd = *d;
        break;
      }
      case kFreeze: board.freeze = true; break;
      case kVerbose: verbose = true; break;
      case kSilent: board.silent = true; break;
      case kBadLrc: board.badLrcEvery = static_cast<int>(Number("bad-lrc", optarg, 1, 1000000)); break;
      case kGarbage: board.garbage = true; break;
      case kLate: board.lateMs = static_cast<int>(Number("late", optarg, 0, 600000)); break;
      case kWrongFunction:
        board.wrongFunctionEvery = static_cast<int>(Number("wrong-function", optarg, 1, 1000000));
        break;
      case kHangup: hangupMs = Milliseconds("hangup", optarg, 86400); break;
      case kModem: useModem = true; break;
      case kModemFail: {
        const std::string kind = optarg;
        if (kind == "error") modem.failure = ModemFailure::Error;
        else if (kind == "silent") modem.failure = ModemFailure::Silent;
        else if (kind == "busy") modem.failure = ModemFailure::Busy;
        else Fail("--modem-fail: the kind is error, silent or busy");
        useModem = true;
        break;
      }
      case kDialDelay:
        modem.dialDelayMs = static_cast<int>(Number("dial-delay", optarg, 0, 600000));
        useModem = true;
        break;
      case kHelp: std::fputs(kUsage, stdout); return 0;
      case kVersion: std::puts("tarn-sim " TARN_VERSION_TEXT); return 0;
      default: Fail(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  if (optind < argc) Fail(std::string("unexpected argument ") + argv[optind]);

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
  std::signal(SIGPIPE, SIG_IGN);

  Pty pty;
  try {
    pty = OpenPty();
    if (!link.empty()) MakeLink(link, pty.slavePath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarn-sim: %s\n", e.what());
    ClosePty(pty);
    return 1;
  }
  std::printf("%s\n", pty.slavePath.c_str());
  std::fflush(stdout);

  Board theBoard(board, clock);
  std::unique_ptr<Modem> theModem;
  if (useModem) theModem = std::make_unique<Modem>(theBoard, modem, clock);
  Line& line = theModem ? static_cast<Line&>(*theModem) : theBoard;

  LoopOptions loop;
  loop.verbose = verbose;
  if (hangupMs >= 0) loop.hangupAtMs = clock() + hangupMs;
  const int result = RunLoop(pty, line, clock, loop);
  if (hangupMs >= 0 && clock() >= loop.hangupAtMs) std::fprintf(stderr, "tarn-sim: hang-up\n");
  RemoveLink();
  ClosePty(pty);
  return result;
}
