// The port's lock against the forms other programs leave in its place, for
// the lock itself and for the serial port that both the panel's connection
// and tarn-fetch open through it.

#include "platform/PortLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Pty.h"
#include "platform/SerialPort.h"
#include "support/Ci.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// A process of another program, alive until the object goes.
class LiveProcess {
 public:
  LiveProcess() : pid_(::fork()) {
    if (pid_ == 0) {
      for (;;) ::pause();
    }
  }
  ~LiveProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// The number of a process that has ended (and been reaped).
pid_t EndedPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::string TenDigits(pid_t pid) {
  char line[16];
  std::snprintf(line, sizeof line, "%10d\n", static_cast<int>(pid));
  return line;
}

std::string Slurp(const fs::path& p) {
  return ::tarn::testing::FileBytes(p);
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The test's own lock folder, in the environment while the object lives.
class LockFolder {
 public:
  LockFolder() {
    const char* old = std::getenv("TARN_LOCK_DIR");
    if (old != nullptr) old_ = old, hadOld_ = true;
    ::setenv("TARN_LOCK_DIR", dir.path().c_str(), 1);
  }
  ~LockFolder() {
    if (hadOld_) {
      ::setenv("TARN_LOCK_DIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TARN_LOCK_DIR");
    }
  }
  fs::path lockOf(const std::string& device) const { return dir.path() / PortLock::FileName(device); }

  testing::TempDir dir{"tarn-locks"};

 private:
  std::string old_;
  bool hadOld_ = false;
};

// What another program leaves in the lock's place, and what the lock makes of it.
struct Form {
  const char* name;
  // Puts the form at `lock`; `live` is a running process of another program,
  // `ended` the number of one that has ended.
  std::function<void(const fs::path& lock, pid_t live, pid_t ended)> make;
  PortLock::Result result;
  const char* reason;  // a part of the reason ("" for a lock taken)
  bool needsRoot = false;
};

const Form kForms[] = {
    {"QtThreeLines",
     [](const fs::path& l, pid_t live, pid_t) { Write(l, std::to_string(live) + "\nTarnScope\n" + "localhost\n"); },
     PortLock::Result::Held, "processus "},
    {"TenDigitLine", [](const fs::path& l, pid_t live, pid_t) { Write(l, TenDigits(live)); }, PortLock::Result::Held,
     "processus "},
    {"BinaryNumber",
     [](const fs::path& l, pid_t live, pid_t) {
       const std::int32_t pid = live;
       Write(l, std::string(reinterpret_cast<const char*>(&pid), sizeof pid));
     },
     PortLock::Result::Held, "processus "},
    {"AnotherProgramsName",
     [](const fs::path& l, pid_t live, pid_t) { Write(l, std::to_string(live) + "\nminicom\nanother-host\n"); },
     PortLock::Result::Held, "processus "},
    {"EndedProcessTenDigits", [](const fs::path& l, pid_t, pid_t ended) { Write(l, TenDigits(ended)); },
     PortLock::Result::Taken, ""},
    {"EndedProcessQtLines",
     [](const fs::path& l, pid_t, pid_t ended) { Write(l, std::to_string(ended) + "\ncu\nlocalhost\n"); },
     PortLock::Result::Taken, ""},
    {"Fifo", [](const fs::path& l, pid_t, pid_t) { ASSERT_EQ(::mkfifo(l.c_str(), 0666), 0); },
     PortLock::Result::Refused, "est un tube nommé (FIFO)"},
    {"LinkToALiveLock",
     [](const fs::path& l, pid_t live, pid_t) {
       Write(l.string() + ".target", TenDigits(live));
       fs::create_symlink(l.string() + ".target", l);
     },
     PortLock::Result::Refused, "est un lien symbolique"},
    {"LinkToAFifo",
     [](const fs::path& l, pid_t, pid_t) {
       ASSERT_EQ(::mkfifo((l.string() + ".fifo").c_str(), 0666), 0);
       fs::create_symlink(l.string() + ".fifo", l);
     },
     PortLock::Result::Refused, "est un lien symbolique"},
    {"Folder", [](const fs::path& l, pid_t, pid_t) { fs::create_directory(l); }, PortLock::Result::Refused,
     "est un dossier"},
    {"Oversized", [](const fs::path& l, pid_t live, pid_t) { Write(l, TenDigits(live) + std::string(1 << 20, 'x')); },
     PortLock::Result::Refused, "trop pour un verrou"},
    {"NoNumber", [](const fs::path& l, pid_t, pid_t) { Write(l, "locked by someone\n"); }, PortLock::Result::Refused,
     "ne contient aucun numéro de processus"},
    {"AnotherUsersFile",
     [](const fs::path& l, pid_t live, pid_t) {
       Write(l, TenDigits(live));
       ASSERT_EQ(::chown(l.c_str(), 65534, static_cast<gid_t>(-1)), 0);
     },
     PortLock::Result::Held, "de l'utilisateur nobody, processus ", true},
    {"AnotherUsersFifo",
     [](const fs::path& l, pid_t, pid_t) {
       ASSERT_EQ(::mkfifo(l.c_str(), 0666), 0);
       ASSERT_EQ(::lchown(l.c_str(), 65534, static_cast<gid_t>(-1)), 0);
     },
     PortLock::Result::Refused, "de l'utilisateur nobody est un tube nommé (FIFO)", true},
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class LockForms : public ::testing::TestWithParam<Form> {};

// The lock itself: held, refused or taken over, and a lock taken holds this
// process's number in the ten-digit form, readable by every program.
TEST_P(LockForms, PortLockJudgesTheFormInItsPlace) {
  const Form& form = GetParam();
  if (form.needsRoot && ::geteuid() != 0) TARN_MISSING("root, to give the lock to another user");
  LockFolder folder;
  LiveProcess other;
  ASSERT_GT(other.pid(), 0);
  const std::string device = "/dev/ttyS7";
  const fs::path lock = folder.lockOf(device);
  form.make(lock, other.pid(), EndedPid());
  std::error_code ec;
  const auto before = fs::symlink_status(lock, ec).type();

  PortLock port;
  EXPECT_EQ(port.acquire(device), form.result) << port.reason();
  EXPECT_NE(port.reason().find(form.reason), std::string::npos) << port.reason();
  if (form.result == PortLock::Result::Taken) {
    EXPECT_TRUE(port.held());
    EXPECT_EQ(Slurp(lock), TenDigits(::getpid()));
    EXPECT_EQ(fs::status(lock).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    port.release();
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock, ec)));
  } else {
    EXPECT_FALSE(port.held());
    // What stood there stays as it was, and names it and its file.
    EXPECT_EQ(fs::symlink_status(lock, ec).type(), before);
    EXPECT_NE(port.reason().find(lock.string()), std::string::npos) << port.reason();
    if (form.result == PortLock::Result::Held) {
      EXPECT_NE(port.reason().find("processus " + std::to_string(other.pid())), std::string::npos) << port.reason();
    }
  }
  // No temporary of the lock is left in the folder.
  for (const auto& e : fs::directory_iterator(folder.dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind("LTMP.", 0), std::string::npos) << e.path();
}

// The serial port, as the panel's connection and tarn-fetch open it: the same
// judgement, and nothing is opened on a line whose lock is not taken.
TEST_P(LockForms, SerialPortOpensOnlyWithItsLock) {
  const Form& form = GetParam();
  if (form.needsRoot && ::geteuid() != 0) TARN_MISSING("root, to give the lock to another user");
  LockFolder folder;
  LiveProcess other;
  ASSERT_GT(other.pid(), 0);
  testing::Pty pty;
  ASSERT_TRUE(pty.ok());
  const std::string device = fs::canonical(pty.path()).string();
  const fs::path lock = folder.lockOf(device);
  form.make(lock, other.pid(), EndedPid());

  SerialPort port;
  const bool opened = port.open(QString::fromStdString(pty.path()), QStringLiteral("COM 1"));
  EXPECT_EQ(opened, form.result == PortLock::Result::Taken) << port.errorText().toStdString();
  EXPECT_EQ(port.isOpen(), opened);
  if (opened) {
    EXPECT_EQ(Slurp(lock), TenDigits(::getpid()));
    port.close();
    EXPECT_FALSE(fs::exists(lock));
  } else {
    EXPECT_EQ(port.errorNumber(), SerialPort::kErrorBusy);
    const QString text = port.errorText();
    const QString who = QStringLiteral("COM 1 (%1)").arg(QString::fromStdString(pty.path()));
    if (form.result == PortLock::Result::Held) {
      EXPECT_TRUE(text.startsWith(QStringLiteral("Le port série %1 est utilisé par un autre programme").arg(who)))
          << text.toStdString();
    } else {
      EXPECT_TRUE(text.startsWith(QStringLiteral("Le port série %1 n'est pas utilisé : le verrou %2")
                                      .arg(who, QString::fromStdString(lock.string()))))
          << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8(form.reason))) << text.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, LockForms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// A lock folder that takes no new file: the port is not used without its lock.
TEST(PortLock, AFolderWhereNoLockCanBeWrittenKeepsThePortClosed) {
  testing::OtherUsersTempDir dir("tarn-locks");  // nobody enters it from any home
  const fs::path readOnly = dir / "ro";
  fs::create_directory(readOnly);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  struct Case {
    const char* what;
    fs::path folder;
    bool unprivileged;  // as a user the folder's rights refuse
    const char* reason;
  } cases[] = {
      {"a folder without write right", readOnly, true, "n'accepte pas de nouveau fichier"},
      {"a folder of the system's (sysfs)", "/sys", false, "n'accepte pas de nouveau fichier"},
      {"no such folder", dir / "missing", false, "ne peut être ouvert"},
  };
  for (const Case& c : cases) {
    ::setenv("TARN_LOCK_DIR", c.folder.c_str(), 1);
    PortLock lock;
    PortLock::Result result;
    {
      testing::AsUnprivilegedUser nobody;
      if (c.unprivileged) {
        ASSERT_TRUE(nobody.ok()) << nobody.error();
      }
      result = lock.acquire("/dev/ttyS3");
    }
    EXPECT_EQ(result, PortLock::Result::Unwritable) << c.what;
    EXPECT_NE(lock.reason().find("le dossier des verrous " + c.folder.string() + " " ), std::string::npos)
        << c.what << ": " << lock.reason();
    EXPECT_NE(lock.reason().find(c.reason), std::string::npos) << c.what << ": " << lock.reason();
  }

  // The serial port says that it was not used, and why.
  ::setenv("TARN_LOCK_DIR", "/sys", 1);
  testing::Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  EXPECT_FALSE(port.open(QString::fromStdString(pty.path())));
  EXPECT_EQ(port.errorNumber(), SerialPort::kErrorDenied);
  EXPECT_TRUE(port.errorText().startsWith(
      QStringLiteral("Le port série %1 n'est pas utilisé sans son verrou : le dossier des verrous /sys ")
          .arg(QString::fromStdString(pty.path()))))
      << port.errorText().toStdString();
  ::unsetenv("TARN_LOCK_DIR");
}

// Two holders in turn, and a lock another program put in this one's place
// after removing it: only the lock this object made is removed.
TEST(PortLock, ReleasesOnlyItsOwnLock) {
  LockFolder folder;
  const fs::path lock = folder.lockOf("/dev/ttyUSB0");
  PortLock first, second;
  ASSERT_EQ(first.acquire("/dev/ttyUSB0"), PortLock::Result::Taken) << first.reason();
  EXPECT_EQ(second.acquire("/dev/ttyUSB0"), PortLock::Result::Held);
  EXPECT_EQ(second.reason(), "verrou " + lock.string() + ", processus " + std::to_string(::getpid()));
  second.release();
  EXPECT_TRUE(fs::exists(lock));

  fs::remove(lock);
  LiveProcess other;
  Write(lock, TenDigits(other.pid()));
  first.release();
  EXPECT_EQ(Slurp(lock), TenDigits(other.pid()));
  fs::remove(lock);
  EXPECT_EQ(second.acquire("/dev/ttyUSB0"), PortLock::Result::Taken);
}

TEST(PortLock, NamesTheDeviceBelowDev) {
  EXPECT_EQ(PortLock::FileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
  EXPECT_EQ(PortLock::FileName("/dev/pts/3"), "LCK..pts_3");
}

}  // namespace
}  // namespace tarn
