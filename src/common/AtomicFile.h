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
// The target's folder is opened once, at open(), and every step works
// relative to it (the check, the temporary's creation, the rename, the
// temporary's removal, the folder's flush): a folder renamed or moved during
// the work still gets its temporary removed, and the name checked is the name
// replaced. The target is checked before anything is made (CheckWriteTarget)
// and again just before the rename, so no writer replaces a FIFO, a device,
// a read-only file of the user's or another user's name in a shared folder. A
// writer that has work to do first (pages to fetch, a PDF to build) calls
// CheckWriteTarget itself before that work. Qt-free (POSIX).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

#include "common/GuaranteedEnd.h"

namespace tarn {

// The reasons of a refused target that are not the system's own errors.
enum class WriteTargetError {
  NotRegular = 1,  // a FIFO, a device or a socket in the target's place
  EmptyName,       // a path without a file name
  ReadOnly,        // the user's own file, its write permission taken away
  Changed,         // another file put at the name while the new one was written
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
//   replaces, leaving what it names alone) in the target's place;
// - a file of the user's own without its owner's write permission (made
//   read-only on purpose: no retry mends that).
std::error_code CheckWriteTarget(const std::filesystem::path& target);
// The same check of the name `name` in the folder open as `folder` (a
// descriptor, O_PATH or read-only): nothing is looked up by path again.
std::error_code CheckWriteTargetAt(int folder, const std::string& name);

inline constexpr const char* kCannotCreatePrefix = "Impossible de cr\u00E9er le fichier ";
// What the user can do about a refused target, the last words of every refusal.
inline constexpr const char* kRefusalCure = "choisissez un autre nom ou un autre dossier";
// "<reason> ; choisissez un autre nom ou un autre dossier": a refusal's
// reason followed by its cure.
std::string ReasonAndCure(std::string_view reason);
// "Impossible de créer le fichier <path> : <reason> ; <cure>", the text of a
// refused target.
std::string CannotCreateText(const std::filesystem::path& file, std::string_view reason);

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();  // removes the temporary unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Opens the target's folder, checks the target in it (CheckWriteTargetAt),
  // then creates the temporary there (mode 0666 less the umask). False:
  // error() and reason() say why.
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
  // The temporary's path while it is open, as it was when made (tests,
  // messages); the folder may have moved since.
  const std::filesystem::path& temporary() const { return temp_; }
  // The temporary's name inside folderDescriptor(), while it exists: what
  // removes it (unlinkat) wherever the folder went.
  const std::string& temporaryName() const { return tempName_; }
  // The target's folder, open from open() until the work ends; -1 otherwise.
  int folderDescriptor() const { return dirFd_; }
  // The descriptor of the open temporary (to copy attributes before commit).
  int descriptor() const { return fd_; }

  // The steps a test can make fail (a full disk, a failing rename).
  enum class Step { Create, Write, Sync, Rename };
  // When set, a step for which it returns true fails as the system would.
  static std::function<bool(Step)>& faultForTests();
  // The errno a failed Create step gives (0: EACCES), e.g. EBUSY for a
  // failure a retry may mend.
  static int& faultErrorForTests();

 private:
  bool fail(const std::string& what, int err);
  bool fail(const std::string& what, std::error_code code);
  bool refuse(const std::string& what, std::error_code code);
  bool keepAttributes(const struct stat& old);
  // Where the temporary comes into being and goes (removed or renamed into
  // place): the one pair of places that knows a temporary is in progress.
  // A forced end (a signal's second stage) removes a temporary in progress.
  void temporaryMade() { endSlot_.hold(dirFd_, tempName_.c_str()); }
  void temporaryGone() { endSlot_.release(); }
  void closeFolder();

  std::filesystem::path target_;
  std::string name_;  // the target's name in its folder
  std::filesystem::path temp_;
  std::string tempName_;
  int dirFd_ = -1;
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
