// The monthly statistics report on a complete 31-day month (31 files of 720
// sample lines): reading and reducing the month plus writing the report's PDF
// (the durable write included), against merely reading the same files line by
// line with the program's line reader (CR LF or LF). Targets: under 50 ms wall
// time, and at most 10 times the plain reading. The month load alone and a
// bare std::getline pass are shown beside them. Everything is written into a
// folder of the run's own (mkdtemp), removed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "MonthBenchSupport.h"
#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "monthly/MonthStats.h"
#include "monthly/StatsReport.h"

namespace {

constexpr int kAddress = 1234;
constexpr int kYear = 2011;
constexpr int kMonth = 3;  // 31 days

struct Quiet : tarn::PdfNotifier {
  void showMessage(const tarn::PdfMessage& m) override { std::cerr << m.title << ": " << m.text << "\n"; }
  bool askRetry(const tarn::PdfMessage&) override { return false; }
};

const std::filesystem::path& RunFolder() { return tarn::bench::RunFolder("tarn-monthly-bench"); }

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const auto f = RunFolder() / "logs";
    std::filesystem::create_directories(f);
    tarn::bench::WriteMonthFiles(f, kAddress, kYear, kMonth);
    return f;
  }();
  return folder;
}

void BM_ReadLinesOnly(benchmark::State& state) {
  const auto& folder = Folder();
  std::string line;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int d = 1; d <= 31; ++d) {
      std::ifstream in(tarn::HistoryFileName(folder, kAddress, kYear, kMonth, d), std::ios::binary);
      while (std::getline(in, line)) bytes += line.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadLinesOnly)->Unit(benchmark::kMillisecond);

void BM_ReadLinesLineReader(benchmark::State& state) {
  const auto& folder = Folder();
  for (auto _ : state) benchmark::DoNotOptimize(tarn::bench::ReadMonthLines(folder, kAddress, kYear, kMonth));
}
BENCHMARK(BM_ReadLinesLineReader)->Unit(benchmark::kMillisecond);

void BM_LoadMonthOnly(benchmark::State& state) {
  const auto& folder = Folder();
  for (auto _ : state) {
    const tarn::MonthLoad load = tarn::LoadMonthStats(folder, kAddress, kYear, kMonth);
    benchmark::DoNotOptimize(load.stats.at(0, 1).sum);
  }
}
BENCHMARK(BM_LoadMonthOnly)->Unit(benchmark::kMillisecond);

std::filesystem::path ReportFile() { return RunFolder() / "report.pdf"; }
std::filesystem::path FontsFolder() { return std::filesystem::path(TARN_SOURCE_DIR) / "data" / "Fonts"; }

// The report of a loaded month, with alarms of both kinds on many days.
tarn::StatsReportModel ReportModel(const tarn::MonthLoad& load) {
  tarn::Thresholds limits;
  limits.low.fill(45);
  limits.high.fill(60);
  tarn::StatsReportModel model;
  model.stats = &load.stats;
  model.alarms = tarn::ComputeAlarms(load.stats, limits);
  model.controllerNumber = kAddress;
  model.monthName = "Mars";
  model.year = kYear;
  model.hotel = "Hotel";
  model.probeNames = {" ", " ", " ", " ", " "};
  return model;
}

void BM_LoadMonthAndWriteReport(benchmark::State& state) {
  const auto& folder = Folder();
  Quiet quiet;
  for (auto _ : state) {
    const tarn::MonthLoad load = tarn::LoadMonthStats(folder, kAddress, kYear, kMonth);
    if (!tarn::WriteStatsReport(ReportModel(load), ReportFile(), FontsFolder(), quiet)) std::abort();
  }
  std::filesystem::remove(ReportFile());
}
BENCHMARK(BM_LoadMonthAndWriteReport)->Unit(benchmark::kMillisecond);

// The report's share alone: the month is loaded once, outside the timing.
void BM_WriteReportOnly(benchmark::State& state) {
  const tarn::MonthLoad load = tarn::LoadMonthStats(Folder(), kAddress, kYear, kMonth);
  const tarn::StatsReportModel model = ReportModel(load);
  Quiet quiet;
  for (auto _ : state) {
    if (!tarn::WriteStatsReport(model, ReportFile(), FontsFolder(), quiet)) std::abort();
  }
  std::filesystem::remove(ReportFile());
}
BENCHMARK(BM_WriteReportOnly)->Unit(benchmark::kMillisecond);

// The ratios, once the benchmarks they need have run.
void Summary(const tarn::bench::WallSeconds& seconds) {
  const auto getline = seconds.find("BM_ReadLinesOnly");
  const auto read = seconds.find("BM_ReadLinesLineReader");
  const auto load = seconds.find("BM_LoadMonthOnly");
  const auto report = seconds.find("BM_LoadMonthAndWriteReport");
  if (read == seconds.end() || report == seconds.end()) return;
  std::printf("\nload + report: %.1f ms wall (target: under 50)\n", report->second * 1e3);
  std::printf("load + report / reading the lines (LineReader): %.2f (target: at most 10)\n",
              report->second / read->second);
  if (load != seconds.end()) std::printf("load alone / reading the lines (LineReader): %.2f\n", load->second / read->second);
  if (getline != seconds.end()) {
    std::printf("load + report / bare std::getline: %.2f\n", report->second / getline->second);
  }
}

}  // namespace

int main(int argc, char** argv) { return tarn::bench::RunBenchmarks(argc, argv, RunFolder(), Summary); }
