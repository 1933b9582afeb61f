#include "platform/PortLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/SystemErrorText.h"

namespace tarn {
namespace {

// A lock file is its process number and, in some programs' form, a few short
// lines (Qt's adds the program's and the machine's names); more is no lock.
constexpr off_t kLockFileBytes = 1024;

std::string OwnerName(uid_t uid) {
  if (const struct passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return std::to_string(uid);
}

// What stands in the lock's place when it is no regular file.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "un tube nommé (FIFO)";
  if (S_ISDIR(mode)) return "un dossier";
  if (S_ISLNK(mode)) return "un lien symbolique";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "un périphérique";
  if (S_ISSOCK(mode)) return "une socket";
  return "un fichier spécial";
}

// The process number a lock file holds: ten ASCII digits (leading blanks) and
// a newline, the first of several lines, or a 4-byte binary number (the old
// form); 0 when it holds none.
long long PidOf(const std::string& bytes) {
  const bool text = bytes.find_first_not_of(" \t\r\n0123456789") == std::string::npos ||
                    bytes.size() != sizeof(std::int32_t);
  if (!text) {
    std::int32_t pid = 0;
    std::memcpy(&pid, bytes.data(), sizeof pid);
    return pid > 0 ? pid : 0;
  }
  std::size_t i = bytes.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  long long pid = 0;
  std::size_t digits = 0;
  for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    if (++digits > 10) return 0;
    pid = pid * 10 + (bytes[i] - '0');
  }
  if (digits == 0) return 0;
  if (i < bytes.size() && std::strchr(" \t\r\n", bytes[i]) == nullptr) return 0;
  return pid > 0 && pid <= INT_MAX ? pid : 0;
}

bool ProcessAlive(long long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

class LockFolder {
 public:
  explicit LockFolder(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~LockFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  LockFolder(const LockFolder&) = delete;
  LockFolder& operator=(const LockFolder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads the lock file `name` of the folder without following a link nor
// blocking. False with `why` when it is no regular file of a lock's size or
// cannot be read; `gone` when it vanished meanwhile.
bool ReadLock(int dir, const char* name, struct stat& st, std::string& bytes, std::string& why, bool& gone) {
  gone = false;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    gone = errno == ENOENT;
    why = "ne peut être lu (" + SystemErrorText(errno) + ")";
    return false;
  }
  // Looked at before it is opened: a FIFO would block the open, a device
  // might act on it.
  if (!S_ISREG(st.st_mode)) {
    why = std::string("est ") + KindOf(st.st_mode);
    return false;
  }
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    gone = errno == ENOENT;
    why = errno == ELOOP ? std::string("est un lien symbolique") : "ne peut être lu (" + SystemErrorText(errno) + ")";
    return false;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
    ::close(fd);
    gone = true;  // replaced between the look and the open: looked at again
    return false;
  }
  st = now;
  if (st.st_size > kLockFileBytes) {
    ::close(fd);
    why = "fait " + std::to_string(static_cast<long long>(st.st_size)) + " octets, trop pour un verrou";
    return false;
  }
  bytes.assign(static_cast<std::size_t>(kLockFileBytes) + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "ne peut être lu (" + SystemErrorText(errno) + ")";
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (got > static_cast<std::size_t>(kLockFileBytes)) {
    why = "fait plus de " + std::to_string(static_cast<long long>(kLockFileBytes)) + " octets, trop pour un verrou";
    return false;
  }
  return true;
}

}  // namespace

std::string PortLock::Folder() {
  const char* env = std::getenv("TARN_LOCK_DIR");
  return env != nullptr && env[0] != '\0' ? std::string(env) : std::string("/var/lock");
}

std::string PortLock::FileName(const std::string& device) {
  std::string name = device;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

PortLock::Result PortLock::acquire(const std::string& device) {
  release();
  reason_.clear();
  foreign_ = false;
  const std::string folderPath = Folder();
  const std::string name = FileName(device);
  const std::string lockPath = folderPath + "/" + name;
  const LockFolder folder(folderPath);
  if (folder.fd() < 0) {
    reason_ = "le dossier des verrous " + folderPath + " ne peut être ouvert (" + SystemErrorText(errno) + ")";
    return Result::Unwritable;
  }

  // The lock is written whole under a name of this process, then linked to
  // the lock's name: the lock appears complete or not at all.
  const std::string temp = "LTMP." + std::to_string(::getpid());
  const std::string tempPath = folderPath + "/" + temp;
  ::unlinkat(folder.fd(), temp.c_str(), 0);  // left by an ended process of this number
  const int fd = ::openat(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason_ = "le dossier des verrous " + folderPath + " n'accepte pas de nouveau fichier (" + SystemErrorText(errno) + ")";
    return Result::Unwritable;
  }
  EndFileSlot tempSlot;
  tempSlot.hold(tempPath.c_str());
  char line[16];
  const int length = std::snprintf(line, sizeof line, "%10d\n", static_cast<int>(::getpid()));
  // Readable by every program that looks for the holder, whatever the umask.
  const bool written = ::fchmod(fd, 0644) == 0 && ::write(fd, line, static_cast<std::size_t>(length)) == length;
  const int writeError = errno;
  struct stat made {};
  ::fstat(fd, &made);
  ::close(fd);
  if (!written) {
    ::unlinkat(folder.fd(), temp.c_str(), 0);
    reason_ = "le verrou " + lockPath + " ne peut être écrit (" + SystemErrorText(writeError) + ")";
    return Result::Unwritable;
  }

  Result result = Result::Held;
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (::linkat(folder.fd(), temp.c_str(), folder.fd(), name.c_str(), 0) == 0) {
      lockPath_ = lockPath;
      device_ = made.st_dev;
      inode_ = made.st_ino;
      endSlot_.hold(lockPath_.c_str());
      result = Result::Taken;
      break;
    }
    if (errno != EEXIST) {
      reason_ = "le verrou " + lockPath + " ne peut être fait (" + SystemErrorText(errno) + ")";
      result = Result::Unwritable;
      break;
    }
    struct stat st {};
    std::string bytes, why;
    bool gone = false;
    const bool read = ReadLock(folder.fd(), name.c_str(), st, bytes, why, gone);
    if (!read && gone) continue;
    foreign_ = st.st_uid != ::geteuid();
    const std::string whose = "le verrou " + lockPath + (foreign_ ? " de l'utilisateur " + OwnerName(st.st_uid) : "");
    if (!read) {
      reason_ = whose + " " + why;
      result = Result::Refused;
      break;
    }
    const long long pid = PidOf(bytes);
    if (pid == 0) {
      reason_ = whose + " ne contient aucun numéro de processus";
      result = Result::Refused;
      break;
    }
    if (pid == ::getpid() || ProcessAlive(pid)) {
      reason_ = "verrou " + lockPath + (foreign_ ? " de l'utilisateur " + OwnerName(st.st_uid) : "") +
                ", processus " + std::to_string(pid);
      result = Result::Held;
      break;
    }
    // The process has ended: its lock is taken over, if it is still the
    // file read.
    struct stat again {};
    if (::fstatat(folder.fd(), name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (again.st_ino != st.st_ino || again.st_dev != st.st_dev) continue;
    if (::unlinkat(folder.fd(), name.c_str(), 0) != 0 && errno != ENOENT) {
      reason_ = whose + " (processus " + std::to_string(pid) + ", terminé) ne peut être retiré (" +
                SystemErrorText(errno) + ")";
      result = Result::Refused;
      break;
    }
  }
  if (result == Result::Held && reason_.empty()) reason_ = "verrou " + lockPath;
  ::unlinkat(folder.fd(), temp.c_str(), 0);
  return result;
}

void PortLock::release() {
  if (lockPath_.empty()) return;
  // Only the file this object made: a lock another program put in its place
  // (after removing this one) stays: the same file, still holding this
  // process's number (a file number is soon given again).
  bool ours = false;
  const int fd = ::open(lockPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    char bytes[32];
    char line[16];
    const int length = std::snprintf(line, sizeof line, "%10d\n", static_cast<int>(::getpid()));
    ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == inode_ && st.st_dev == device_ &&
           ::read(fd, bytes, sizeof bytes) == length && std::memcmp(bytes, line, static_cast<std::size_t>(length)) == 0;
    ::close(fd);
  }
  if (ours) ::unlink(lockPath_.c_str());
  endSlot_.release();
  lockPath_.clear();
}

}  // namespace tarn
