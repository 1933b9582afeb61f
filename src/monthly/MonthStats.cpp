#include "monthly/MonthStats.h"

#include <limits>

#include "common/DayFileReader.h"
#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"

namespace tarn {

namespace {

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// A field read the lenient way: a whole number as it stands, anything else by
// its leading number (halves to even); `inRange` false outside 16 bits.
std::int16_t FieldValue(std::string_view field, bool& inRange) {
  int v = 0;
  if (ParseWholeNumber(field, v)) {
    inRange = v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
    return inRange ? static_cast<std::int16_t>(v) : std::int16_t{0};
  }
  return LeadingInt16(field, inRange);
}

}  // namespace

MonthLoadError DayFileRefused(const std::filesystem::path& file, const std::string& reason) {
  return MonthLoadError{file, kErrorFileAccess, "Path/File access error: " + Quoted(file) + " (" + reason + ")"};
}

MonthLoadError DayFileReadFailed(const std::filesystem::path& file) {
  return MonthLoadError{file, kErrorDeviceIo, "Device I/O error: " + Quoted(file)};
}

bool AddSampleLine(std::string_view line, int day, std::array<DayProbeStats*, kProbeCount> stats) {
  // The five probe fields, cut the lenient way; at least one field more must
  // follow, so the cutter still stands within the line.
  std::array<std::int16_t, kProbeCount> values{};
  std::array<bool, kProbeCount> inRange{};
  int pos = 1;
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const auto field = LoadCampoView(line, pos, CampoMode::Lenient);
    if (!field) return false;
    values[p] = FieldValue(*field, inRange[p]);
  }
  if (pos > static_cast<int>(line.size()) + 1) return false;
  // The day stamp after the last blank: another day's placeholder lines and
  // damaged lines are skipped.
  const std::size_t blank = line.rfind(' ');
  int stamp = 0;
  if (blank == std::string_view::npos || !ParseWholeNumber(line.substr(blank + 1), stamp) || stamp != day) {
    return false;
  }
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const int v = values[p];
    if (!inRange[p] || !IsValidTemperature(v)) continue;
    DayProbeStats& s = *stats[p];
    if (s.count == 0) {
      s.min = v;
      s.max = v;
    } else {
      if (v < s.min) s.min = v;
      if (v > s.max) s.max = v;
    }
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
  DayFileReader reader;
  for (int d = 1; d <= m.days; ++d) {
    HistoryFileEntry entry{d, HistoryFileName(folder, address, year, month, d), FileVerdict::Failed};
    const DayFileReader::Open opened = reader.open(entry.path);
    if (opened == DayFileReader::Open::NotRegular || opened == DayFileReader::Open::Unreadable) {
      // No file for the day is the usual gap; one that is there but is not read stops the month.
      load.error = DayFileRefused(entry.path, reader.reason());
      return load;
    } else if (opened == DayFileReader::Open::Ok) {
      std::array<DayProbeStats*, kProbeCount> stats{};
      for (int p = 0; p < kProbeCount; ++p) stats[static_cast<std::size_t>(p)] = &m.at(p, d);
      LineReader& lines = reader.lines();
      std::string_view line;
      int samples = 0;
      if (lines.next(line)) {  // the header, not used
        while (samples < kDaySamples && lines.next(line)) {
          ++samples;
          AddSampleLine(line, d, stats);
        }
      }
      if (lines.failed()) {
        load.error = DayFileReadFailed(entry.path);
        return load;
      }
      // An over-long line ends the day like the end of the file: an incomplete day.
      entry.verdict = samples == kDaySamples ? FileVerdict::Ok : FileVerdict::Incomplete;
    }
    m.files.push_back(entry);
    if (onFile) onFile(m.files.back());
  }
  return load;
}

}  // namespace tarn
