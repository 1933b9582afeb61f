// tarn-fetch's figures against tarn-sim over a pseudo-terminal.
//
// FetchTicks/40: a 40-day fetch (the day table, then 40 days of 72 pages) by
// the program's own run, through the link session and the serial port. The
// ticks from the first served request to the last, per request, are set
// against bench_wire's model for these kinds: 9 ticks a rotation when only
// that flag is pending. excess_pct above 5 is a tick the fetch loses between
// two requests. The idle ticks run at once (as in the tests) so the run takes
// about a minute and a half instead of ten; the ticks counted are the same.
//
// FetchPeakMemory/N: the peak resident size of the tarn-fetch program itself
// fetching the newest N days into an empty folder; 5 days against 40 shows
// whether it grows with the number of days (it should not: one day is
// written at a time, straight to its file).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Board.h"
#include "SimProcess.h"
#include "fetch/FetchCommandLine.h"
#include "fetch/FetchRun.h"
#include "platform/ControllerDatabase.h"
#include "platform/LinkSession.h"
#include "platform/PortCatalog.h"
#include "platform/SettingsStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kNumber = 1234;
constexpr double kModelTicks = 9.0;  // history page and day entry: see bench_wire

// A scratch site: settings, controller database, history folder; removed at the end.
struct Site {
  Site() {
    std::string pattern = (fs::temp_directory_path() / "tarn-bench-fetch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
    fs::create_directories(dir / "logs");
    tarn::ControllerDatabase db;
    db.open(dir / "TarnControl.db");
    tarn::ControllerRow row;
    row.NTARN = kNumber;
    row.COM = "COM 1";
    row.MODEM = false;
    row.VERSIONE = 2;
    db.add(row);
  }
  ~Site() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  bool startBoard(benchmark::State& state) {
    std::string error;
    if (!board.start(TARN_BIN_DIR "/tarn-sim", {"--number", std::to_string(kNumber), "--freeze"}, &error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    tarn::SettingsStore(dir / "settings.ini").set("PortDevice1", board.device());
    return true;
  }
  fs::path dir;
  tarn::sim::SimProcess board;
};

void FetchTicks(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Site site;
    if (!site.startBoard(state)) return;
    tarn::SettingsStore settings(site.dir / "settings.ini");
    tarn::ControllerDatabase db;
    db.open(site.dir / "TarnControl.db");
    tarn::Shared shared;
    shared.UseLRC = 1;
    shared.CommState = tarn::kStateIdle;
    tarn::PortCatalog catalog(settings);
    tarn::LinkSession session(shared, &catalog);
    session.setIdleTicksAtOnce(true);
    int ticks = 0, served = 0, failed = 0, firstTick = 0, lastTick = 0;
    QObject::connect(&session, &tarn::LinkSession::ticked, [&] { ++ticks; });
    QObject::connect(&session.events(), &tarn::RequestEvents::served, [&](tarn::Request, tarn::Outcome o) {
      if (o != tarn::Outcome::Ok) ++failed;
      if (++served == 1) firstTick = ticks;
      lastTick = ticks;
    });
    tarn::FetchRun run(shared, session, db, {});
    tarn::FetchSetup setup;
    setup.folder = site.dir / "logs";
    setup.lastDays = days;
    setup.now = tarn::LocalClockNow();
    if (run.fetch(kNumber, setup) != tarn::kFetchOk) {
      state.SkipWithError("the fetch failed");
      return;
    }
    const double measured = static_cast<double>(lastTick - firstTick) / (served - 1);
    state.counters["requests"] = served;
    state.counters["ticks"] = lastTick - firstTick;
    state.counters["model_ticks"] = kModelTicks * (served - 1);
    state.counters["ticks_per_request"] = measured;
    state.counters["excess_pct"] = 100.0 * (measured - kModelTicks) / kModelTicks;
    state.counters["failed"] = failed;
  }
}

// tarn-fetch --last N in a child process; its peak resident size in KiB.
void FetchPeakMemory(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Site site;
    if (!site.startBoard(state)) return;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back("TARN_PROGRAM_DIR=" + site.dir.string());
    env.push_back("TARN_SETTINGS=" + (site.dir / "settings.ini").string());
    env.push_back("TARN_IDLE_TICKS_AT_ONCE=1");
    std::vector<std::string> args{TARN_BIN_DIR "/tarn-fetch", "--quiet", "--last", std::to_string(days),
                                  "--folder", (site.dir / "logs").string(), std::to_string(kNumber)};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
      state.SkipWithError("cannot start tarn-fetch");
      return;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("tarn-fetch failed");
      return;
    }
    state.counters["days"] = days;
    state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::RegisterBenchmark("FetchTicks", FetchTicks)->Arg(40)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("FetchPeakMemory", FetchPeakMemory)
      ->Arg(5)
      ->Arg(40)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
