#pragma once
// The one reader of a daily history file (.log): it opens the file and hands
// out its lines by LineReader's rules (LF or CR LF, no empty line after a
// final line end, a bound on the line length held while reading), and the one
// walk over them (ReadDaySamples: the header, then at most a day of sample
// lines). What a line means is the caller's: the history chart, the month
// report and the monthly chart each read the fields their own way on top of
// it (the day stamp one way for all, CutSampleLine). Qt-free.
//
// The rule of both monthly windows (the report and the chart) for a day's
// file:
//   - Missing: no file for the day, a day without samples (a gap in the chart,
//     "FAILED" in the report's list); the month goes on.
//   - NotRegular or Unreadable: something is there that is never read (a
//     folder, a FIFO, a device, a file of /proc or /sys, or a file that cannot
//     be opened): the month's load stops with error 75, whose text names the
//     file and says why (reason()), and nothing of the month is drawn or
//     written. A silent gap would pass a month with a day that the user
//     believes is there for a month without it.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/RegularFile.h"

namespace tarn {

// Longest line the readers take, bytes: a sample line is about 40.
inline constexpr std::size_t kDayLineLimit = 65536;

class DayFileReader {
 public:
  enum class Open {
    Ok,
    Missing,     // no such file
    NotRegular,  // a folder, a FIFO, a device or a file of /proc or /sys: never read
    Unreadable,  // there, but it cannot be opened (no access, ...)
  };

  explicit DayFileReader(std::size_t maxLineLength = kDayLineLimit);
  ~DayFileReader();
  DayFileReader(const DayFileReader&) = delete;
  DayFileReader& operator=(const DayFileReader&) = delete;

  // Opens a day file for reading. Only a regular file is opened, and only the
  // bytes it holds when it is opened are read: reading a FIFO, a terminal or
  // /proc/kmsg would wait for bytes that may never come, with the panel frozen.
  Open open(const std::filesystem::path& path);
  int openError() const { return openError_; }  // errno of a failed open
  // Why the last open was refused, in the system's words: "ce n'est pas un
  // fichier ordinaire", or the system's text of the failed open; empty after
  // Ok.
  std::string reason() const;

  // The lines of the open file (see LineReader).
  LineReader& lines() { return *lines_; }
  // Bytes the reader holds: the line buffer and the block read from the file.
  std::size_t bufferBytes() const;
  // Bytes read from the file so far.
  std::size_t bytesRead() const;

 private:
  class FileBuffer;
  std::size_t max_;
  int openError_ = 0;
  RegularFileRead::Result refused_ = RegularFileRead::Result::NotFound;  // of the last open
  std::unique_ptr<FileBuffer> file_;
  std::unique_ptr<std::istream> in_;
  std::unique_ptr<LineReader> lines_;
};

// How the reading of a day file's lines ended.
enum class DayLinesEnd {
  Complete,   // the header and all 720 sample lines
  Short,      // the lines ended before: no header, or fewer sample lines
  TooLong,    // a line over the reader's bound ended the reading
  ReadError,  // the file could not be read (not the end of the file)
  Stopped,    // the caller's own rule refused a line
};

struct DayLinesRead {
  DayLinesEnd end = DayLinesEnd::Short;
  bool header = false;  // the header line was read
  int samples = 0;      // sample lines handed on, a refused one included
};

// The one walk over a day file's lines: the header line, handed to
// onHeader(line), then up to 720 sample lines, each handed to
// onSample(index 0..719, line), which returns false to stop the reading there.
// Lines after the 720th are not read. The views are valid during the call only.
template <class OnHeader, class OnSample>
DayLinesRead ReadDaySamples(LineReader& lines, OnHeader&& onHeader, OnSample&& onSample) {
  DayLinesRead read;
  std::string_view line;
  const auto ended = [&lines] {
    if (lines.tooLong()) return DayLinesEnd::TooLong;
    return lines.failed() ? DayLinesEnd::ReadError : DayLinesEnd::Short;
  };
  if (!lines.next(line)) {
    read.end = ended();
    return read;
  }
  read.header = true;
  onHeader(line);
  while (read.samples < kDaySamples) {
    if (!lines.next(line)) {
      read.end = ended();
      return read;
    }
    const int index = read.samples++;
    if (!onSample(index, line)) {
      read.end = DayLinesEnd::Stopped;
      return read;
    }
  }
  read.end = DayLinesEnd::Complete;
  return read;
}

// The complete-day rule, whether a day's file must be fetched again: a day
// file is complete when it holds exactly the header and the 720 sample lines
// (kDayFileLines, counted by LineReader's rules, none over kDayLineLimit) and
// its last line ends with its line end. A file of fewer lines lacks samples;
// one whose last line lost its end was cut while it was written (a full disk,
// a copy stopped short) and may lack the end of that line. `bytes` is the
// whole file.
bool IsCompleteDayText(std::string_view bytes);
// The same for the file at `path`, read through the one reader (a file that
// is missing, not regular or over kMaxDayFileBytes is not complete).
bool IsCompleteDayFile(const std::filesystem::path& path);
// The most a day file may hold to be read whole by IsCompleteDayFile: a
// complete one is about 30 KB.
inline constexpr std::size_t kMaxDayFileBytes = std::size_t{16} << 20;

// The same for a reader that has no use for the header line.
template <class OnSample>
DayLinesRead ReadDaySamples(LineReader& lines, OnSample&& onSample) {
  return ReadDaySamples(lines, [](std::string_view) {}, std::forward<OnSample>(onSample));
}

}  // namespace tarn
