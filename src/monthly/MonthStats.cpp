#include "monthly/MonthStats.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"

namespace tarn {

namespace {

// Run-time error numbers the loader reports (as the original platform numbered them).
constexpr int kErrorFileAccess = 75;  // "Path/File access error"
constexpr int kErrorDeviceIo = 57;    // "Device I/O error"

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// The run of digits at `p`, which moves past it: its length, and its value in
// `value` (exact for nine digits or fewer; a longer run wraps, unsigned).
std::ptrdiff_t DigitRun(const char*& p, const char* end, unsigned& value) {
  const char* const first = p;
  unsigned v = 0;
  unsigned digit = 0;
  while (p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9) {
    v = v * 10 + digit;
    ++p;
  }
  value = v;
  return p - first;
}

// A field of the plain form the history files hold (an optional leading
// blank, an optional minus, one to nine digits), read directly; false for
// anything else, which goes to the general reader. Where it reads a value, the
// general reader gives the same.
bool PlainWhole(std::string_view field, int& value) {
  const char* p = field.data();
  const char* const end = p + field.size();
  if (p != end && *p == ' ') ++p;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  unsigned v = 0;
  const std::ptrdiff_t digits = DigitRun(p, end, v);
  if (digits == 0 || digits > 9 || p != end) return false;
  value = negative ? -static_cast<int>(v) : static_cast<int>(v);
  return true;
}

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

// The five probe fields of a sample line cut and read the general way
// (LoadCampo's cutter, the lenient number reader), and at least one field more
// must follow: the fifth ends at a blank, so the cutter stands within the line.
bool GeneralProbeFields(std::string_view line, std::array<int, kProbeCount>& values,
                        std::array<bool, kProbeCount>& inRange) {
  int pos = 1;
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const auto field = LoadCampoView(line, pos, CampoMode::Lenient);
    if (!field) return false;
    values[p] = FieldValue(*field, inRange[p]);
  }
  return pos <= static_cast<int>(line.size()) + 1;
}

// The same for a line in the plain form the history files hold, in one pass:
// five fields of an optional leading blank, an optional minus and one to nine
// digits, each ended by a blank. False for any other line, which the general
// reader then decides; where this reads five values, that reader reads the same.
bool PlainProbeFields(std::string_view line, std::array<int, kProbeCount>& values) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t k = 0; k < kProbeCount; ++k) {
    if (p != end && *p == ' ') ++p;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    unsigned v = 0;
    const std::ptrdiff_t digits = DigitRun(p, end, v);
    if (digits == 0 || digits > 9 || p == end || *p != ' ') return false;
    values[k] = negative ? -static_cast<int>(v) : static_cast<int>(v);
    ++p;  // the blank that ends the field
  }
  return true;
}

// Bytes readable past the end of what a day file's buffer holds.
constexpr std::size_t kLineSlack = 64;

// Bit i set where byte i of the 64 at p is an LF.
std::uint64_t LineFeedBits(const char* p) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (int c = 0; c < 4; ++c) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * c));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)))) << (16 * c);
  }
#else
  for (int i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(p[i] == '\n') << i;
#endif
  return bits;
}

std::uint64_t Below(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// The lines of one day file, read in blocks and handed to onLine until it
// returns false: a month report reads 22,000 lines, and a call per line to
// find its end cost more than reducing it. Line ends are looked for 64 bytes
// at a time. The line rules are LineReader's: LF ends a line, a CR before it
// is dropped, a final line end gives no further empty line, and a line
// longer than 64 KiB ends the reading (as an incomplete file). A line is
// valid during the call. `buffer` is kept from file to file by the caller,
// so that a month needs one allocation. False when the file could not be read.
template <typename OnLine>
bool ForEachDayLine(int fd, std::vector<char>& buffer, OnLine&& onLine) {
  constexpr std::size_t kBlock = 64 * 1024;
  constexpr std::size_t kMaxLine = 65536;
  std::size_t held = 0;  // the start of a line whose end has not been read yet, at the front
  for (;;) {
    // The slack past the bytes read lets them be looked at 64 at a time.
    if (buffer.size() < held + kBlock + kLineSlack) buffer.resize(held + kBlock + kLineSlack);
    char* const data = buffer.data();
    ssize_t got = 0;
    do {
      got = ::read(fd, data + held, kBlock);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    if (got == 0) {  // the end of the file, maybe after a last line without its line end
      std::size_t length = held;
      if (length != 0 && data[length - 1] == '\r') --length;
      if (held != 0 && length <= kMaxLine) onLine(std::string_view(data, length));
      return true;
    }
    const std::size_t end = held + static_cast<std::size_t>(got);
    std::size_t begin = 0;
    for (std::size_t window = held; window < end; window += 64) {
      std::uint64_t lineFeeds = LineFeedBits(data + window) & Below(end - window);
      while (lineFeeds != 0) {
        const std::size_t lf = window + static_cast<std::size_t>(std::countr_zero(lineFeeds));
        lineFeeds &= lineFeeds - 1;
        const char* const first = data + begin;
        std::size_t length = lf - begin;
        begin = lf + 1;
        if (length != 0 && first[length - 1] == '\r') --length;
        if (length > kMaxLine) return true;
        if (!onLine(std::string_view(first, length))) return true;
      }
    }
    held = end - begin;
    // A line longer than the limit (less its CR) cannot end in the bytes to come.
    if (held > kMaxLine + 1) return true;
    if (held != 0 && begin != 0) std::memmove(data, data + begin, held);
  }
}

// An open file descriptor, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The valid samples of one probe while a day is read; min and max start at
// the far ends so that the first sample sets both.
struct Running {
  int min = INT_MAX;
  int max = INT_MIN;
  long long sum = 0;
  int count = 0;
};
using DayRunning = std::array<Running, kProbeCount>;

// The valid values among a line's five added to the day's totals.
void AddValues(const std::array<int, kProbeCount>& values, const std::array<bool, kProbeCount>& inRange,
               DayRunning& running) {
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const int v = values[p];
    if (!inRange[p] || v <= kValidLow || v >= kValidHigh) continue;
    Running& r = running[p];
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
    r.sum += v;
    ++r.count;
  }
}

// A line in any form: the probe fields read the plain way or the general way,
// the day stamp after the line's last blank.
[[gnu::noinline]] bool CountAnySampleLine(std::string_view line, int day, DayRunning& running) {
  std::array<int, kProbeCount> values{};
  // A plain value outside 16 bits is outside the valid range too: the range
  // test covers it. The general reader gives 0 for such a value, so there
  // the flag must be kept.
  std::array<bool, kProbeCount> inRange{true, true, true, true, true};
  if (!PlainProbeFields(line, values) && !GeneralProbeFields(line, values, inRange)) return false;
  const std::size_t blank = line.rfind(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view stampField = line.substr(blank + 1);
  int stamp = 0;
  if (!(PlainWhole(stampField, stamp) || ParseWholeNumber(stampField, stamp)) || stamp != day) return false;
  AddValues(values, inRange, running);
  return true;
}

// AddSampleLine's work, on running totals. The usual line (plain probe
// fields, a day stamp of digits after the last blank) is read here at once;
// any other goes to CountAnySampleLine, which gives the same for this one.
inline bool CountSampleLine(std::string_view line, int day, DayRunning& running) {
  std::array<int, kProbeCount> values;
  if (!PlainProbeFields(line, values)) return CountAnySampleLine(line, day, running);
  // The stamp read backwards: a run of digits after a blank.
  const char* const begin = line.data();
  const char* p = begin + line.size();
  int stamp = 0;
  int scale = 1;
  int digits = 0;
  while (p != begin && digits < 9) {
    const unsigned digit = static_cast<unsigned char>(p[-1]) - unsigned{'0'};
    if (digit > 9) break;
    stamp += static_cast<int>(digit) * scale;
    scale *= 10;
    ++digits;
    --p;
  }
  if (digits == 0 || p == begin || p[-1] != ' ') return CountAnySampleLine(line, day, running);
  if (stamp != day) return false;
  static constexpr std::array<bool, kProbeCount> kAllInRange{true, true, true, true, true};
  AddValues(values, kAllInRange, running);
  return true;
}

DayRunning RunningOf(const std::array<DayProbeStats*, kProbeCount>& stats) {
  DayRunning running;
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const DayProbeStats& s = *stats[p];
    if (s.count > 0) running[p] = {s.min, s.max, s.sum, s.count};
  }
  return running;
}

void StoreRunning(const DayRunning& running, const std::array<DayProbeStats*, kProbeCount>& stats) {
  for (std::size_t p = 0; p < kProbeCount; ++p) {
    const Running& r = running[p];
    DayProbeStats& s = *stats[p];
    if (r.count == 0) continue;  // a day without valid samples keeps the defaults
    s.min = r.min;
    s.max = r.max;
    s.sum = r.sum;
    s.count = r.count;
  }
}

}  // namespace

bool AddSampleLine(std::string_view line, int day, std::array<DayProbeStats*, kProbeCount> stats) {
  DayRunning running = RunningOf(stats);
  if (!CountSampleLine(line, day, running)) return false;
  StoreRunning(running, stats);
  return true;
}

MonthLoad LoadMonthStats(const std::filesystem::path& folder, int address, int year, int month,
                         const std::function<void(const HistoryFileEntry&)>& onFile) {
  MonthLoad load;
  MonthStats& m = load.stats;
  m.year = year;
  m.month = month;
  m.days = UltimoGiorno(year, month);
  std::vector<char> buffer;
  for (int d = 1; d <= m.days; ++d) {
    HistoryFileEntry entry{d, HistoryFileName(folder, address, year, month, d), FileVerdict::Failed};
    const OpenFile file(entry.path);
    if (file.fd() < 0) {
      const int reason = errno;
      // No file for the day is the usual gap; one that is there but cannot be opened stops the month.
      std::error_code ec;
      if (reason != ENOENT && reason != ENOTDIR && std::filesystem::exists(entry.path, ec)) {
        load.error = MonthLoadError{entry.path, kErrorFileAccess,
                                    "Path/File access error: " + Quoted(entry.path) +
                                        (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : "")};
        return load;
      }
    } else {
      std::array<DayProbeStats*, kProbeCount> stats{};
      for (int p = 0; p < kProbeCount; ++p) stats[static_cast<std::size_t>(p)] = &m.at(p, d);
      DayRunning running;
      bool header = false;
      int samples = 0;
      const bool read = ForEachDayLine(file.fd(), buffer, [&](std::string_view line) {
        if (!header) {
          header = true;
          return true;
        }
        ++samples;
        CountSampleLine(line, d, running);
        return samples < kDaySamples;
      });
      StoreRunning(running, stats);
      if (!read) {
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
