#include "records/DownloadTarget.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/Fields.h"
#include "common/RegularFile.h"

namespace tarn {
namespace {

constexpr const char* kNotRegularText = "ce n'est pas un fichier ordinaire";
constexpr const char* kKeptPrefix = "fichier existant conserv\u00E9 (";

// A history file is some 30 KB, an event file some 50 KB; anything far larger
// is no file of ours and is not read whole to be counted.
constexpr std::size_t kMaxCountedBytes = std::size_t{16} << 20;

std::string SystemText(int errorNumber) { return std::strerror(errorNumber != 0 ? errorNumber : EIO); }

}  // namespace

std::string TargetProblem(const std::filesystem::path& target) {
  if (target.filename().empty()) return "nom de fichier vide";
  const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return SystemText(errno);
  if (!S_ISDIR(dir.st_mode)) return SystemText(ENOTDIR);
  // The temporary is created in the folder, then renamed over the target:
  // both need the right to write and to search it (with the effective ids).
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return SystemText(errno);
  struct stat old {};
  if (::lstat(target.c_str(), &old) != 0) return errno == ENOENT ? std::string() : SystemText(errno);
  if (S_ISLNK(old.st_mode)) return {};  // the rename replaces the link itself
  if (S_ISDIR(old.st_mode)) return SystemText(EISDIR);
  if (!S_ISREG(old.st_mode)) return kNotRegularText;
  // In a folder with the sticky bit (a shared one, as /tmp is) only the file's
  // owner, the folder's owner or root may replace the file.
  const uid_t me = ::geteuid();
  if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && old.st_uid != me && dir.st_uid != me) return SystemText(EPERM);
  return {};
}

std::string OpenDownloadTarget(AtomicFile& file) {
  std::string problem = TargetProblem(file.target());
  if (problem.empty() && !file.open()) problem = SystemText(file.errorNumber());
  return problem;
}

std::string WriteFailureText(const AtomicFile& file) {
  if (!file.error().empty()) return file.error();
  return kCannotCreatePrefix + file.target().string();
}

std::string CannotCreateText(const std::filesystem::path& file, std::string_view reason) {
  return kCannotCreatePrefix + file.string() + " : " + std::string(reason);
}

std::string CannotCreateText(const std::filesystem::path& file, int errorNumber) {
  return CannotCreateText(file, SystemText(errorNumber));
}

OlderFile CountOlderFile(const std::filesystem::path& target) {
  OlderFile older;
  const RegularFileRead read = ReadRegularFile(target, kMaxCountedBytes);
  if (read.result == RegularFileRead::Result::NotFound && read.errorNumber == ENOENT) return older;
  if (!read.ok()) {
    older.state = OlderFile::State::Uncountable;
    older.reason = read.reason();
    return older;
  }
  std::istringstream in(read.bytes);
  LineReader lines(in, read.bytes.size() + 1);
  std::string line;
  while (lines.next(line)) {
  }
  older.state = OlderFile::State::Counted;
  older.lines = lines.lineNumber();
  return older;
}

KeepDecision KeepBetterFile(DownloadEnd end, const std::filesystem::path& target, std::size_t newLines) {
  KeepDecision d;
  if (end == DownloadEnd::Complete || end == DownloadEnd::UserStop) return d;
  const OlderFile older = CountOlderFile(target);
  switch (older.state) {
    case OlderFile::State::None:
      d.replace = newLines > 0;
      break;
    case OlderFile::State::Counted:
      if (newLines > older.lines) break;
      d.replace = false;
      d.note = kKeptPrefix + std::to_string(older.lines) + " lignes)";
      break;
    case OlderFile::State::Uncountable:
      d.replace = false;
      d.note = kKeptPrefix + std::string("lignes non compt\u00E9es : ") + older.reason + ")";
      break;
  }
  return d;
}

}  // namespace tarn
