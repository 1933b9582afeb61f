#include "monthly/MonthStats.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>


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

// The lines of one day file, read in blocks: a month report reads 22,000
// lines, and a stream call per line cost more than reducing them. The line
// rules are LineReader's: LF ends a line, a CR before it is dropped, a final
// line end gives no further empty line, and a line longer than 64 KiB ends
// the reading (as an incomplete file). A line is valid until the next call.
class DayFileLines {
 public:
  // `buffer` is kept from file to file by the caller, so that a month needs one allocation.
  DayFileLines(std::istream& in, std::vector<char>& buffer) : in_(in), buffer_(buffer) {}

  bool next(std::string_view& line) {
    for (;;) {
      const std::size_t held = end_ - begin_;
      const char* const first = buffer_.data() + begin_;
      const void* const lf = held != 0 ? std::memchr(first, '\n', held) : nullptr;
      if (lf != nullptr || (eof_ && held != 0)) {
        const char* const stop = lf != nullptr ? static_cast<const char*>(lf) : first + held;
        std::size_t length = static_cast<std::size_t>(stop - first);
        begin_ += length + (lf != nullptr ? 1 : 0);
        if (length != 0 && first[length - 1] == '\r') --length;
        if (length > kMaxLine) return stopTooLong();
        line = std::string_view(first, length);
        return true;
      }
      if (eof_ || failed_ || tooLong_) return false;
      // A line longer than the limit (less its CR) cannot end in the bytes to come.
      if (held > kMaxLine + 1) return stopTooLong();
      if (held != 0 && begin_ != 0) std::memmove(buffer_.data(), first, held);
      begin_ = 0;
      end_ = held;
      if (buffer_.size() < end_ + kBlock) buffer_.resize(end_ + kBlock);
      in_.read(buffer_.data() + end_, static_cast<std::streamsize>(kBlock));
      end_ += static_cast<std::size_t>(in_.gcount());
      if (in_.bad()) {
        failed_ = true;
        return false;
      }
      if (in_.eof()) eof_ = true;
    }
  }
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::size_t kMaxLine = 65536;

  bool stopTooLong() {
    tooLong_ = true;
    begin_ = end_ = 0;
    eof_ = true;
    return false;
  }

  std::istream& in_;
  std::vector<char>& buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool tooLong_ = false;
};

}  // namespace

bool AddSampleLine(std::string_view line, int day, std::array<DayProbeStats*, kProbeCount> stats) {
  std::array<int, kProbeCount> values{};
  std::array<bool, kProbeCount> inRange{};
  if (PlainProbeFields(line, values)) {
    for (std::size_t p = 0; p < kProbeCount; ++p) {
      inRange[p] = values[p] >= std::numeric_limits<std::int16_t>::min() &&
                   values[p] <= std::numeric_limits<std::int16_t>::max();
    }
  } else if (!GeneralProbeFields(line, values, inRange)) {
    return false;
  }
  const std::size_t blank = line.rfind(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view stampField = line.substr(blank + 1);
  int stamp = 0;
  if (!(PlainWhole(stampField, stamp) || ParseWholeNumber(stampField, stamp)) || stamp != day) return false;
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
  std::vector<char> buffer;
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
      DayFileLines reader(in, buffer);
      std::string_view line;
      int samples = 0;
      const bool header = reader.next(line);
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
