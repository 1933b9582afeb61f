#include "common/PrivateFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/RegularFile.h"
#include "common/SystemErrorText.h"

namespace tarn {
namespace {

bool Fail(std::string* why, const std::filesystem::path& path, int error) {
  if (why) *why = path.string() + " : " + SystemErrorText(error);
  return false;
}

}  // namespace

bool CreatePrivateFolders(const std::filesystem::path& folder, std::string* why) {
  if (folder.empty()) return true;
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) == 0) {
      // The umask may have taken bits away, never added one: 0700 exactly.
      ::chmod(made.c_str(), 0700);
      continue;
    }
    const int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(made.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // A folder above that the user may not read (EACCES on "/home") still
    // lets the next part be made; only the last part's failure counts.
    if (error == EACCES && made != folder) continue;
    return Fail(why, made, error == EEXIST ? ENOTDIR : error);
  }
  return true;
}

bool CreatePrivateFile(const std::filesystem::path& file, std::string* why, bool* made) {
  if (made) *made = false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    if (made) *made = true;
    return true;
  }
  const int error = errno;
  if (error == EEXIST) return true;  // an existing file keeps its mode
  return Fail(why, file, error);
}

bool NarrowToOwner(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return false;
  return ::fchmod(fd, st.st_mode & 07700) == 0;
}

bool NarrowToOwner(const std::filesystem::path& file) {
  const RegularFileOpen opened = OpenRegularFile(file);
  if (opened.result != RegularFileRead::Result::Ok) return false;
  const bool narrowed = NarrowToOwner(opened.fd);
  ::close(opened.fd);
  return narrowed;
}

}  // namespace tarn
