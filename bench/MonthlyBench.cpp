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

#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/NumberText.h"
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

// The run's own folder under the temporary folder.
const std::filesystem::path& RunFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarn-monthly-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const auto f = RunFolder() / "logs";
    std::filesystem::create_directories(f);
    for (int d = 1; d <= tarn::UltimoGiorno(kYear, kMonth); ++d) {
      std::ofstream out(tarn::HistoryFileName(f, kAddress, kYear, kMonth, d), std::ios::binary);
      out << tarn::PadZeros(kAddress, 4) << "    " << tarn::PadZeros(d, 2) << "/03/2011\r\n";
      for (int k = 0; k < tarn::kDaySamples; ++k) {
        const int t = 40 + (k * 7 + d) % 30;
        out << tarn::vbStr(t) << ' ' << tarn::vbStr(t + 5) << ' ' << tarn::vbStr(t - 50) << ' ' << tarn::vbStr(t / 2)
            << ' ' << tarn::vbStr(999) << ' ' << tarn::vbStr(12) << ' ' << tarn::vbStr(3456) << ' ' << tarn::vbStr(0)
            << ' ' << tarn::vbStr(0) << ' ' << tarn::vbStr(d) << "\r\n";
      }
    }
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
  std::string line;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int d = 1; d <= 31; ++d) {
      std::ifstream in(tarn::HistoryFileName(folder, kAddress, kYear, kMonth, d), std::ios::binary);
      tarn::LineReader reader(in);
      while (reader.next(line)) bytes += line.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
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

// Prints the ratio of the two once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      // Wall time: the report's durable write waits for the disk, not the processor.
      seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto getline = seconds_.find("BM_ReadLinesOnly");
    const auto read = seconds_.find("BM_ReadLinesLineReader");
    const auto load = seconds_.find("BM_LoadMonthOnly");
    const auto report = seconds_.find("BM_LoadMonthAndWriteReport");
    if (read == seconds_.end() || report == seconds_.end()) return;
    std::printf("\nload + report: %.1f ms wall (target: under 50)\n", report->second * 1e3);
    std::printf("load + report / reading the lines (LineReader): %.2f (target: at most 10)\n",
                report->second / read->second);
    if (load != seconds_.end()) std::printf("load alone / reading the lines (LineReader): %.2f\n", load->second / read->second);
    if (getline != seconds_.end()) {
      std::printf("load + report / bare std::getline: %.2f\n", report->second / getline->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(RunFolder(), ec);
  return 0;
}
