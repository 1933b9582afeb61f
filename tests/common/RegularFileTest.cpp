// The reader of files the user names: only regular files are read, at once and
// whole; a FIFO, a folder or a kernel file never blocks it.

#include "common/RegularFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarn {
namespace {

using Result = RegularFileRead::Result;

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarn-regular-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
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
      {"missing.evn", Result::NotFound, "", "No such file or directory"},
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
