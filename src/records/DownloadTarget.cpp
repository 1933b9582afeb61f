/*
 * Builds the texts a download reports about its output file, and decides after an unfinished
 * download whether to replace an existing file. KeepBetterFile counts the older file's lines
 * through CountOlderFile and replaces it only when the new download brings more lines.
 */
#include "records/DownloadTarget.h"

#include <cerrno>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/Fields.h"
#include "common/RegularFile.h"
#include "common/SystemErrorText.h"

namespace tarn {
namespace {

constexpr const char* kNothingWrittenText = "aucun fichier \u00E9crit : rien re\u00E7u";
constexpr const char* kKeptPrefix = "fichier existant conserv\u00E9 (";

// A history file is some 30 KB, an event file some 50 KB; anything far larger
// is no file of ours and is not read whole to be counted.
constexpr std::size_t kMaxCountedBytes = std::size_t{16} << 20;

}  // namespace

// An empty string means the file opened; otherwise it carries the file's own reason.
std::string OpenDownloadTarget(AtomicFile& file) { return file.open() ? std::string() : file.reason(); }

std::string WriteFailureText(const AtomicFile& file) {
  // A recorded write error takes precedence; without one, the text names the target as not
  // creatable.
  if (!file.error().empty()) return file.error();
  return kCannotCreatePrefix + file.target().string();
}

std::string CannotCreateText(const std::filesystem::path& file, int errorNumber) {
  return CannotCreateText(file, SystemErrorText(errorNumber));
}

OlderFile CountOlderFile(const std::filesystem::path& target) {
  OlderFile older;
  const RegularFileRead read = ReadRegularFile(target, kMaxCountedBytes);
  // Only an absent file (ENOENT) means there is no older file; any other failure makes it
  // uncountable, and such a file is kept.
  if (read.result == RegularFileRead::Result::NotFound && read.errorNumber == ENOENT) return older;
  if (!read.ok()) {
    older.state = OlderFile::State::Uncountable;
    older.reason = read.reason();
    return older;
  }
  std::istringstream in(read.bytes);
  // The line limit is one past the whole content, so no line is too long; the loop reads lines
  // only to count them.
  LineReader lines(in, read.bytes.size() + 1);
  std::string line;
  while (lines.next(line)) {
  }
  older.state = OlderFile::State::Counted;
  older.lines = lines.lineNumber();
  return older;
}

KeepDecision KeepBetterFile(DownloadEnd end, const std::filesystem::path& target, std::size_t received,
                            std::size_t lines) {
  KeepDecision d;
  // A complete or user-stopped download gets the default decision untouched.
  if (end == DownloadEnd::Complete || end == DownloadEnd::UserStop) return d;
  // A header alone is nothing worth keeping.
  const std::size_t newLines = received > 0 ? lines : 0;
  const OlderFile older = CountOlderFile(target);
  switch (older.state) {
    case OlderFile::State::None:
      d.replace = newLines > 0;
      if (!d.replace) d.note = kNothingWrittenText;
      break;
    case OlderFile::State::Counted:
      // Replacing takes strictly more lines: with 40 new lines against 40 old, the old file stays.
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
