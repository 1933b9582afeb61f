#include "common/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {
namespace {

bool injected(AtomicFile::Step step) {
  auto& fault = AtomicFile::faultForTests();
  return fault && fault(step);
}

std::string reason(int err) { return std::strerror(err); }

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

std::function<bool(AtomicFile::Step)>& AtomicFile::faultForTests() {
  static std::function<bool(Step)> fault;
  return fault;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::fail(const std::string& what, int err) {
  error_ = what + " " + target_.string() + " (" + reason(err) + ")";
  errorNumber_ = err;
  abandon();
  return false;
}

bool AtomicFile::open() {
  abandon();
  committed_ = false;
  written_ = 0;
  error_.clear();
  errorNumber_ = 0;
  if (target_.filename().empty()) {
    error_ = "Impossible de créer le fichier " + target_.string() + " (nom de fichier vide)";
    errorNumber_ = ENOENT;
    return false;
  }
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
    if (fd_ >= 0) return true;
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
