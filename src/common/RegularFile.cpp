#include "common/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace tarn {

std::string RegularFileRead::reason() const {
  switch (result) {
    case Result::Ok: return {};
    case Result::NotRegular: return "ce n'est pas un fichier ordinaire";
    case Result::TooLarge: return "fichier trop grand";
    case Result::NotFound:
    case Result::ReadFailed: return std::strerror(errorNumber != 0 ? errorNumber : EIO);
  }
  return {};
}

RegularFileOpen OpenRegularFile(const std::filesystem::path& path) {
  using Result = RegularFileRead::Result;
  RegularFileOpen r;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.errorNumber = errno;
    return r;
  }
  struct stat st {};
  struct statfs fs {};
  if (::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0) {
    r.errorNumber = errno;
    r.result = Result::ReadFailed;
  } else if (!S_ISREG(st.st_mode) || fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC ||
             st.st_size < 0) {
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
