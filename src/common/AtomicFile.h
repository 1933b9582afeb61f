#pragma once
// The one durable writer of the program's files (history, events, reports,
// pictures): the bytes go to a temporary file created exclusively beside the
// target, every write is checked, and commit() flushes it to the disk, renames
// it over the target and flushes the folder, so that after a crash or a power
// cut the target is either the old file or the whole new one. A failure at any
// step removes the temporary, leaves the target as it was and keeps the reason.
// A target that is a symbolic link is replaced by the new file, not written
// through. The replacement keeps the replaced file's mode and, where the user
// may set it, its group: a 0600 report stays 0600.
//
// The target is checked before anything is made (CheckWriteTarget) and again
// just before the rename, so no writer replaces a FIFO, a device or another
// user's name in a shared folder. A writer that has work to do first (pages
// to fetch, a PDF to build) calls CheckWriteTarget itself before that work.
// Qt-free (POSIX).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/GuaranteedEnd.h"

namespace tarn {

// The reasons of a refused target that are not the system's own errors.
enum class WriteTargetError {
  NotRegular = 1,  // a FIFO, a device or a socket in the target's place
  EmptyName,       // a path without a file name
};
const std::error_category& WriteTargetCategory();
std::error_code make_error_code(WriteTargetError e);

// Why `target` cannot be written the way AtomicFile writes it; an empty code
// when it can. Refused, each with its reason (SystemErrorText of the code:
// "permission refusée", "ce n'est pas un fichier ordinaire", ...):
// - a folder that is missing, not a folder, or in which the user may not
//   create files and rename them (the effective ids count);
// - in a folder with the sticky bit (a shared one, as /tmp is), a name that
//   belongs to another user, a symbolic link included: only its owner, the
//   folder's owner or root may replace it;
// - anything but nothing, a regular file or a symbolic link (which the rename
//   replaces, leaving what it names alone) in the target's place.
std::error_code CheckWriteTarget(const std::filesystem::path& target);

inline constexpr const char* kCannotCreatePrefix = "Impossible de cr\u00E9er le fichier ";
// "Impossible de créer le fichier <path> : <reason>", the text of a refused target.
std::string CannotCreateText(const std::filesystem::path& file, std::string_view reason);

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();  // removes the temporary unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Checks the target (CheckWriteTarget), then creates the temporary (mode
  // 0666 less the umask). False: error() and reason() say why.
  bool open();
  // Appends bytes; false (and the temporary removed) when they could not all
  // be written.
  bool write(std::string_view bytes);
  // Checks the target again, gives the temporary the mode and group of the
  // file it replaces, then flush, fsync, rename over the target, fsync of the
  // folder. False: the target is untouched and the temporary removed.
  bool commit();
  // Gives up: the temporary is removed, the target untouched.
  void abandon();

  bool isOpen() const { return fd_ >= 0; }
  bool committed() const { return committed_; }
  std::size_t bytesWritten() const { return written_; }
  // The reason of the last failure, in French, naming the target.
  const std::string& error() const { return error_; }
  // The bare reason of the last failure, in French ("permission refusée", "ce
  // n'est pas un fichier ordinaire"); empty when none.
  std::string reason() const;
  // The system's error number (errno) of the last failure, EINVAL for a
  // target that is no regular file, ENOENT for an empty name; 0 when none.
  int errorNumber() const;
  std::error_code errorCode() const { return code_; }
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
  bool fail(const std::string& what, std::error_code code);
  bool keepAttributes();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  EndFileSlot endSlot_;  // the temporary, removed by a forced end
  int fd_ = -1;
  std::size_t written_ = 0;
  bool committed_ = false;
  std::string error_;
  std::error_code code_;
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

namespace std {
template <>
struct is_error_code_enum<tarn::WriteTargetError> : true_type {};
}  // namespace std
