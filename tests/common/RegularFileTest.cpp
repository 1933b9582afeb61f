// The reader of files the user names: only regular files are read, at once and
// whole; a FIFO, a folder or a kernel file never blocks it.

#include "common/RegularFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace tarn {
namespace {

using Result = RegularFileRead::Result;

class RegularFileTest : public ::testing::Test {
 protected:
  ::tarn::testing::TempDir temp_{"tarn-regular"};
  const fs::path dir_ = temp_.path();
};

TEST_F(RegularFileTest, ReadsRegularFilesAndRefusesTheRest) {
  std::ofstream(dir_ / "day.log", std::ios::binary) << "0012    05/01/2027\r\n 1  2\r\n";
  std::ofstream(dir_ / "big.evn", std::ios::binary) << std::string(101, 'x');
  std::ofstream(dir_ / "empty.evn", std::ios::binary);
  fs::create_directories(dir_ / "folder.evn");
  // A FIFO without a writer: opening it for reading would wait for one.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.evn").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "day.log", dir_ / "link.log");

  const struct {
    const char* name;
    Result result;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"day.log", Result::Ok, "0012    05/01/2027\r\n 1  2\r\n", ""},
      {"link.log", Result::Ok, "0012    05/01/2027\r\n 1  2\r\n", ""},
      {"empty.evn", Result::Ok, "", ""},
      {"big.evn", Result::TooLarge, "", "fichier trop grand"},
      {"folder.evn", Result::NotRegular, "", "ce n'est pas un fichier ordinaire"},
      {"fifo.evn", Result::NotRegular, "", "ce n'est pas un fichier ordinaire"},
      {"missing.evn", Result::NotFound, "", "aucun fichier ou dossier de ce nom"},
  };
  for (const auto& c : cases) {
    const RegularFileRead r = ReadRegularFile(dir_ / c.name, 100);
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
    if (c.result != Result::NotFound) {
      EXPECT_EQ(r.reason(), c.reason) << c.name;
    }
  }
  EXPECT_EQ(ReadRegularFile(dir_ / "missing.evn", 100).errorNumber, ENOENT);
}

// What is not a regular file is refused before it is opened: opening a
// device has effects (a serial line's DTR goes up). inotify reports every
// open of a watched path; a stat is no open.
TEST_F(RegularFileTest, WhatIsNotARegularFileIsNeverOpened) {
  std::ofstream(dir_ / "day.log", std::ios::binary) << "0012    05/01/2027\r\n";
  fs::create_directories(dir_ / "folder.log");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.log").c_str(), 0600), 0);
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);  // a terminal line
  const std::string tty = ::ttyname(slave);
  ::close(slave);

  const struct {
    std::string path;
    bool opened;
  } cases[] = {{(dir_ / "day.log").string(), true},
               {(dir_ / "folder.log").string(), false},
               {(dir_ / "fifo.log").string(), false},
               {tty, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, c.path.c_str(), IN_OPEN), 0);
    const RegularFileOpen file = OpenRegularFile(c.path);
    if (file.fd >= 0) ::close(file.fd);
    EXPECT_EQ(file.result == Result::Ok, c.opened);
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);  // what happened is queued already
    EXPECT_EQ(n > 0, c.opened) << (n > 0 ? "opened" : "not opened");
    ::close(watch);
  }
  ::close(master);
}

TEST_F(RegularFileTest, AKernelFileIsRefusedAtOnce) {
  // /proc/kmsg waits for kernel messages when read, though it calls itself a
  // regular file: the files of /proc and /sys are never read. Where one cannot
  // be opened at all (no right to it) it is refused as well.
  for (const char* name : {"/proc/kmsg", "/proc/self/status", "/sys/kernel/uevent_seqnum"}) {
    const RegularFileRead r = ReadRegularFile(name, 1 << 20);
    if (r.result == Result::NotFound) continue;
    EXPECT_EQ(r.result, Result::NotRegular) << name;
    EXPECT_TRUE(r.bytes.empty()) << name;
  }
}

}  // namespace
}  // namespace tarn
