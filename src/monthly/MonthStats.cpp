#include "monthly/MonthStats.h"

#include <limits>

#include "common/DayFileReader.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"

namespace tarn {

namespace {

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
  return MonthLoadError{file, kErrorFileAccess, FileErrorText(kErrorFileAccess, file, reason)};
}

MonthLoadError DayFileReadFailed(const std::filesystem::path& file) {
  return MonthLoadError{file, kErrorDeviceIo, FileErrorText(kErrorDeviceIo, file, {})};
}

bool AddSampleLine(std::string_view line, int day, std::array<DayProbeStats*, kProbeCount> stats) {
  // Another day's placeholder lines and lines without their day stamp are skipped.
  const SampleLineFields cut = CutSampleLine(line);
  if (!cut.isOfDay(day)) return false;
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    bool inRange = true;
    const int v = FieldValue(cut.probes[p], inRange);
    if (!inRange || !IsValidTemperature(v)) continue;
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
      const DayLinesRead read = ReadDaySamples(reader.lines(), [&](int, std::string_view line) {
        AddSampleLine(line, d, stats);
        return true;
      });
      if (read.end == DayLinesEnd::ReadError) {
        load.error = DayFileReadFailed(entry.path);
        return load;
      }
      // An over-long line ends the day like the end of the file: an incomplete day.
      entry.verdict = read.end == DayLinesEnd::Complete ? FileVerdict::Ok : FileVerdict::Incomplete;
    }
    m.files.push_back(entry);
    if (onFile) onFile(m.files.back());
  }
  return load;
}

}  // namespace tarn
