#pragma once
// The lock of a serial port, in the convention Linux serial programs share:
// a file "LCK..<device>" (the path below /dev, "/" as "_") in the lock folder
// (/var/lock; $TARN_LOCK_DIR for the tests), holding the process number as ten
// ASCII digits and a newline. The panel and tarn-fetch take it before the
// device is opened and remove it when the port closes.
//
// A lock whose process is alive is held, whatever else its file says (Qt's
// three lines, another program's name, a 4-byte binary number); only the lock
// of a process that has ended is taken over. The file in the lock's place is
// read without following a link and without blocking: a FIFO, a folder, a
// link, a device or an oversized file is refused with a reason naming it and
// its owner. A folder where the lock cannot be written means the port is not
// used. The lock's name is held for a forced end (GuaranteedEnd.h). Qt-free.
// Every system call of the lock stays in PortLock.cpp.

#include <string>

#include "common/GuaranteedEnd.h"

namespace tarn {

class PortLock {
 public:
  enum class Result {
    Taken,       // the lock is ours
    Held,        // a live process holds it
    Refused,     // something that is no lock stands in its place
    Unwritable,  // the lock folder takes no new file
  };

  PortLock() = default;
  ~PortLock() { release(); }
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;

  // The lock folder: $TARN_LOCK_DIR when set, else /var/lock.
  static std::string Folder();
  // "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..pts_3" for /dev/pts/3.
  static std::string FileName(const std::string& device);

  // Takes the lock of `device` (its canonical path), releasing one held
  // before. Not Taken: reason() says why in French, without the port's name
  // ("verrou /var/lock/LCK..ttyS0 de l'utilisateur bob, processus 4242").
  Result acquire(const std::string& device);
  // Removes the lock file if it is still the one this object made.
  void release();

  bool held() const { return !lockPath_.empty(); }
  const std::string& path() const { return lockPath_; }
  const std::string& reason() const { return reason_; }
  // True when the holder is another user (his name is in the reason).
  bool foreign() const { return foreign_; }

 private:
  std::string lockPath_;
  unsigned long long device_ = 0, inode_ = 0;  // the lock file made
  std::string reason_;
  bool foreign_ = false;
  EndFileSlot endSlot_;
};

}  // namespace tarn
