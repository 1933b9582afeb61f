#include "monthly/HistoryFolder.h"

#include <cerrno>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "common/SystemErrorText.h"

namespace tarn {

namespace {

MonthLoadError FolderError(const std::filesystem::path& folder, int reason) {
  const int number = reason == ENOENT || reason == ENOTDIR ? kErrorPathNotFound : kErrorFileAccess;
  return MonthLoadError{folder, number, FileErrorText(number, folder, SystemErrorText(reason))};
}

}  // namespace

std::optional<MonthLoadError> CheckHistoryFolder(const std::filesystem::path& folder) {
  DIR* const dir = ::opendir(folder.c_str());
  if (dir == nullptr) return FolderError(folder, errno);
  // The whole listing: a folder that opens may still fail while it is read.
  int reason = 0;
  for (;;) {
    errno = 0;
    if (::readdir(dir) != nullptr) continue;
    reason = errno;
    break;
  }
  ::closedir(dir);
  if (reason != 0) return FolderError(folder, reason);
  // Listed is not enough: without search permission no file in it opens.
  if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) return FolderError(folder, errno);
  return std::nullopt;
}

}  // namespace tarn
