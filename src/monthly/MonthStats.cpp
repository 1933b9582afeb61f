#include "monthly/MonthStats.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"

namespace tarn {

namespace {

// Run-time error numbers the loader reports (as the original platform numbered them).
constexpr int kErrorFileAccess = 75;  // "Path/File access error"
constexpr int kErrorDeviceIo = 57;    // "Device I/O error"

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

}  // namespace

bool AddSampleLine(std::string_view line, int day, std::array<DayProbeStats*, kProbeCount> stats) {
  std::array<std::int16_t, kProbeCount> values{};
  std::array<bool, kProbeCount> inRange{};
  int pos = 1;
  int fields = 0;
  std::string last;
  while (auto field = LoadCampo(line, pos, CampoMode::Lenient)) {
    if (fields < kProbeCount) {
      bool ok = false;
      values[static_cast<std::size_t>(fields)] = LeadingInt16(*field, ok);
      inRange[static_cast<std::size_t>(fields)] = ok;
    }
    ++fields;
    last = std::move(*field);
  }
  if (fields <= kProbeCount) return false;
  int stamp = 0;
  if (!ParseWholeNumber(last, stamp) || stamp != day) return false;
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const int v = values[p];
    if (!inRange[p] || v <= kValidLow || v >= kValidHigh) continue;
    DayProbeStats& s = *stats[p];
    // The first valid sample seeds both extremes: a day of negative values has a negative maximum.
    if (s.count == 0 || s.max < v) s.max = v;
    if (s.count == 0 || s.min > v) s.min = v;
    s.sum += v;
    ++s.count;
  }
  return true;
}

MonthLoad LoadMonthStats(const std::filesystem::path& folder, int address, int year, int month,
                         const std::function<void(const HistoryFileEntry&)>& onFile) {
  MonthLoad load;
  MonthStats& m = load.stats;
  m.year = year;
  m.month = month;
  m.days = UltimoGiorno(year, month);
  std::string line;
  for (int d = 1; d <= m.days; ++d) {
    HistoryFileEntry entry{d, HistoryFileName(folder, address, year, month, d), FileVerdict::Failed};
    std::error_code ec;
    if (std::filesystem::exists(entry.path, ec)) {
      errno = 0;
      std::ifstream in(entry.path, std::ios::binary);
      if (!in.is_open()) {
        const int reason = errno;
        load.error = MonthLoadError{entry.path, kErrorFileAccess,
                                    "Path/File access error: " + Quoted(entry.path) +
                                        (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : "")};
        return load;
      }
      std::array<DayProbeStats*, kProbeCount> stats{};
      for (int p = 0; p < kProbeCount; ++p) stats[static_cast<std::size_t>(p)] = &m.at(p, d);
      LineReader reader(in);
      int samples = 0;
      bool header = reader.next(line);
      if (header) {
        while (samples < kDaySamples && reader.next(line)) {
          ++samples;
          AddSampleLine(line, d, stats);
        }
      }
      if (reader.failed()) {
        load.error = MonthLoadError{entry.path, kErrorDeviceIo, "Device I/O error: " + Quoted(entry.path)};
        return load;
      }
      entry.verdict = samples == kDaySamples ? FileVerdict::Ok : FileVerdict::Incomplete;
    }
    m.files.push_back(entry);
    if (onFile) onFile(m.files.back());
  }
  return load;
}

}  // namespace tarn
