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
    }
    return "cible refus\u00E9e";
  }
};

std::error_code SystemError(int err) { return {err != 0 ? err : EIO, std::generic_category()}; }

// A name for the temporary: hidden, beside the target, random, and within the
// usual 255-byte name limit however long the target's name is.
std::filesystem::path temporaryName(const std::filesystem::path& target, std::mt19937_64& rng) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix = ".";
  for (int i = 0; i < 8; ++i) suffix += kDigits[rng() % 36];
  suffix += ".tmp";
  std::string stem = target.filename().string();
  const std::size_t room = 255 - 1 - suffix.size();  // 1 for the leading '.'
  if (stem.size() > room) stem.resize(room);
  return target.parent_path() / ("." + stem + suffix);
}

}  // namespace

const std::error_category& WriteTargetCategory() {
  static const TargetCategory category;
  return category;
}

std::error_code make_error_code(WriteTargetError e) { return {static_cast<int>(e), WriteTargetCategory()}; }

std::error_code CheckWriteTarget(const std::filesystem::path& target) {
  if (target.filename().empty()) return WriteTargetError::EmptyName;
  const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return SystemError(errno);
  if (!S_ISDIR(dir.st_mode)) return SystemError(ENOTDIR);
  // The temporary is created in the folder, then renamed over the target:
  // both need the right to write and to search it (with the effective ids).
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return SystemError(errno);
  struct stat old {};
  if (::lstat(target.c_str(), &old) != 0) return errno == ENOENT ? std::error_code() : SystemError(errno);
  // In a folder with the sticky bit only the name's owner, the folder's owner
  // or root may replace the name, whatever it names: a link is no exception.
  const uid_t me = ::geteuid();
  if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && old.st_uid != me && dir.st_uid != me) return SystemError(EPERM);
  if (S_ISLNK(old.st_mode)) return {};  // the rename replaces the link itself
  if (S_ISDIR(old.st_mode)) return SystemError(EISDIR);
  if (!S_ISREG(old.st_mode)) return WriteTargetError::NotRegular;
  return {};
}

std::string CannotCreateText(const std::filesystem::path& file, std::string_view reason) {
  return kCannotCreatePrefix + file.string() + " : " + std::string(reason);
}

std::function<bool(AtomicFile::Step)>& AtomicFile::faultForTests() {
  static std::function<bool(Step)> fault;
  return fault;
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

std::string AtomicFile::reason() const { return SystemErrorText(code_); }

int AtomicFile::errorNumber() const {
  if (!code_) return 0;
  if (code_.category() == std::generic_category()) return code_.value();
  return code_ == WriteTargetError::EmptyName ? ENOENT : EINVAL;
}

// The replaced file's permissions and, where the user may give it, its group
// pass to the temporary. A set-group-id bit goes only with its own group, a
// set-user-id bit only to a file of the same owner.
bool AtomicFile::keepAttributes() {
  struct stat old {};
  if (::lstat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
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
  if (const std::error_code refused = CheckWriteTarget(target_)) return fail("Impossible de cr\u00E9er le fichier", refused);
  // Seeded once per thread: opening the system's random source for every
  // file cost more than writing a small one. A name taken already (the same
  // draw in a forked process) is refused by O_EXCL and drawn again.
  thread_local std::mt19937_64 rng = [] {
    std::random_device seed;
    return std::mt19937_64((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
  }();
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp_ = temporaryName(target_, rng);
    if (injected(Step::Create)) {
      temp_.clear();
      return fail("Impossible de créer le fichier", EACCES);
    }
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ >= 0) {
      endSlot_.hold(temp_.c_str());
      return true;
    }
    if (errno != EEXIST) {
      const int err = errno;
      temp_.clear();
      return fail("Impossible de créer le fichier", err);
    }
  }
  temp_.clear();
  return fail("Impossible de créer le fichier", EEXIST);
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
  if (const std::error_code refused = CheckWriteTarget(target_)) return fail("Impossible de remplacer le fichier", refused);
  if (!keepAttributes()) return false;
  if (injected(Step::Sync)) return fail("Ecriture impossible dans le fichier", EIO);
  if (::fsync(fd_) != 0) return fail("Ecriture impossible dans le fichier", errno);
  if (::close(fd_) != 0) {
    fd_ = -1;
    return fail("Ecriture impossible dans le fichier", errno);
  }
  fd_ = -1;
  if (injected(Step::Rename)) return fail("Impossible de remplacer le fichier", EACCES);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    return fail("Impossible de remplacer le fichier", errno);
  }
  endSlot_.release();
  temp_.clear();
  committed_ = true;
  // The rename itself is durable only once the folder is on the disk. The new
  // file is in place either way: a folder that cannot be synced is not a failure.
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void AtomicFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    endSlot_.release();
    temp_.clear();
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
