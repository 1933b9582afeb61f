#include "common/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
  using Result = RegularFileRead::Result;
  RegularFileRead r;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.errorNumber = errno;
    r.result = Result::NotFound;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.errorNumber = errno;
    r.result = Result::ReadFailed;
  } else if (!S_ISREG(st.st_mode)) {
    r.result = Result::NotRegular;
  } else if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.result = Result::TooLarge;
  } else {
    // What the file holds at its opening; bytes appended meanwhile are not waited for.
    const auto size = static_cast<std::size_t>(st.st_size);
    r.bytes.resize(size);
    std::size_t got = 0;
    r.result = Result::Ok;
    while (got < size) {
      const ssize_t n = ::read(fd, r.bytes.data() + got, size - got);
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
  ::close(fd);
  if (!r.ok()) r.bytes.clear();
  return r;
}

}  // namespace tarn
