#pragma once
// One month of daily history files reduced to the minimum, maximum, sum and
// count of the valid samples of each probe and day, with one verdict per file.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/HistoryFile.h"
#include "common/RunTimeErrors.h"  // the numbers a month's load reports: 57, 75, 76
#include "monthly/MonthSettings.h"

namespace tarn {

inline constexpr int kMaxDays = 31;

// The valid samples of one probe on one day. min and max mean something only
// when count > 0.
struct DayProbeStats {
  int min = kValidHigh;
  int max = 0;
  long long sum = 0;
  int count = 0;
};

enum class FileVerdict {
  Ok,          // all 720 sample lines read
  Incomplete,  // the file ends early (a download that was cancelled) or holds an over-long line
  Failed,      // no file for that day
};

struct HistoryFileEntry {
  int day = 0;
  std::filesystem::path path;
  FileVerdict verdict = FileVerdict::Failed;
};

struct MonthStats {
  int year = 0;
  int month = 0;
  int days = 0;  // of the month, 28..31
  // [probe 0..4][day - 1]
  std::array<std::array<DayProbeStats, kMaxDays>, kProbeCount> probes{};
  std::vector<HistoryFileEntry> files;  // one per day, in day order

  const DayProbeStats& at(int probe, int day) const {
    return probes.at(static_cast<std::size_t>(probe)).at(static_cast<std::size_t>(day - 1));
  }
  DayProbeStats& at(int probe, int day) {
    return probes.at(static_cast<std::size_t>(probe)).at(static_cast<std::size_t>(day - 1));
  }
};

// A file that exists but could not be read: the month is not reported.
struct MonthLoadError {
  std::filesystem::path file;
  int number = 0;           // in the numbering of the original run-time errors
  std::string description;  // names the file
};

// The failures of a day file in both monthly windows (the rule stated with
// DayFileReader): 75 for a day file that is there but is not read, its
// description naming the file and saying why; 57 for one that fails while it
// is read.
MonthLoadError DayFileRefused(const std::filesystem::path& file, const std::string& reason);
MonthLoadError DayFileReadFailed(const std::filesystem::path& file);

struct MonthLoad {
  MonthStats stats;
  std::optional<MonthLoadError> error;
};

// Adds the probe values of one sample line of day `day` to `stats`. The line
// counts only when its day stamp (CutSampleLine) is `day`: another day's
// placeholder lines and lines without a stamp are skipped. A probe value outside
// -30 < v < 200, or outside 16 bits, is an invalid sample of that probe.
// True when the line counted.
bool AddSampleLine(std::string_view line, int day, std::array<DayProbeStats*, kProbeCount> stats);

// Reads folder/<address>_<yyyymmdd>.log for every day of the month. onFile is
// told each file's verdict once the file has been read.
MonthLoad LoadMonthStats(const std::filesystem::path& folder, int address, int year, int month,
                         const std::function<void(const HistoryFileEntry&)>& onFile = {});

}  // namespace tarn
