// tarn-fetch as a timer starts it, against tarn-sim over a pseudo-terminal:
// the files it leaves, byte for byte against the panel's download of the same
// board, the lines it prints, its exit status, and what reached the board.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <functional>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Board.h"
#include "LinkRig.h"
#include "SimProcess.h"
#include "common/HistoryFile.h"
#include "fetch/FetchCommandLine.h"
#include "platform/ControllerDatabase.h"
#include "platform/RequestWaiter.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "records/HistoryDownload.h"
#include "support/Command.h"
#include "support/SerialLocks.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"
#include "support/WaitBounds.h"


namespace tarn {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kNumber = 1234;
constexpr const char* kFetch = TARN_BIN_DIR "/tarn-fetch";
constexpr const char* kSim = TARN_BIN_DIR "/tarn-sim";

std::string Slurp(const fs::path& p) {
  return ::tarn::testing::FileBytes(p);
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// n lines of an older file that no download writes.
std::string OlderLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "older " + std::to_string(i) + "\r\n";
  return s;
}

sim::Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return sim::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

sim::Date DaysBack(int n) { return sim::DateFromDays(sim::DaysFromDate(Today()) - n); }

std::string DateArg(const sim::Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

fs::path DayFile(const fs::path& folder, int back) {
  const sim::Date d = DaysBack(back);
  return HistoryFileName(folder, kNumber, d.year, d.month, d.day);
}

// The panel's own download of the newest `days` days of the same board (the
// board in this process, on a virtual clock): the bytes of each day file,
// by days back from today.
const std::map<int, std::string>& PanelFiles() {
  static const std::map<int, std::string> files = [] {
    constexpr int kDays = 3;
    std::map<int, std::string> out;
    testing::TempDir dir("tarn-fetch-panel");
    sim::LinkRig rig;
    sim::BoardConfig config;
    config.number = kNumber;
    config.freeze = true;
    config.historyEnd = Today();
    rig.startInProcess(config);
    rig.shared.ControllerAddress = kNumber;
    rig.shared.ControllerVersion = 2;
    if (!rig.connect()) return out;
    RequestWaiter waiter(rig.session.events());
    auto ask = [&](Request r) { return waiter.ask(rig.shared, r); };
    if (!ReadDayTable(rig.shared, ask)) return out;
    SortDayTable(rig.shared.DayTable);
    const int count = static_cast<int>(BuildDateLists(rig.shared.DayTable).items.size());
    HistoryDownload download(rig.shared, ask);
    if (download.run(count - kDays, count - 1, count, dir.path(), true, ClockTime{}) != HistoryDownload::End::Done)
      return out;
    for (int back = 0; back < kDays; ++back) out[back] = Slurp(DayFile(dir.path(), back));
    return out;
  }();
  return files;
}

struct Ran {
  int status = -1;
  std::string out, err;
};

// A site: its settings, its controller database with board 1234 on COM 1,
// the history folder, and tarn-sim playing the board.
class Site {
 public:
  Site() : logs(dir / "logs") {
    fs::create_directories(logs);
    settings = std::make_unique<SettingsStore>(dir / "settings.ini");
    settings->set("DirSaveLog", logs.string());
  }

  bool addRow(std::int32_t number, const std::string& com, bool modem = false) {
    ControllerDatabase db;
    if (!db.open(dir / "TarnControl.db")) return false;
    ControllerRow row;
    row.NTARN = number;
    row.COM = com;
    row.MODEM = modem;
    row.TELEFONO = modem ? "0123456" : "0";
    row.VERSIONE = 2;
    return db.add(row);
  }

  // tarn-sim with every character it receives logged (--verbose).
  bool startBoard(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--number", std::to_string(kNumber), "--freeze", "--history-end",
                                  DateArg(Today()), "--verbose"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    if (!board.start(kSim, args, &error, (dir / "board.log").string())) {
      ADD_FAILURE() << error;
      return false;
    }
    settings->set("PortDevice1", board.device());
    return true;
  }

  // Runs tarn-fetch with `args`, without a display, the idle ticks at once;
  // `during` is called every 10 ms with its process id until it ends.
  // `terminal`, when given, is the descriptor its stdout goes to instead of a file.
  Ran fetch(const std::vector<std::string>& args, const std::function<void(pid_t)>& during = {},
            int terminal = -1) {
    const fs::path out = dir / "fetch.out", err = dir / "fetch.err";
    const pid_t pid = testing::Spawn({kFetch,
                                      args,
                                      {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TARN_"},
                                      {"TARN_PROGRAM_DIR=" + dir.path().string(),
                                       "TARN_SETTINGS=" + (dir / "settings.ini").string(), "TARN_IDLE_TICKS_AT_ONCE=1"},
                                      out,
                                      err,
                                      terminal});
    Ran ran;
    if (pid < 0) {
      ADD_FAILURE() << "cannot start tarn-fetch";
      return ran;
    }
    ran.status = testing::WaitExit(pid, std::chrono::seconds(90), [&] {
      if (during) during(pid);
    });
    if (ran.status == -1) {
      ADD_FAILURE() << "tarn-fetch did not end within " << testing::Scaled(std::chrono::seconds(90)).count() / 1000
                    << " s";
    }
    if (terminal < 0) ran.out = Slurp(out);
    ran.err = Slurp(err);
    return ran;
  }

  // The letter codes of the request frames the board received, in order.
  std::string requestsReceived() const {
    std::istringstream log(Slurp(dir / "board.log"));
    std::string line, received;
    const std::string tag = "tarn-sim <- ";
    while (std::getline(log, line))
      if (line.rfind(tag, 0) == 0) received += line.substr(tag.size());
    std::string letters;
    for (auto at = received.find(';'); at != std::string::npos; at = received.find(';', at + 1)) {
      if (at + 7 > received.size()) break;
      letters += static_cast<char>(std::stoi(received.substr(at + 5, 2), nullptr, 16));
    }
    return letters;
  }

  // The board's heading is on tarn-fetch's standard output (flushed line by line).
  bool headingPrinted() const { return Slurp(dir / "fetch.out").find("Tarn Contro2 n.") != std::string::npos; }

  std::vector<fs::path> temporaries() const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(logs))
      if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path());
    return found;
  }

  testing::TempDir dir{"tarn-fetch"};
  fs::path logs;
  std::unique_ptr<SettingsStore> settings;
  sim::SimProcess board;
};

// What a day line of the run says, with {n} for the file of n days back.
std::vector<std::string> Expand(const std::vector<std::string>& lines, const fs::path& folder) {
  std::vector<std::string> out;
  for (std::string l : lines) {
    const auto open = l.find('{');
    if (open != std::string::npos) {
      const int back = l[open + 1] - '0';
      l.replace(open, 3, DayFile(folder, back).string());
    }
    out.push_back(l);
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct FetchCase {
  const char* name;
  std::vector<std::string> boardArgs;       // faults of the board
  std::vector<int> complete;                // days back whose file is the panel's already
  std::vector<std::pair<int, int>> older;   // days back with an older file of n lines
  int last = 3;                             // --last
  bool modem = false;                       // the row dials the board through a modem
  bool holdPort = false;                    // this test holds the port
  int signalMidDay = 0;                     // sent once the first day is being written (0: none)
  int status;
  std::vector<std::string> dayLines;        // the lines after the heading
  int pagesAsked;                           // history page requests that reached the board
  std::vector<int> panelFiles;              // days back whose file is the panel's at the end
  std::vector<int> olderKept;               // days back whose older file is unchanged
  const char* failure = "";                 // a part of stderr
};

const FetchCase kCases[] = {
    {"NewFolder", {}, {}, {}, 3, false, false, 0, 0,
     {"{2}  ok", "{1}  ok", "{0}  ok"}, 3 * 72, {2, 1, 0}, {}},
    // A complete day costs no request; today is fetched again whatever it holds.
    {"SomeDaysComplete", {}, {2, 1, 0}, {}, 3, false, false, 0, 0,
     {"{2}  existe d\u00E9j\u00E0", "{1}  existe d\u00E9j\u00E0", "{0}  ok"}, 72, {2, 1, 0}, {}},
    // Today's file and an older shorter one are fetched again and replaced.
    {"TodayShorter", {}, {1}, {{2, 500}, {0, 200}}, 3, false, false, 0, 0,
     {"{2}  ok", "{1}  existe d\u00E9j\u00E0", "{0}  ok"}, 2 * 72, {2, 1, 0}, {}},
    // The day cut short keeps its older file; the days after it are still fetched.
    {"AFailedPage", {"--fail-day", DateArg(DaysBack(1))}, {}, {{1, 300}}, 3, false, false, 0, 1,
     {"{2}  ok", "{1}  \u00E9chec communication  fichier existant conserv\u00E9 (300 lignes)", "{0}  ok"},
     72 + 1 + 3 + 72, {2, 0}, {1}, "Echec communication : "},
    {"ThePortHeldByAnotherProcess", {}, {}, {}, 3, false, true, 0, 3, {}, 0, {}, {},
     "est utilis\u00E9 par un autre programme"},
    // SIGTERM as `systemctl --user stop` sends it, SIGINT as Ctrl+C, SIGHUP as a closed terminal.
    {"SigtermMidDay", {}, {}, {{1, 700}}, 2, false, false, SIGTERM, 1,
     {"{1}  interrompu : fin du programme  fichier existant conserv\u00E9 (700 lignes)"}, -1, {}, {1}},
    {"SigintMidDay", {}, {}, {{1, 700}}, 2, false, false, SIGINT, 1,
     {"{1}  interrompu : fin du programme  fichier existant conserv\u00E9 (700 lignes)"}, -1, {}, {1}},
    {"SighupMidDay", {}, {}, {{1, 700}}, 2, false, false, SIGHUP, 1,
     {"{1}  interrompu : fin du programme  fichier existant conserv\u00E9 (700 lignes)"}, -1, {}, {1}},
    {"TheModemPath", {"--modem", "--dial-delay", "0"}, {}, {}, 1, true, false, 0, 0, {"{0}  ok"}, 72, {0}, {}},
};

void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchEndToEnd : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchEndToEnd, LeavesThePanelsFiles) {
  const FetchCase& c = GetParam();
  const std::map<int, std::string>& panel = PanelFiles();
  ASSERT_EQ(panel.size(), 3u) << "the panel's download of the board failed";
  Site site;
  ASSERT_TRUE(site.addRow(kNumber, "COM 1", c.modem));
  ASSERT_TRUE(site.startBoard(c.boardArgs));
  for (int back : c.complete) Write(DayFile(site.logs, back), panel.at(back));
  for (const auto& [back, lines] : c.older) Write(DayFile(site.logs, back), OlderLines(lines));

  SerialPort holder;
  if (c.holdPort) {
    ASSERT_TRUE(holder.open(QString::fromStdString(site.board.device()))) << "cannot hold the port";
  }
  bool signalled = false;
  const Ran ran = site.fetch({"--last", std::to_string(c.last), std::to_string(kNumber)}, [&](pid_t pid) {
    // A day is being written once the board's heading is out and a temporary
    // stands in the folder: the folder's own trial file, made before the port
    // opens, is a temporary too.
    if (c.signalMidDay == 0 || signalled || site.temporaries().empty() || !site.headingPrinted()) return;
    signalled = true;
    ::kill(pid, c.signalMidDay);
  });
  holder.close();
  const bool lockStayed = !testing::LocksOf(site.board.device()).empty();
  site.board.stop();

  EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
  EXPECT_NE(ran.err.find(c.failure), std::string::npos) << ran.err;
  std::vector<std::string> lines = Lines(ran.out);
  if (!c.dayLines.empty()) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("Tarn Contro2 n.1234  ", 0), 0u) << lines.front();
    lines.erase(lines.begin());
  }
  EXPECT_EQ(lines, Expand(c.dayLines, site.logs));
  const std::string asked = site.requestsReceived();
  if (c.holdPort) {
    EXPECT_EQ(asked, "") << "nothing may reach a port held by another program";
  }
  if (c.pagesAsked >= 0) {
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 'L'), c.pagesAsked) << asked;
  }
  if (c.signalMidDay != 0) {
    EXPECT_TRUE(signalled);
    EXPECT_LT(std::count(asked.begin(), asked.end(), 'L'), 72);
  }
  for (int back : c.panelFiles) {
    EXPECT_EQ(Slurp(DayFile(site.logs, back)), panel.at(back)) << back << " days back";
  }
  for (int back : c.olderKept) {
    const auto it = std::find_if(c.older.begin(), c.older.end(), [&](const auto& o) { return o.first == back; });
    ASSERT_NE(it, c.older.end());
    EXPECT_EQ(Slurp(DayFile(site.logs, back)), OlderLines(it->second)) << back << " days back";
  }
  EXPECT_TRUE(site.temporaries().empty());
  EXPECT_FALSE(lockStayed) << "the port's lock stayed";
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchEndToEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every exit status that ends a run before a day is asked for, and its text.
struct StatusCase {
  const char* name;
  std::function<std::vector<std::string>(Site&)> prepare;  // the arguments
  int status;
  const char* failure;
};

const StatusCase kStatuses[] = {
    {"UnknownOption", [](Site&) { return std::vector<std::string>{"--bogus", "1234"}; }, 2, "unknown option"},
    {"NoNumber", [](Site&) { return std::vector<std::string>{}; }, 2, "no controller number"},
    {"SettingsCannotBeRead",
     [](Site& s) {
       fs::remove(s.dir / "settings.ini");
       fs::create_directory(s.dir / "settings.ini");
       return std::vector<std::string>{"1234"};
     },
     2, "Lecture impossible : "},
    {"SettingsAreAFifo",  // refused at once, never waited on
     [](Site& s) {
       fs::remove(s.dir / "settings.ini");
       ::mkfifo((s.dir / "settings.ini").c_str(), 0600);
       return std::vector<std::string>{"1234"};
     },
     2, "(ce n'est pas un fichier ordinaire)"},
    {"NoSuchNumber", [](Site&) { return std::vector<std::string>{"4321"}; }, 3,
     "Numero de Tarn Control non existant : 4321"},
    {"DamagedDatabase",
     [](Site& s) {
       Write(s.dir / "TarnControl.db", std::string(4096, 'x'));
       return std::vector<std::string>{"1234"};
     },
     3, "Error Number:"},
    {"PortMissing",
     [](Site& s) {
       s.settings->set("PortDevice1", (s.dir / "no-such-port").string());
       return std::vector<std::string>{"1234"};
     },
     3, "n'existe pas"},
    // The board never answers: no handshake, the controller could not be reached.
    {"NoHandshake",
     [](Site& s) {
       s.startBoard({"--silent"});
       return std::vector<std::string>{"1234"};
     },
     3, "Echec Connexion\n"},
    {"ModemFailure",
     [](Site& s) {
       s.addRow(2345, "COM 1", true);
       s.startBoard({"--modem-fail", "error"});
       return std::vector<std::string>{"2345"};
     },
     3, "Echec Connexion modem"},
    {"FolderIsAFile",
     [](Site& s) {
       Write(s.dir / "afile", "x");
       return std::vector<std::string>{"--folder", (s.dir / "afile").string(), "1234"};
     },
     4, "Impossible de cr\u00E9er le fichier "},
    {"FolderMissing",
     [](Site& s) { return std::vector<std::string>{"--folder", (s.dir / "missing").string(), "1234"}; }, 4,
     "Impossible de cr\u00E9er le fichier "},
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class FetchExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(FetchExitStatus, EndsWithItsStatusAndItsReason) {
  const StatusCase& c = GetParam();
  Site site;
  ASSERT_TRUE(site.addRow(kNumber, "COM 1"));
  site.settings->set("PortDevice1", (site.dir / "unused-port").string());
  const std::vector<std::string> args = c.prepare(site);
  const Ran ran = site.fetch(args);
  EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
  EXPECT_NE(ran.err.find(c.failure), std::string::npos) << ran.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(site.logs), fs::directory_iterator()), 0) << "a file was written";
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchExitStatus, ::testing::ValuesIn(kStatuses),
                         [](const auto& info) { return std::string(info.param.name); });

// --help and --version answer without a settings file, a database or a display.
TEST(FetchProgram, AnswersHelpAndVersion) {
  Site site;
  Ran help = site.fetch({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, FetchUsage());
  Ran version = site.fetch({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tarn-fetch " TARN_VERSION_TEXT "\n");
  EXPECT_FALSE(fs::exists(site.dir / "TarnControl.db"));
}

// --all: every controller of the database, one after the other; one that
// cannot be reached does not keep the others from being fetched, and the run
// ends with the worse status.
TEST(FetchProgram, AllFetchesEveryControllerAndEndsWithTheWorseStatus) {
  Site site;
  ASSERT_TRUE(site.addRow(kNumber, "COM 1"));
  ASSERT_TRUE(site.addRow(1000, "COM 2"));  // its port is missing
  ASSERT_TRUE(site.startBoard());
  site.settings->set("PortDevice2", (site.dir / "no-such-port").string());
  const Ran ran = site.fetch({"--last", "1", "all"});
  EXPECT_EQ(ran.status, 3) << ran.out << ran.err;
  EXPECT_NE(ran.err.find("n'existe pas"), std::string::npos) << ran.err;
  const std::vector<std::string> lines = Lines(ran.out);
  ASSERT_EQ(lines.size(), 2u) << ran.out;
  EXPECT_EQ(lines[1], DayFile(site.logs, 0).string() + "  ok");
  EXPECT_EQ(Slurp(DayFile(site.logs, 0)), PanelFiles().at(0));
}

// On a terminal the run shows a progress bar of the day's pages, and takes it
// away before each line.
TEST(FetchProgram, ShowsAProgressBarOnATerminal) {
  Site site;
  ASSERT_TRUE(site.addRow(kNumber, "COM 1"));
  ASSERT_TRUE(site.startBoard());
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string shown;
  auto drain = [&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<std::size_t>(n));
  };
  const Ran ran = site.fetch({"--last", "1", "1234"}, [&](pid_t) { drain(); }, slave);
  drain();
  ::close(slave);
  ::close(master);
  EXPECT_EQ(ran.status, 0) << ran.err;
  for (const char* part : {"\rjour 1/1 [--------------------]   0 %", "\rjour 1/1 [#########-----------]  49 %",
                           "jour 1/1 [####################] 100 %", "\r\033[K" /* the bar taken away */})
    EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
  EXPECT_NE(shown.find(DayFile(site.logs, 0).string() + "  ok"), std::string::npos) << shown;
}

}  // namespace
}  // namespace tarn
