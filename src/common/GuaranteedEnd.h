#pragma once
// The second stage of a program's end: when a termination signal's orderly
// end (the event loop quitting, the port closing, the temporaries removed)
// has not finished within its time, only what is safe inside a signal handler
// is done: the files named here beforehand (the port's lock, the durable
// writer's temporaries in progress) are removed and the program exits with
// its documented status. Nothing is ever renamed or written at this stage, so
// a file is still only replaced by a completed rename. Qt-free.
//
// The names live in a fixed table of full paths or names in an open folder, written when a file is made
// and cleared when it is renamed or removed: no allocation, no lock.

#include <cstddef>

namespace tarn {

// The time a program's orderly end has, in seconds.
inline constexpr unsigned kOrderlyEndSeconds = 2;

// One name in the table, cleared when the object goes.
class EndFileSlot {
 public:
  EndFileSlot() = default;
  ~EndFileSlot() { release(); }
  EndFileSlot(const EndFileSlot&) = delete;
  EndFileSlot& operator=(const EndFileSlot&) = delete;

  // Names `path` (made absolute against the current folder) for removal at a
  // forced end, in place of the name held before. False when the table is
  // full or the path too long: the file is then left by a forced end.
  bool hold(const char* path);
  // The same for `name` in the folder open as `folder`, which stays open
  // while the name is held: the file is removed even when its folder was
  // moved meanwhile.
  bool hold(int folder, const char* name);
  // The file was renamed or removed: the name is no longer removed.
  void release();
  bool held() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// Removes every named file (unlinkat, no link followed). Async-signal-safe.
void RemoveEndFiles();

// Arms the second stage once: after `seconds`, RemoveEndFiles() and
// _exit(status). Later calls keep the first deadline. Async-signal-safe (a
// signal handler calls it).
void ArmForcedEnd(unsigned seconds, int status);
// The orderly end has finished (or a test's handler goes): no forced end.
void DisarmForcedEnd();

// For a program without an event loop (nothing to end in order): SIGTERM,
// SIGINT and SIGHUP remove the named files and exit with `status` at once.
void EndAtOnceOnSignals(int status);

// Names in the table now (tests).
std::size_t EndFileCount();

}  // namespace tarn
