// The system calls of the durable writer and of the one reader, seen from
// below: this program defines fsync, rename and read itself, so the calls the
// program's code makes come here first (the way an LD_PRELOAD library would
// take them), are written down and go on to the C library's own functions.
// Shows what no result can: that the data and the folder really are flushed,
// in the right order, and that a file growing while it is read is read only
// as far as it reached at its opening.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/RegularFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::mutex gMutex;
bool gRecording = false;
std::vector<std::string> gCalls;  // "fsync <path>", "rename <from> <to>"
std::string gGrowPath;            // a read of this file appends to it first
std::string gGrowBytes;

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string("?");
}

void Note(const std::string& call) {
  std::lock_guard lock(gMutex);
  if (gRecording) gCalls.push_back(call);
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  Note("fsync " + PathOf(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  Note(std::string("rename ") + from + " " + to);
  return real(from, to);
}

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
  static const auto real = Real<ssize_t (*)(int, void*, std::size_t)>("read");
  std::string grow;
  {
    std::lock_guard lock(gMutex);
    if (!gGrowPath.empty() && PathOf(fd) == gGrowPath) grow.swap(gGrowBytes);
  }
  if (!grow.empty()) {
    // Another writer appends while the reader is at work.
    const int out = ::open(PathOf(fd).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out >= 0) {
      if (::write(out, grow.data(), grow.size()) != static_cast<ssize_t>(grow.size())) std::abort();
      ::close(out);
    }
  }
  return real(fd, buffer, count);
}

namespace tarn {
namespace {

class FileSystemCalls : public ::testing::Test {
 protected:
  void TearDown() override { Reset(); }
  static void Reset() {
    std::lock_guard lock(gMutex);
    gRecording = false;
    gCalls.clear();
    gGrowPath.clear();
    gGrowBytes.clear();
  }
  static std::vector<std::string> Recorded() {
    std::lock_guard lock(gMutex);
    return gCalls;
  }
  static void Record(bool on) {
    std::lock_guard lock(gMutex);
    gRecording = on;
  }
  testing::TempDir dir_{"tarn-calls"};
};

TEST_F(FileSystemCalls, TheDataIsOnTheDiskBeforeTheRenameAndTheFolderAfterIt) {
  const fs::path folder = fs::canonical(dir_.path());
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "over an older file" : "a new file");
    const fs::path target = folder / "0012_20100513.log";
    if (older) {
      AtomicFile first(target);
      ASSERT_TRUE(first.open() && first.write("old") && first.commit());
    }
    AtomicFile file(target);
    ASSERT_TRUE(file.open()) << file.error();
    ASSERT_TRUE(file.write("0012    13/05/2010\r\n"));
    const std::string temporary = file.temporary().string();
    Record(true);
    ASSERT_TRUE(file.commit()) << file.error();
    Record(false);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"fsync " + temporary, "rename " + temporary + " " + target.string(),
                                                    "fsync " + folder.string()}));
    Reset();
  }
}

TEST_F(FileSystemCalls, AFileThatGrowsWhileItIsReadIsReadAsFarAsItReachedAtItsOpening) {
  const fs::path file = fs::canonical(dir_.path()) / "day.log";
  const std::string start(1000, 'a');
  // {cap, bytes appended during the read}: the appended bytes are neither
  // read nor counted against the cap, however many there are.
  const struct {
    std::size_t cap;
    std::size_t appended;
  } cases[] = {{1000, 1}, {1000, 70000}, {4096, 70000}};
  for (const auto& c : cases) {
    SCOPED_TRACE("cap " + std::to_string(c.cap) + ", " + std::to_string(c.appended) + " bytes appended");
    {
      AtomicFile out(file);
      ASSERT_TRUE(out.open() && out.write(start) && out.commit());
    }
    {
      std::lock_guard lock(gMutex);
      gGrowPath = file.string();
      gGrowBytes = std::string(c.appended, 'b');
    }
    const RegularFileRead read = ReadRegularFile(file, c.cap);
    EXPECT_TRUE(read.ok()) << read.reason();
    EXPECT_EQ(read.bytes, start);
    EXPECT_EQ(fs::file_size(file), start.size() + c.appended);  // it did grow meanwhile
    Reset();
  }
}

}  // namespace
}  // namespace tarn
