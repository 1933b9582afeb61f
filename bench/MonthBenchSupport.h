#pragma once
// What the benchmarks of a month's history share: a folder of the run's own,
// a month of day files as the board writes them, the plain line-by-line
// reading they are measured against, and a reporter that keeps each
// benchmark's wall time an iteration for the ratios printed at the end.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/NumberText.h"

namespace tarn::bench {

// A folder of the run's own under the temporary folder (mkdtemp), named after
// `name`, made on the first call; the program removes it at its end.
inline const std::filesystem::path& RunFolder(const char* name) {
  static const std::filesystem::path folder = [name] {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Every day file of `month` for controller `number` in `folder`: a day stamp
// and a full day of samples, values varied by the day and by `shift`.
inline void WriteMonthFiles(const std::filesystem::path& folder, int number, int year, int month, int shift = 0) {
  for (int d = 1; d <= UltimoGiorno(year, month); ++d) {
    std::ofstream out(HistoryFileName(folder, number, year, month, d), std::ios::binary);
    out << PadZeros(number, 4) << "    " << PadZeros(d, 2) << '/' << PadZeros(month, 2) << '/' << year << "\r\n";
    for (int k = 0; k < kDaySamples; ++k) {
      const int t = 40 + (k * 7 + d + shift) % 30;
      out << vbStr(t) << ' ' << vbStr(t + 5) << ' ' << vbStr(t - 50) << ' ' << vbStr(t / 2) << ' ' << vbStr(999)
          << ' ' << vbStr(12) << ' ' << vbStr(3456) << ' ' << vbStr(0) << ' ' << vbStr(0) << ' ' << vbStr(d) << "\r\n";
    }
  }
}

// The bytes of every line of controller `number`'s month, read with the
// program's line reader (CR LF or LF): what the report is measured against.
inline std::size_t ReadMonthLines(const std::filesystem::path& folder, int number, int year, int month) {
  std::string line;
  std::size_t bytes = 0;
  for (int d = 1; d <= UltimoGiorno(year, month); ++d) {
    std::ifstream in(HistoryFileName(folder, number, year, month, d), std::ios::binary);
    LineReader reader(in);
    while (reader.next(line)) bytes += line.size();
  }
  return bytes;
}

// Wall seconds an iteration of each benchmark that ran, by its name.
using WallSeconds = std::map<std::string, double>;

// The console's report, then `summary` over the wall times. Wall time: the
// durable writes wait for the disk, not the processor.
class WallSecondsReporter : public benchmark::ConsoleReporter {
 public:
  explicit WallSecondsReporter(std::function<void(const WallSeconds&)> summary) : summary_(std::move(summary)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(seconds_);
  }

 private:
  std::function<void(const WallSeconds&)> summary_;
  WallSeconds seconds_;
};

// Runs the benchmarks asked for with `summary` at the end, then removes the
// run's folder `folder`.
inline int RunBenchmarks(int argc, char** argv, const std::filesystem::path& folder,
                         std::function<void(const WallSeconds&)> summary) {
  benchmark::Initialize(&argc, argv);
  WallSecondsReporter reporter(std::move(summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}

}  // namespace tarn::bench
