#include "common/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/SystemErrorText.h"

namespace tarn {
namespace {

bool injected(AtomicFile::Step step) {
  auto& fault = AtomicFile::faultForTests();
  return fault && fault(step);
}

class TargetCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "write target"; }
  std::string message(int value) const override {
    switch (static_cast<WriteTargetError>(value)) {
      case WriteTargetError::NotRegular: return "ce n'est pas un fichier ordinaire";
      case WriteTargetError::EmptyName: return "nom de fichier vide";
      case WriteTargetError::ReadOnly: return "le fichier est en lecture seule";
      case WriteTargetError::Changed: return "le fichier a \u00E9t\u00E9 remplac\u00E9 pendant l'\u00E9criture";
    }
    return "cible refus\u00E9e";
  }
  // A read-only file is a refused permission to whoever compares the code
  // with the standard conditions (std::errc::permission_denied).
  std::error_condition default_error_condition(int value) const noexcept override {
    if (static_cast<WriteTargetError>(value) == WriteTargetError::ReadOnly) {
      return std::make_error_condition(std::errc::permission_denied);
    }
    return {value, *this};
  }
};

std::error_code SystemError(int err) { return {err != 0 ? err : EIO, std::generic_category()}; }

// A name for the temporary: hidden, random, and within the usual 255-byte
// name limit however long the target's name is.
std::string drawTemporaryName(const std::string& target, std::mt19937_64& rng) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix = ".";
  for (int i = 0; i < 8; ++i) suffix += kDigits[rng() % 36];
  suffix += ".tmp";
  std::string stem = target;
  const std::size_t room = 255 - 1 - suffix.size();  // 1 for the leading '.'
  if (stem.size() > room) stem.resize(room);
  return "." + stem + suffix;
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
  return target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
}

// The folder as a descriptor that needs no read right on it (O_PATH): every
// later step names files relative to it.
int openFolder(const std::filesystem::path& folder) {
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The check, with what stands at the name now (`old.st_mode` 0 when nothing).
std::error_code checkAt(int folder, const std::string& name, struct stat& old) {
  old = {};
  if (name.empty() || name == "." || name == "..") return name.empty() ? std::error_code(WriteTargetError::EmptyName) : SystemError(EISDIR);
  struct stat dir {};
  if (::fstat(folder, &dir) != 0) return SystemError(errno);
  if (!S_ISDIR(dir.st_mode)) return SystemError(ENOTDIR);
  // The temporary is created in the folder, then renamed over the target:
  // both need the right to write and to search it (with the effective ids).
  if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return SystemError(errno);
  if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    old = {};
    return errno == ENOENT ? std::error_code() : SystemError(errno);
  }
  // In a folder with the sticky bit only the name's owner, the folder's owner
  // or root may replace the name, whatever it names: a link is no exception.
  const uid_t me = ::geteuid();
  if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && old.st_uid != me && dir.st_uid != me) return SystemError(EPERM);
  if (S_ISLNK(old.st_mode)) return {};  // the rename replaces the link itself
  if (S_ISDIR(old.st_mode)) return SystemError(EISDIR);
  if (!S_ISREG(old.st_mode)) return WriteTargetError::NotRegular;
  // The user took the write right off a file of his own: he keeps it as it is.
  if (old.st_uid == me && (old.st_mode & S_IWUSR) == 0) return WriteTargetError::ReadOnly;
  return {};
}

// The same file (or the same nothing) at a name, seen twice.
bool sameEntry(const struct stat& a, const struct stat& b) {
  if (a.st_mode == 0 || b.st_mode == 0) return a.st_mode == b.st_mode;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

}  // namespace

const std::error_category& WriteTargetCategory() {
  static const TargetCategory category;
  return category;
}

std::error_code make_error_code(WriteTargetError e) { return {static_cast<int>(e), WriteTargetCategory()}; }

std::error_code CheckWriteTargetAt(int folder, const std::string& name) {
  struct stat old {};
  return checkAt(folder, name, old);
}

std::error_code CheckWriteTarget(const std::filesystem::path& target) {
  if (target.filename().empty()) return WriteTargetError::EmptyName;
  const int folder = openFolder(folderOf(target));
  if (folder < 0) return SystemError(errno);
  const std::error_code refused = CheckWriteTargetAt(folder, target.filename().string());
  ::close(folder);
  return refused;
}

std::string ReasonAndCure(std::string_view reason) { return std::string(reason) + " ; " + kRefusalCure; }

std::string CannotCreateText(const std::filesystem::path& file, std::string_view reason) {
  return kCannotCreatePrefix + file.string() + " : " + ReasonAndCure(reason);
}

std::function<bool(AtomicFile::Step)>& AtomicFile::faultForTests() {
  static std::function<bool(Step)> fault;
  return fault;
}

int& AtomicFile::faultErrorForTests() {
  static int error = 0;
  return error;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::fail(const std::string& what, int err) { return fail(what, SystemError(err)); }

bool AtomicFile::fail(const std::string& what, std::error_code code) {
  error_ = what + " " + target_.string() + " (" + SystemErrorText(code) + ")";
  code_ = code;
  abandon();
  return false;
}

// A target the check refuses: the reason and what the user can do.
bool AtomicFile::refuse(const std::string& what, std::error_code code) {
  fail(what, code);
  error_ += " ; ";
  error_ += kRefusalCure;
  return false;
}

std::string AtomicFile::reason() const { return SystemErrorText(code_); }

int AtomicFile::errorNumber() const {
  if (!code_) return 0;
  if (code_.category() == std::generic_category()) return code_.value();
  if (code_ == WriteTargetError::EmptyName) return ENOENT;
  return code_ == WriteTargetError::ReadOnly ? EACCES : EINVAL;
}

// The replaced file's permissions and, where the user may give it, its group
// pass to the temporary. A set-group-id bit goes only with its own group, a
// set-user-id bit only to a file of the same owner.
bool AtomicFile::keepAttributes(const struct stat& old) {
  if (!S_ISREG(old.st_mode)) return true;
  struct stat mine {};
  if (::fstat(fd_, &mine) != 0) return fail("Impossible de remplacer le fichier", errno);
  mode_t mode = old.st_mode & 07777;
  if (old.st_gid != mine.st_gid && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~S_ISGID;
  if (old.st_uid != mine.st_uid) mode &= ~S_ISUID;
  if (::fchmod(fd_, mode) != 0) return fail("Impossible de remplacer le fichier", errno);
  return true;
}

bool AtomicFile::open() {
  abandon();
  committed_ = false;
  written_ = 0;
  error_.clear();
  code_.clear();
  name_ = target_.filename().string();
  if (name_.empty()) return refuse("Impossible de cr\u00E9er le fichier", WriteTargetError::EmptyName);
  dirFd_ = openFolder(folderOf(target_));
  if (dirFd_ < 0) return refuse("Impossible de cr\u00E9er le fichier", SystemError(errno));
  if (const std::error_code refused = CheckWriteTargetAt(dirFd_, name_)) {
    return refuse("Impossible de cr\u00E9er le fichier", refused);
  }
  // Seeded once per thread: opening the system's random source for every
  // file cost more than writing a small one. A name taken already (the same
  // draw in a forked process) is refused by O_EXCL and drawn again.
  thread_local std::mt19937_64 rng = [] {
    std::random_device seed;
    return std::mt19937_64((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
  }();
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = drawTemporaryName(name_, rng);
    if (injected(Step::Create)) {
      const int error = faultErrorForTests();
      return fail("Impossible de cr\u00E9er le fichier", error != 0 ? error : EACCES);
    }
    fd_ = ::openat(dirFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ >= 0) {
      tempName_ = name;
      temp_ = folderOf(target_) / name;
      temporaryMade();
      return true;
    }
    if (errno != EEXIST) return fail("Impossible de cr\u00E9er le fichier", errno);
  }
  return fail("Impossible de cr\u00E9er le fichier", EEXIST);
}

bool AtomicFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "Fichier non ouvert : " + target_.string();
    return false;
  }
  while (!bytes.empty()) {
    if (injected(Step::Write)) return fail("Ecriture impossible dans le fichier", ENOSPC);
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("Ecriture impossible dans le fichier", errno);
    }
    if (n == 0) return fail("Ecriture impossible dans le fichier", EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "Fichier non ouvert : " + target_.string();
    return false;
  }
  // What stands at the target's place now: a FIFO or a device put there
  // since the temporary was made is not replaced either.
  struct stat checked {};
  if (const std::error_code refused = checkAt(dirFd_, name_, checked)) {
    return refuse("Impossible de remplacer le fichier", refused);
  }
  if (!keepAttributes(checked)) return false;
  if (injected(Step::Sync)) return fail("Ecriture impossible dans le fichier", EIO);
  if (::fsync(fd_) != 0) return fail("Ecriture impossible dans le fichier", errno);
  if (::close(fd_) != 0) {
    fd_ = -1;
    return fail("Ecriture impossible dans le fichier", errno);
  }
  fd_ = -1;
  // Last look, just before the rename: the name must still hold what was
  // checked (and whose attributes the new file took), not what was put there
  // while the data went to the disk.
  struct stat now {};
  if (const std::error_code refused = checkAt(dirFd_, name_, now)) return refuse("Impossible de remplacer le fichier", refused);
  if (!sameEntry(checked, now)) return refuse("Impossible de remplacer le fichier", WriteTargetError::Changed);
  if (injected(Step::Rename)) return fail("Impossible de remplacer le fichier", EACCES);
  if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0) {
    return fail("Impossible de remplacer le fichier", errno);
  }
  tempName_.clear();
  temp_.clear();
  temporaryGone();
  committed_ = true;
  // The rename itself is durable only once the folder is on the disk. The new
  // file is in place either way: a folder that cannot be synced (no right to
  // read it) is not a failure.
  const int dir = ::openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  closeFolder();
  return true;
}

void AtomicFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempName_.empty()) {
    // Relative to the folder it was made in, wherever that folder went.
    ::unlinkat(dirFd_, tempName_.c_str(), 0);
    tempName_.clear();
    temp_.clear();
    temporaryGone();
  }
  closeFolder();
}

void AtomicFile::closeFolder() {
  if (dirFd_ >= 0) {
    ::close(dirFd_);
    dirFd_ = -1;
  }
}

bool LineWriter::line(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 2);
  bytes.append(text);
  bytes.append("\r\n");
  if (!file_.write(bytes)) return false;
  ++lines_;
  return true;
}

}  // namespace tarn
