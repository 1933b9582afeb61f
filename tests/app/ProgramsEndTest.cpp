// The programs as the system ends them and as they meet the port's lock:
// tarn-fetch, the panel and tarn-report, each blocked where the field blocks them (a FIFO
// in the lock's place, a controller database of thousands of nested views),
// end after SIGTERM with their status, leaving no lock and no temporary; and
// the lock forms other programs write hold for tarn-fetch as for the panel's
// port (tests/platform/PortLockTest.cpp), since both open through one lock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SimProcess.h"
#include "platform/ControllerDatabase.h"
#include "platform/PortLock.h"
#include "platform/SettingsStore.h"
#include "support/Command.h"
#include "support/Ci.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"
#include "support/WaitBounds.h"


namespace tarn {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  return ::tarn::testing::FileBytes(p);
}

std::string TenDigits(pid_t pid) {
  char line[16];
  std::snprintf(line, sizeof line, "%10d\n", static_cast<int>(pid));
  return line;
}

// A site of its own: settings, controller database with board 1234 on COM 1,
// a history folder, a lock folder, and the simulated board.
struct Site {
  Site() {
    logs = dir / "logs";
    locks = dir / "locks";
    fs::create_directories(logs);
    fs::create_directories(locks);
    settings = std::make_unique<SettingsStore>(dir / "settings.ini");
    settings->set("DirSaveLog", logs.string());
    settings->set("LastMatricola", "1234");
    ControllerDatabase db;
    EXPECT_TRUE(db.open(dir / "TarnControl.db"));
    ControllerRow row;
    row.NTARN = 1234;
    row.COM = "COM 1";
    row.MODEM = false;
    row.TELEFONO = "0";
    row.VERSIONE = 2;
    EXPECT_TRUE(db.add(row));
  }

  bool startBoard() {
    std::string error;
    if (!board.start(TARN_BIN_DIR "/tarn-sim", {"--number", "1234", "--verbose"}, &error,
                     (dir / "board.log").string())) {
      ADD_FAILURE() << error;
      return false;
    }
    settings->set("PortDevice1", board.device());
    return true;
  }
  fs::path lock() const { return locks / PortLock::FileName(fs::canonical(board.device()).string()); }

  // A controller database beside an ordinary TARN table holding `views`
  // views, each over the one before (written into the schema directly: made
  // one by one, each would be resolved through all the others).
  void nestViews(int views) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "TarnControl.db").c_str(), &db), SQLITE_OK);
    std::string sql = "PRAGMA writable_schema=ON; BEGIN;"
                      "INSERT INTO sqlite_schema(type,name,tbl_name,rootpage,sql) VALUES"
                      "('view','v1','v1',0,'CREATE VIEW v1 AS SELECT * FROM TARN');";
    for (int n = 2; n <= views; ++n) {
      const std::string v = "v" + std::to_string(n), before = "v" + std::to_string(n - 1);
      sql += "INSERT INTO sqlite_schema(type,name,tbl_name,rootpage,sql) VALUES('view','" + v + "','" + v +
             "',0,'CREATE VIEW " + v + " AS SELECT * FROM " + before + "');";
    }
    sql += "COMMIT; PRAGMA writable_schema=OFF;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // What the board received (its --verbose log).
  std::string received() const { return Slurp(dir / "board.log").find("tarn-sim <- ") == std::string::npos ? "" : "some"; }

  std::vector<fs::path> temporaries() const {
    std::vector<fs::path> found;
    for (const fs::path& folder : {logs, locks, dir.path()})
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp") != std::string::npos || name.rfind("LTMP.", 0) == 0) found.push_back(e.path());
      }
    return found;
  }

  // Starts a program of ours on this site, offscreen for the panel.
  pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
    return testing::Spawn({program,
                           args,
                           {"TARN_", "QT_QPA_PLATFORM="},
                           {"TARN_PROGRAM_DIR=" + dir.path().string(), "TARN_SETTINGS=" + (dir / "settings.ini").string(),
                            "TARN_LOCK_DIR=" + locks.string(), "TARN_IDLE_TICKS_AT_ONCE=1", "QT_QPA_PLATFORM=offscreen"},
                           dir / "out",
                           dir / "err"});
  }
  std::string errors() const { return Slurp(dir / "err"); }

  testing::TempDir dir{"tarn-end"};
  fs::path logs, locks;
  std::unique_ptr<SettingsStore> settings;
  sim::SimProcess board;
};

// Waits for `pid` to end, with a bound far above a slow machine's need (the
// forced end comes 2 s after the signal; what fails is a program that never
// ends). Its exit status, 128 + a signal, or -1 when it had to be killed.
int WaitEnd(pid_t pid) { return testing::WaitExit(pid, std::chrono::seconds(60)); }

// True when `pid` has ended (it is not reaped: WaitEnd does that).
bool Ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

// True once `pid` holds `file` open, or has ended; a bound far above need.
bool WaitOpen(pid_t pid, const fs::path& file) {
  const auto until = std::chrono::steady_clock::now() + testing::Scaled(std::chrono::seconds(60));
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    if (!fs::exists(fds, ec) || Ended(pid)) return true;
    for (const auto& fd : fs::directory_iterator(fds, ec))
      if (fs::read_symlink(fd.path(), ec) == file) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// True once `pid` runs `program` and catches SIGTERM (its handler is set
// up), or has ended. Before its exec the child is a copy of the test.
bool WaitCaught(pid_t pid, const fs::path& program) {
  const auto until = std::chrono::steady_clock::now() + testing::Scaled(std::chrono::seconds(60));
  while (std::chrono::steady_clock::now() < until) {
    if (Ended(pid)) return true;
    std::error_code ec;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) != fs::canonical(program, ec)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigCgt:", 0) != 0) continue;
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      if (caught & (1ull << (SIGTERM - 1))) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> args;
  int signalled;  // its documented status after SIGTERM
};

const Program kPrograms[] = {
    {"Fetch", TARN_BIN_DIR "/tarn-fetch", {"--last", "1", "1234"}, 1},
    {"Panel", TARN_BIN_DIR "/tarnscope", {"--connect"}, 0},
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class ProgramEnd : public ::testing::TestWithParam<Program> {};

// A FIFO in the lock's place: refused at once, without a hang, and the
// program still ends on SIGTERM; the FIFO stays, nothing reaches the board.
TEST_P(ProgramEnd, AFifoInTheLocksPlaceNeitherHangsNorKeepsItFromEnding) {
  const Program& p = GetParam();
  Site site;
  ASSERT_TRUE(site.startBoard());
  ASSERT_EQ(::mkfifo(site.lock().c_str(), 0666), 0);
  const pid_t pid = site.spawn(p.path, p.args);
  ASSERT_GT(pid, 0);
  if (std::string(p.name) == "Panel") {
    // The panel shows its box and waits: ended by the system once its
    // handler is set up.
    ASSERT_TRUE(WaitCaught(pid, p.path));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitEnd(pid), p.signalled) << site.errors();
  } else {
    EXPECT_EQ(WaitEnd(pid), 3) << site.errors();
    EXPECT_NE(site.errors().find("n'est pas utilisé : le verrou " + site.lock().string() + " est un tube nommé (FIFO)"),
              std::string::npos)
        << site.errors();
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(site.lock())));
  EXPECT_EQ(site.received(), "") << "nothing may reach a port whose lock was not taken";
  EXPECT_TRUE(site.temporaries().empty());
}

// A database whose schema keeps SQLite busy for minutes: SIGTERM still ends
// the program (the forced end when the open does not return), with its
// status, and nothing of its own is left.
TEST_P(ProgramEnd, ADatabaseOfNestedViewsDoesNotKeepItFromEnding) {
  const Program& p = GetParam();
  Site site;
  ASSERT_TRUE(site.startBoard());
  site.nestViews(3000);
  const pid_t pid = site.spawn(p.path, p.args);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitCaught(pid, p.path));
  ASSERT_TRUE(WaitOpen(pid, site.dir / "TarnControl.db"));
  ::kill(pid, SIGTERM);
  const int status = WaitEnd(pid);
  ASSERT_NE(status, -1) << p.name << " did not end after SIGTERM";
  // Its status for an end by a signal, or a refusal of the database that came
  // first (exit 3 for tarn-fetch).
  EXPECT_TRUE(status == p.signalled || status == 3) << status << site.errors();
  EXPECT_FALSE(fs::exists(site.lock()));
  EXPECT_TRUE(site.temporaries().empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramEnd, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// tarn-report on the same database: SIGTERM ends it too, with its status for
// a run a signal ended (1), or the refusal of the database that came first
// (4); no temporary of the report is left.
TEST(ReportEnd, ADatabaseOfNestedViewsDoesNotKeepItFromEnding) {
  Site site;
  site.nestViews(3000);
  const fs::path program = TARN_BIN_DIR "/tarn-report";
  const pid_t pid = site.spawn(program.string(), {"--month", "2011-03", "1234"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitCaught(pid, program));
  ASSERT_TRUE(WaitOpen(pid, site.dir / "TarnControl.db"));
  ::kill(pid, SIGTERM);
  const int status = WaitEnd(pid);
  ASSERT_NE(status, -1) << "tarn-report did not end after SIGTERM";
  EXPECT_TRUE(status == 1 || status == 4) << status << site.errors();
  EXPECT_TRUE(site.temporaries().empty());
}

// The lock forms of other programs, through tarn-fetch: a live process's lock
// is held in every form, only an ended one's is taken over, and what is no
// lock is refused; a port not taken gets nothing.
TEST(FetchLock, HoldsTheLockFormsOfOtherPrograms) {
  const pid_t live = ::fork();
  if (live == 0) {
    for (;;) ::pause();
  }
  ASSERT_GT(live, 0);
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::int32_t binary = live;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    int status;
    const char* failure;
  } cases[] = {
      {"Qt's three lines", [&](const fs::path& l) { std::ofstream(l) << live << "\nTarnScope\nlocalhost\n"; }, 3,
       "est utilisé par un autre programme"},
      {"the ten-digit line", [&](const fs::path& l) { std::ofstream(l) << TenDigits(live); }, 3,
       "est utilisé par un autre programme"},
      {"a binary number",
       [&](const fs::path& l) { std::ofstream(l, std::ios::binary).write(reinterpret_cast<const char*>(&binary), 4); },
       3, "est utilisé par un autre programme"},
      {"another program's name", [&](const fs::path& l) { std::ofstream(l) << live << "\nminicom\n"; }, 3,
       "est utilisé par un autre programme"},
      {"a folder", [](const fs::path& l) { fs::create_directory(l); }, 3, "est un dossier"},
      {"a link", [&](const fs::path& l) { fs::create_symlink("/dev/null", l); }, 3, "est un lien symbolique"},
      {"an oversized file", [&](const fs::path& l) { std::ofstream(l) << TenDigits(live) << std::string(1 << 20, 'x'); },
       3, "trop pour un verrou"},
      {"a FIFO", [](const fs::path& l) { ASSERT_EQ(::mkfifo(l.c_str(), 0666), 0); }, 3, "est un tube nommé (FIFO)"},
      {"another user's file",
       [&](const fs::path& l) {
         std::ofstream(l) << TenDigits(live);
         ASSERT_EQ(::chown(l.c_str(), 65534, static_cast<gid_t>(-1)), 0);
       },
       3, "de l'utilisateur nobody, processus "},
      {"an ended process", [&](const fs::path& l) { std::ofstream(l) << TenDigits(ended); }, 0, ""},
  };
  for (const Case& c : cases) {
    // Only root gives a file away; the row's absence is reported below.
    if (std::string(c.what) == "another user's file" && ::geteuid() != 0) continue;
    Site site;
    ASSERT_TRUE(site.startBoard());
    c.make(site.lock());
    const pid_t pid = site.spawn(TARN_BIN_DIR "/tarn-fetch", {"--last", "1", "1234"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitEnd(pid), c.status) << c.what << ": " << site.errors();
    EXPECT_NE(site.errors().find(c.failure), std::string::npos) << c.what << ": " << site.errors();
    if (c.status != 0) {
      EXPECT_EQ(site.received(), "") << c.what << ": nothing may reach a port whose lock was not taken";
      EXPECT_TRUE(fs::exists(fs::symlink_status(site.lock()))) << c.what << ": the other program's lock went";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(site.lock()))) << c.what << ": the lock stayed";
    }
    EXPECT_TRUE(site.temporaries().empty()) << c.what;
  }
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  if (::geteuid() != 0) TARN_MISSING("root, to give the lock to another user");
}

// tarn-fetch at its edges: --all with no controller to fetch, and a folder
// whose names pass the check but that takes no new file, end before the port
// opens, with their status and reason, making nothing.
TEST(FetchEdges, EndsBeforeThePortWhenThereIsNothingToDoOrNowhereToWrite) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(Site&)> prepare;  // the arguments
    int status;
    const char* failure;
  } cases[] = {
      {"--all without a database",
       [](Site& s) {
         fs::remove(s.dir / "TarnControl.db");
         return std::vector<std::string>{"--all"};
       },
       3, "Aucune base des Tarn Control : "},
      {"all (the unit's instance) after --, without a database",
       [](Site& s) {
         fs::remove(s.dir / "TarnControl.db");
         return std::vector<std::string>{"--", "all"};
       },
       3, "Aucune base des Tarn Control : "},
      {"--all with an empty database",
       [](Site& s) {
         sqlite3* db = nullptr;
         EXPECT_EQ(sqlite3_open((s.dir / "TarnControl.db").c_str(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db, "DELETE FROM TARN", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
         return std::vector<std::string>{"--all"};
       },
       3, "Aucun Tarn Control dans la base : "},
      {"a folder of /proc", [](Site&) { return std::vector<std::string>{"--folder", "/proc/self", "1234"}; }, 4,
       "Impossible de créer le fichier /proc/self/"},
  };
  for (const Case& c : cases) {
    Site site;
    ASSERT_TRUE(site.startBoard());
    const bool hadDatabase = fs::exists(site.dir / "TarnControl.db");
    const std::vector<std::string> args = c.prepare(site);
    const bool databaseBefore = fs::exists(site.dir / "TarnControl.db");
    const pid_t pid = site.spawn(TARN_BIN_DIR "/tarn-fetch", args);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitEnd(pid), c.status) << c.what << ": " << site.errors();
    EXPECT_NE(site.errors().find(c.failure), std::string::npos) << c.what << ": " << site.errors();
    EXPECT_EQ(site.received(), "") << c.what << ": the port was used";
    EXPECT_TRUE(hadDatabase);
    EXPECT_EQ(fs::exists(site.dir / "TarnControl.db"), databaseBefore) << c.what << ": a database was made";
    EXPECT_EQ(std::distance(fs::directory_iterator(site.logs), fs::directory_iterator()), 0) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(site.lock()))) << c.what;
  }
}

}  // namespace
}  // namespace tarn
