#pragma once
// Reading a whole file that the user (or a stored path) names, only when it is
// a regular file: a FIFO, a device or a folder is refused at once instead of
// blocking the interface, and no more than the size the file reports at its
// opening is read, so a file that grows meanwhile is not waited for. The day
// files' reader opens its files the same way. Qt-free (POSIX).

#include <cstddef>
#include <filesystem>
#include <string>

namespace tarn {

struct RegularFileRead {
  enum class Result {
    Ok,
    NotFound,    // missing, or no right to open it
    NotRegular,  // a folder, a FIFO, a device, a socket
    TooLarge,    // more than the reader's limit
    ReadFailed,  // a read error
  };
  Result result = Result::NotFound;
  std::string bytes;     // the whole file when Ok
  int errorNumber = 0;   // errno of a failed open or read
  bool ok() const { return result == Result::Ok; }
  // Why it was refused, in French ("ce n'est pas un fichier ordinaire", the
  // system's text of a failed open or read, ...); empty when Ok.
  std::string reason() const;
};

// A file opened for reading only when it is a regular one: `fd` is open
// (blocking, to be closed by the caller) when `result` is Ok, and `size` is
// what the file held at its opening. The files of /proc and /sys call
// themselves regular but are made as they are read (/proc/kmsg waits for the
// kernel's next message), so they count as not regular.
struct RegularFileOpen {
  RegularFileRead::Result result = RegularFileRead::Result::NotFound;
  int fd = -1;
  std::size_t size = 0;
  int errorNumber = 0;  // errno of a failed open or stat
};
RegularFileOpen OpenRegularFile(const std::filesystem::path& path);

// Opens `path` as OpenRegularFile does, checks that it is no longer than
// `maxBytes`, and reads it.
RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace tarn
