#pragma once
// The one durable writer of the program's files (history, events, reports,
// pictures): the bytes go to a temporary file created exclusively beside the
// target, every write is checked, and commit() flushes it to the disk, renames
// it over the target and flushes the folder, so that after a crash or a power
// cut the target is either the old file or the whole new one. A failure at any
// step removes the temporary, leaves the target as it was and keeps the reason.
// A target that is a symbolic link is replaced by the new file, not written
// through. Qt-free (POSIX).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarn {

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();  // removes the temporary unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary (mode 0666 less the umask). False: error() says why.
  bool open();
  // Appends bytes; false (and the temporary removed) when they could not all
  // be written.
  bool write(std::string_view bytes);
  // Flush, fsync, rename over the target, fsync of the folder. False: the
  // target is untouched and the temporary removed.
  bool commit();
  // Gives up: the temporary is removed, the target untouched.
  void abandon();

  bool isOpen() const { return fd_ >= 0; }
  bool committed() const { return committed_; }
  std::size_t bytesWritten() const { return written_; }
  // The reason of the last failure, in French, naming the target.
  const std::string& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }
  // The temporary's path while it is open (tests, attribute copies).
  const std::filesystem::path& temporary() const { return temp_; }
  // The descriptor of the open temporary (to copy attributes before commit).
  int descriptor() const { return fd_; }

  // The steps a test can make fail (a full disk, a failing rename).
  enum class Step { Create, Write, Sync, Rename };
  // When set, a step for which it returns true fails as the system would.
  static std::function<bool(Step)>& faultForTests();

 private:
  bool fail(const std::string& what, int err);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::size_t written_ = 0;
  bool committed_ = false;
  std::string error_;
};

// Writes text lines ending with CR LF, the line end of every text file the
// program writes.
class LineWriter {
 public:
  explicit LineWriter(AtomicFile& file) : file_(file) {}
  bool line(std::string_view text);  // text + "\r\n"; false on failure
  std::size_t lines() const { return lines_; }

 private:
  AtomicFile& file_;
  std::size_t lines_ = 0;
};

}  // namespace tarn
