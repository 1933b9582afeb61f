/*
 * Decides whether a character device's major and minor numbers belong to a serial or
 * pseudo-terminal slave driver by scanning the text of /proc/tty/drivers line by line, and reads
 * that text with a bounded loop. Each line is split into words on blanks, and only its last three
 * words are parsed, so a driver name or node that holds spaces cannot shift them.
 */
#include "platform/TtyDrivers.h"

#include <cerrno>
#include <charconv>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tarn {
namespace {

// Only the whole text counts: "64x", "" and a value beyond unsigned's range all fail.
bool ParseNumber(std::string_view text, unsigned& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Runs of spaces and tabs separate the words, so " a  b\t" gives just "a" and "b".
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

}  // namespace

bool IsSerialLineDevice(unsigned major, unsigned minor, std::string_view drivers) {
  while (!drivers.empty()) {
    const std::size_t eol = drivers.find('\n');
    const std::string_view line = drivers.substr(0, eol);
    // The last line needs no newline; a trailing newline leaves an empty rest, which ends the
    // loop.
    drivers = eol == std::string_view::npos ? std::string_view{} : drivers.substr(eol + 1);
    // name, node, major, minors ("64-111" or "0"), type: read from the end,
    // the first two may hold anything.
    const std::vector<std::string_view> w = Words(line);
    // Blank lines and lines too short to hold the five fields are skipped.
    if (w.size() < 5) continue;
    const std::string_view type = w[w.size() - 1];
    if (type != "serial" && type != "pty:slave") continue;
    unsigned driverMajor = 0, first = 0, last = 0;
    const std::string_view minors = w[w.size() - 2];
    const std::size_t dash = minors.find('-');
    // For "ttyS /dev/ttyS 4 64-111 serial" this gives major 4 and minors 64 to 111; "0", which has
    // no dash, is parsed whole.
    if (!ParseNumber(w[w.size() - 3], driverMajor) || !ParseNumber(minors.substr(0, dash), first)) continue;
    last = first;
    // A range whose end does not parse, such as "64-", drops the line.
    if (dash != std::string_view::npos && !ParseNumber(minors.substr(dash + 1), last)) continue;
    if (major == driverMajor && minor >= first && minor <= last) return true;
  }
  return false;
}

std::string ReadTtyDrivers() {
  // A kernel table of a few dozen lines, made as it is read (its size reads 0).
  constexpr std::size_t kMaxBytes = 64 * 1024;
  std::string text;
  const int fd = ::open(kTtyDriversFile, O_RDONLY | O_CLOEXEC);
  // A table that cannot be opened gives "", so no device matches.
  if (fd < 0) return text;
  char buffer[4096];
  while (text.size() < kMaxBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried; an error or the end of the file stops the loop
    // with what was read.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace tarn
