/*
 * Keeps a fixed table of file names that a signal handler may unlink, and the handlers that use
 * it. A slot goes from free to writing by compare-exchange, so two holders never write the same
 * slot, and it becomes held only once its path and folder are written. The handler removes held
 * names only, so it never reads a half-written path. ArmForcedEnd installs the alarm handler and
 * DisarmForcedEnd restores the default. EndAtOnceOnSignals installs the same removal for
 * termination signals, and both handlers exit with the status stored last.
 */
#include "common/GuaranteedEnd.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tarn {
namespace {

constexpr int kSlots = 64;

// A slot is free, being written, or holding a name the handler may remove.
enum : int { kFree = 0, kWriting = 1, kHeld = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  int folder = AT_FDCWD;  // the folder `path` is relative to (AT_FDCWD: an absolute path)
  char path[PATH_MAX];
};

Slot gSlots[kSlots];

std::atomic<bool> gArmed{false};
volatile sig_atomic_t gStatus = 0;

extern "C" void OnDeadline(int) {
  RemoveEndFiles();
  ::_exit(gStatus);
}

extern "C" void OnSignalAtOnce(int) {
  RemoveEndFiles();
  ::_exit(gStatus);
}

// `path` made absolute into `out` (PATH_MAX bytes); false when too long or
// the current folder is unknown.
bool Absolute(const char* path, char* out) {
  std::size_t used = 0;
  // A relative name is resolved now, because at the handler's time AT_FDCWD would take it against
  // whatever folder is current then.
  if (path[0] != '/') {
    if (::getcwd(out, PATH_MAX) == nullptr) return false;
    used = std::strlen(out);
    if (used == 0 || out[used - 1] != '/') {
      if (used + 1 >= PATH_MAX) return false;
      out[used++] = '/';
    }
  }
  const std::size_t n = std::strlen(path);
  // The >= keeps room for the NUL, so at most PATH_MAX - 1 characters fit.
  if (used + n >= PATH_MAX) return false;
  std::memcpy(out + used, path, n + 1);
  return true;
}

}  // namespace

bool EndFileSlot::hold(const char* path) { return hold(AT_FDCWD, path); }

bool EndFileSlot::hold(int folder, const char* name) {
  release();
  if (name == nullptr || name[0] == '\0') return false;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) continue;
    bool made = false;
    if (folder == AT_FDCWD) {
      made = Absolute(name, gSlots[i].path);
    } else if (std::strlen(name) < PATH_MAX) {
      std::memcpy(gSlots[i].path, name, std::strlen(name) + 1);
      made = true;
    }
    if (!made) {
      gSlots[i].state.store(kFree, std::memory_order_release);
      return false;
    }
    gSlots[i].folder = folder;
    // The release store publishes path and folder before the handler's acquire load can see kHeld.
    gSlots[i].state.store(kHeld, std::memory_order_release);
    slot_ = i;
    return true;
  }
  return false;
}

void EndFileSlot::release() {
  if (slot_ < 0) return;
  gSlots[slot_].state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

void RemoveEndFiles() {
  // unlinkat may set errno, and restoring it leaves the interrupted code's errno as it was.
  const int saved = errno;
  for (Slot& s : gSlots) {
    if (s.state.load(std::memory_order_acquire) == kHeld) ::unlinkat(s.folder, s.path, 0);
  }
  errno = saved;
}

void ArmForcedEnd(unsigned seconds, int status) {
  // Only the first call arms, since exchange returns true afterwards. A zero deadline becomes one
  // second, because alarm(0) would cancel the alarm instead of setting it.
  if (gArmed.exchange(true)) return;
  gStatus = status;
  struct sigaction sa {};
  sa.sa_handler = OnDeadline;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  ::sigaction(SIGALRM, &sa, nullptr);
  ::alarm(seconds == 0 ? 1 : seconds);
}

void DisarmForcedEnd() {
  if (!gArmed.exchange(false)) return;
  ::alarm(0);
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGALRM, &sa, nullptr);
}

void EndAtOnceOnSignals(int status) {
  gStatus = status;
  struct sigaction sa {};
  sa.sa_handler = OnSignalAtOnce;
  sigemptyset(&sa.sa_mask);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

std::size_t EndFileCount() {
  std::size_t n = 0;
  for (const Slot& s : gSlots) n += s.state.load(std::memory_order_acquire) == kHeld ? 1 : 0;
  return n;
}

}  // namespace tarn
