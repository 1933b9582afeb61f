#pragma once
// Reading a whole file that the user (or a stored path) names, only when it is
// a regular file: a FIFO, a device or a folder is refused at once instead of
// blocking the interface, and no more than the size the file reports at its
// opening is read, so a kernel file that reports no size (/proc/kmsg) reads as
// empty instead of waiting for data. Qt-free (POSIX).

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

// Opens `path` without blocking, checks on the opened file that it is a
// regular one no longer than `maxBytes`, and reads it.
RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace tarn
