// tarn-report on one month for 30 controllers (30 x 31 files of 720 sample
// lines): the report run of the program (the month read, the page written by
// the durable writer, the alarm flags saved) for every controller, against
// merely reading the same files line by line with the program's line reader.
// Targets: at most 10 times the plain reading, and under 50 ms a controller.
// The whole program on the same 30 controllers (tarn-report --all, process
// start and settings file included) is shown beside them. Everything is
// written into a folder of the run's own (mkdtemp), removed at the end.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MonthBenchSupport.h"
#include "common/HistoryFile.h"
#include "platform/ControllerDatabase.h"
#include "report/ReportRun.h"

extern char** environ;

namespace {

constexpr int kControllers = 30;
constexpr int kFirstNumber = 1000;
constexpr int kYear = 2011;
constexpr int kMonth = 3;  // 31 days

const std::filesystem::path& RunFolder() { return tarn::bench::RunFolder("tarn-report-bench"); }

std::filesystem::path Logs() { return RunFolder() / "logs"; }
std::filesystem::path Reports() { return RunFolder() / "reports"; }

// The month of every controller, and the controller database that lists them.
void Prepare() {
  static const bool done = [] {
    std::filesystem::create_directories(Logs());
    std::filesystem::create_directories(Reports());
    tarn::ControllerDatabase db;
    if (!db.open(RunFolder() / "TarnControl.db")) std::abort();
    for (int c = 0; c < kControllers; ++c) {
      const int number = kFirstNumber + c;
      tarn::ControllerRow row;
      row.NTARN = number;
      row.COM = "COM 1";
      row.MODEM = false;
      row.TELEFONO = "0";
      row.VERSIONE = 2;
      if (!db.add(row)) std::abort();
      tarn::bench::WriteMonthFiles(Logs(), number, kYear, kMonth, c);
    }
    // The program's folder: the database beside the font metrics.
    std::filesystem::create_directory_symlink(std::filesystem::path(TARN_BIN_DIR) / "Fonts", RunFolder() / "Fonts");
    std::ofstream(RunFolder() / "settings.ini") << "[Default]\nMinS1=45\nMaxS1=60\nDirSaveLog=" << Logs().string()
                                                << "\n";
    return true;
  }();
  (void)done;
}

void BM_ReadLinesLineReader(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int c = 0; c < kControllers; ++c) bytes += tarn::bench::ReadMonthLines(Logs(), kFirstNumber + c, kYear, kMonth);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadLinesLineReader)->Unit(benchmark::kMillisecond);

// The program's run for each controller, its settings in memory (the flags
// written into a map: the settings file is the program's cost below).
void BM_ReportRun(benchmark::State& state) {
  Prepare();
  std::map<std::string, std::string, std::less<>> settings{{"MinS1", "45"}, {"MaxS1", "60"}};
  tarn::ControllerDatabase db;
  if (!db.open(RunFolder() / "TarnControl.db")) std::abort();
  tarn::ReportRun run(
      [&](std::string_view key) {
        const auto at = settings.find(key);
        return at == settings.end() ? std::string() : at->second;
      },
      [&](std::string_view key, const std::string& value) -> std::optional<std::string> {
        settings[std::string(key)] = value;
        return std::nullopt;
      },
      db, {{}, [](const std::string& t) { std::fprintf(stderr, "%s\n", t.c_str()); }});
  tarn::ReportSetup setup;
  setup.folder = Logs();
  setup.outputFolder = Reports();
  setup.month = {kYear, kMonth};
  setup.fontsFolder = std::filesystem::path(TARN_BIN_DIR) / "Fonts";
  for (auto _ : state) {
    for (int c = 0; c < kControllers; ++c)
      if (run.report(kFirstNumber + c, setup) != tarn::kReportOk) std::abort();
  }
}
BENCHMARK(BM_ReportRun)->Unit(benchmark::kMillisecond);

// tarn-report --all as a timer starts it.
void BM_ProgramAll(benchmark::State& state) {
  Prepare();
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("TARN_", 0) != 0) env.emplace_back(*e);
  env.push_back("TARN_PROGRAM_DIR=" + RunFolder().string());
  env.push_back("TARN_SETTINGS=" + (RunFolder() / "settings.ini").string());
  std::vector<std::string> args{TARN_BIN_DIR "/tarn-report", "-q", "--month", "2011-03", "--output-folder",
                                Reports().string(), "--all"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) std::abort();
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  }
}
BENCHMARK(BM_ProgramAll)->Unit(benchmark::kMillisecond);

// The ratio and the time a controller, once the benchmarks they need have run.
void Summary(const tarn::bench::WallSeconds& seconds) {
  const auto read = seconds.find("BM_ReadLinesLineReader");
  const auto run = seconds.find("BM_ReportRun");
  const auto program = seconds.find("BM_ProgramAll");
  if (read == seconds.end() || run == seconds.end()) return;
  std::printf("\nreport run: %.1f ms a controller (target: under 50)\n", run->second * 1e3 / kControllers);
  std::printf("report run / reading the lines (LineReader): %.2f (target: at most 10)\n", run->second / read->second);
  if (program != seconds.end()) {
    std::printf("tarn-report --all: %.1f ms a controller, %.2f the reading of the lines\n",
                program->second * 1e3 / kControllers, program->second / read->second);
  }
}

}  // namespace

int main(int argc, char** argv) { return tarn::bench::RunBenchmarks(argc, argv, RunFolder(), Summary); }
