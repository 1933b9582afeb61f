#include "monthly/MonthStats.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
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

// A probe field read the lenient way (leading number, halves to even, 16 bits).
// Nearly every field is a plain whole number: that case is read without the
// general reader's floating-point path, with the same result.
std::int16_t FieldValue(std::string_view field, bool& inRange) {
  int v = 0;
  if (ParseWholeNumber(field, v)) {
    inRange = v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
    return inRange ? static_cast<std::int16_t>(v) : std::int16_t{0};
  }
  return LeadingInt16(field, inRange);
}

}  // namespace

bool AddSampleLine(std::string_view line, int day, std::array<DayProbeStats*, kProbeCount> stats) {
  std::array<std::int16_t, kProbeCount> values{};
  std::array<bool, kProbeCount> inRange{};
  int pos = 1;
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const auto field = LoadCampoView(line, pos, CampoMode::Lenient);
    if (!field) return false;
    values[p] = FieldValue(*field, inRange[p]);
  }
  // At least one field more (the fifth ended at a blank, so the cutter stands
  // within the line): the day stamp ends the line, after its last blank.
  if (pos > static_cast<int>(line.size()) + 1) return false;
  const std::size_t blank = line.rfind(' ');
  if (blank == std::string_view::npos) return false;
  int stamp = 0;
  if (!ParseWholeNumber(line.substr(blank + 1), stamp) || stamp != day) return false;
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
