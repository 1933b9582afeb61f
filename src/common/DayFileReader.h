#pragma once
// The one reader of a daily history file (.log): it opens the file and hands
// out its lines by LineReader's rules (LF or CR LF, no empty line after a
// final line end, a bound on the line length held while reading). What a line
// means is the caller's: the history chart, the month report and the monthly
// chart each read the fields their own way on top of it. Qt-free.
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

#include "common/Fields.h"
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

}  // namespace tarn
