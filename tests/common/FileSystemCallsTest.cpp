// The system calls of the durable writer and of the one reader, seen from
// below: this program defines fsync, open, openat, renameat and read itself,
// so the calls the program's code makes come here first (the way an
// LD_PRELOAD library would take them), are written down and go on to the C
// library's own functions. Shows what no result can: that the data and the
// folder really are flushed, in the right order; that a file growing while it
// is read is read only as far as it reached at its opening; and what happens
// when another program moves the folder or swaps a name at the exact call
// between the writer's (or the reader's) check and its use.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/RegularFile.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

std::mutex gMutex;
bool gRecording = false;
std::vector<std::string> gCalls;  // "fsync <path>", "rename <from> <to>"
std::string gGrowPath;            // a read of this file appends to it first
std::string gGrowBytes;

// What another program does at one exact call, once: the call's name
// ("open", "openat", "fsync", "renameat") and the file name it must name
// (the last part of the path; a temporary of the writer's when ".tmp").
struct Swap {
  std::string call;
  std::string name;
  std::function<void()> act;
};
std::optional<Swap> gSwap;
bool gBlockingFifoOpen = false;  // an open without O_NONBLOCK met a FIFO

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

bool Names(const std::string& path, const std::string& wanted) {
  const std::string last = fs::path(path).filename().string();
  if (wanted == ".tmp") return last.size() > 4 && last.compare(last.size() - 4, 4, ".tmp") == 0;
  return last == wanted;
}

// Runs the swap armed for this call and this name, once.
void SwapAt(const char* call, const std::string& path) {
  std::function<void()> act;
  {
    std::lock_guard lock(gMutex);
    if (!gSwap || gSwap->call != call || !Names(path, gSwap->name)) return;
    act = std::move(gSwap->act);
    gSwap.reset();
  }
  act();
}

std::string At(int dirfd, const char* name) {
  if (name[0] == '/' || dirfd == AT_FDCWD) return name;
  return PathOf(dirfd) + "/" + name;
}

int ModeOf(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

bool IsFifo(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  Note("fsync " + PathOf(fd));
  SwapAt("fsync", PathOf(fd));
  return real(fd);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  Note("rename " + At(fromDir, from) + " " + At(toDir, to));
  SwapAt("renameat", to);
  return real(fromDir, from, toDir, to);
}

extern "C" int openat(int dirfd, const char* path, int flags, ...) {
  static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  va_list args;
  va_start(args, flags);
  const int mode = ModeOf(flags, args);
  va_end(args);
  SwapAt("openat", path);
  return real(dirfd, path, flags, mode);
}

extern "C" int open(const char* path, int flags, ...) {
  static const auto real = Real<int (*)(const char*, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  const int mode = ModeOf(flags, args);
  va_end(args);
  SwapAt("open", path);
  if ((flags & O_NONBLOCK) == 0 && (flags & O_ACCMODE) == O_RDONLY && IsFifo(path)) {
    // Would wait for a writer for ever: said, and refused instead.
    std::lock_guard lock(gMutex);
    gBlockingFifoOpen = true;
    errno = EINTR;
    return -1;
  }
  return real(path, flags, mode);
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
    gSwap.reset();
    gBlockingFifoOpen = false;
  }
  static void Arm(std::string call, std::string name, std::function<void()> act) {
    std::lock_guard lock(gMutex);
    gSwap = Swap{std::move(call), std::move(name), std::move(act)};
  }
  static bool Armed() {
    std::lock_guard lock(gMutex);
    return gSwap.has_value();
  }
  // Every name in `folder` that is a temporary of the writer's.
  static std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
      if (Names(e.path().string(), ".tmp")) found.push_back(e.path().string());
    }
    return found;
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

// The folder moved away (renamed by the user in a file manager) at a call of
// the writer's, with or without a failure after it: the work goes on in the
// folder where it now is, and no temporary stays anywhere.
TEST_F(FileSystemCalls, AFolderMovedDuringTheWorkKeepsNoTemporaryAnywhere) {
  const fs::path root = fs::canonical(dir_.path());
  const struct {
    const char* call;  // where the folder moves
    std::optional<AtomicFile::Step> failing;
    bool committed;
  } cases[] = {
      {"openat", AtomicFile::Step::Write, false},  // between the save box's check and the temporary
      {"fsync", std::nullopt, true},               // between the write and the rename
      {"fsync", AtomicFile::Step::Rename, false},
      {"renameat", std::nullopt, true},            // at the rename itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("moved at ") + c.call + (c.failing ? ", then a failure" : ""));
    const fs::path folder = root / "reports";
    const fs::path moved = root / "reports-moved";
    fs::create_directories(folder);
    {
      AtomicFile old(folder / "month.pdf");
      ASSERT_TRUE(old.open() && old.write("old") && old.commit());
    }
    Arm(c.call, c.call == std::string("renameat") ? "month.pdf" : ".tmp", [&] { fs::rename(folder, moved); });
    if (c.failing) AtomicFile::faultForTests() = [&c](AtomicFile::Step s) { return s == *c.failing; };
    bool ok = false;
    {
      AtomicFile file(folder / "month.pdf");
      ok = file.open() && file.write("new report") && file.commit();
      EXPECT_EQ(file.folderDescriptor(), -1);  // closed with the work
    }
    AtomicFile::faultForTests() = nullptr;
    EXPECT_FALSE(Armed());
    EXPECT_EQ(ok, c.committed);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Temporaries(root), std::vector<std::string>{});
    const std::string bytes = ::tarn::testing::FileBytes(moved / "month.pdf");
    EXPECT_EQ(bytes, c.committed ? "new report" : "old");
    fs::remove_all(moved);
    Reset();
  }
}

// Another program puts something else at the target's name between the
// writer's check and its use: at the temporary's creation, or while the data
// goes to the disk (between the write and the rename). What was put there is
// left as it is, the reason said, and no temporary stays.
TEST_F(FileSystemCalls, ANameSwappedBetweenTheCheckAndTheRenameIsNotReplaced) {
  const fs::path folder = fs::canonical(dir_.path());
  const fs::path target = folder / "0012_20100513.log";
  enum class Put { Fifo, Folder, OtherFile };
  const struct {
    const char* call;
    Put put;
    const char* reason;
  } cases[] = {
      {"openat", Put::Fifo, "ce n'est pas un fichier ordinaire"},
      {"fsync", Put::Fifo, "ce n'est pas un fichier ordinaire"},
      {"fsync", Put::Folder, "c'est un dossier"},
      {"fsync", Put::OtherFile, "le fichier a \u00E9t\u00E9 remplac\u00E9 pendant l'\u00E9criture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("swapped at ") + c.call + " for " + std::to_string(static_cast<int>(c.put)));
    {
      std::ofstream(target, std::ios::binary) << "old";
    }
    Arm(c.call, ".tmp", [&] {
      if (c.put != Put::OtherFile) fs::remove(target);
      switch (c.put) {
        case Put::Fifo: ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); break;
        case Put::Folder: fs::create_directory(target); break;
        case Put::OtherFile:  // another program's own save: its file renamed over the name
          std::ofstream(folder / "other", std::ios::binary) << "another program's";
          fs::rename(folder / "other", target);
          break;
      }
    });
    AtomicFile file(target);
    const bool ok = file.open() && file.write("new day") && file.commit();
    EXPECT_FALSE(Armed());
    EXPECT_FALSE(ok);
    EXPECT_EQ(file.reason(), c.reason) << file.error();
    EXPECT_EQ(file.error().rfind("Impossible de remplacer le fichier " + target.string(), 0), 0u) << file.error();
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_EQ(S_ISFIFO(st.st_mode), c.put == Put::Fifo);
    EXPECT_EQ(S_ISDIR(st.st_mode), c.put == Put::Folder);
    if (c.put == Put::OtherFile) {
      EXPECT_EQ(::tarn::testing::FileBytes(target), "another program's");
    }
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
    fs::remove_all(target);
    Reset();
  }
}

// The reader looks at the name, then opens it: a FIFO or a link to a device
// put at the name between the two is refused, never waited on nor read.
TEST_F(FileSystemCalls, ANameSwappedBetweenTheReadersCheckAndItsOpenIsRefused) {
  const fs::path folder = fs::canonical(dir_.path());
  const fs::path file = folder / "Parlist.txt";
  const struct {
    const char* what;
    std::function<void()> put;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream(file, std::ios::binary) << std::string(100, 'p');
    }
    Arm("open", file.filename().string(), [&] {
      fs::remove(file);
      c.put();
    });
    const RegularFileRead read = ReadRegularFile(file, 1 << 20);
    EXPECT_FALSE(Armed());
    EXPECT_EQ(read.result, RegularFileRead::Result::NotRegular) << read.reason();
    EXPECT_TRUE(read.bytes.empty());
    {
      std::lock_guard lock(gMutex);
      EXPECT_FALSE(gBlockingFifoOpen) << "opened without O_NONBLOCK";
    }
    fs::remove(file);
    Reset();
  }
}

}  // namespace
}  // namespace tarn
