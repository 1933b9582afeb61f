#include "common/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "common/SystemErrorText.h"

namespace tarn {

std::string RegularFileRead::reason() const {
  switch (result) {
    case Result::Ok: return {};
    case Result::NotRegular: return "ce n'est pas un fichier ordinaire";
    case Result::TooLarge: return "fichier trop grand";
    case Result::NotFound:
    case Result::ReadFailed: return SystemErrorText(errorNumber);
  }
  return {};
}

namespace {

// Not a file to read whole: not regular, or made as it is read (/proc, /sys).
bool MadeOrNotRegular(const struct stat& st, const struct statfs& fs) {
  return !S_ISREG(st.st_mode) || fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC || st.st_size < 0;
}

}  // namespace

RegularFileOpen OpenRegularFile(const std::filesystem::path& path) {
  using Result = RegularFileRead::Result;
  RegularFileOpen r;
  // Looked at before it is opened: opening a device has effects of its own
  // (a serial line's DTR goes up, a tape rewinds), so a path that is not a
  // regular file is never opened.
  struct stat before {};
  struct statfs beforeFs {};
  if (::stat(path.c_str(), &before) != 0 || ::statfs(path.c_str(), &beforeFs) != 0) {
    r.errorNumber = errno;
    return r;
  }
  if (MadeOrNotRegular(before, beforeFs)) {
    r.result = Result::NotRegular;
    return r;
  }
  // O_NONBLOCK: should a FIFO take the file's place meanwhile, opening it for
  // reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.errorNumber = errno;
    return r;
  }
  // Again on what was opened: the path may name another file by now.
  struct stat st {};
  struct statfs fs {};
  if (::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0) {
    r.errorNumber = errno;
    r.result = Result::ReadFailed;
  } else if (MadeOrNotRegular(st, fs)) {
    r.result = Result::NotRegular;
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    r.result = Result::Ok;
    r.fd = fd;
    r.size = static_cast<std::size_t>(st.st_size);
    return r;
  }
  ::close(fd);
  return r;
}

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
  using Result = RegularFileRead::Result;
  RegularFileRead r;
  const RegularFileOpen file = OpenRegularFile(path);
  r.result = file.result;
  r.errorNumber = file.errorNumber;
  if (!r.ok()) return r;
  if (file.size > maxBytes) {
    r.result = Result::TooLarge;
  } else {
    // What the file holds at its opening; bytes appended meanwhile are not waited for.
    r.bytes.resize(file.size);
    std::size_t got = 0;
    while (got < file.size) {
      const ssize_t n = ::read(file.fd, r.bytes.data() + got, file.size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r.errorNumber = errno;
        r.result = Result::ReadFailed;
        break;
      }
      if (n == 0) break;  // the file shrank since its size was taken
      got += static_cast<std::size_t>(n);
    }
    r.bytes.resize(got);
  }
  ::close(file.fd);
  if (!r.ok()) r.bytes.clear();
  return r;
}

}  // namespace tarn
