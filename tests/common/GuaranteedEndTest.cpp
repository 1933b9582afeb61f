// The forced end's table of names and its second stage: a process whose main
// thread is blocked (in a read that never returns, in a busy loop) still
// ends within its time of the signal, with the files named for it removed
// and its own status; the durable writer names its temporary while it lives.

#include "common/GuaranteedEnd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/AtomicFile.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Waits for `pid` to end, up to a bound far above a slow machine's need (the
// forced end comes after 1 s here; a program that never ends is what fails).
// Its status, or -1 when it had to be killed.
int WaitEnd(pid_t pid) {
  const auto bound = std::chrono::steady_clock::now() + testing::Scaled(std::chrono::seconds(30));
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > bound) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

// The blocked main thread of the child, after the signal's first stage
// (which here does nothing but arm the second).
enum class Block { ReadThatNeverReturns, BusyLoop };

extern "C" void ArmOnSignal(int) { ArmForcedEnd(1, 7); }

TEST(GuaranteedEnd, ABlockedProcessEndsAndLeavesNoNamedFile) {
  for (const Block block : {Block::ReadThatNeverReturns, Block::BusyLoop}) {
    testing::TempDir dir("tarn-end");
    const fs::path lock = dir / "LCK..ttyS0";
    const fs::path temp = dir / ".day.log.tmp";
    const fs::path kept = dir / "day.log";
    for (const fs::path& p : {lock, temp, kept}) std::ofstream(p) << "x";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      EndFileSlot a, b;
      a.hold(lock.c_str());
      b.hold(temp.c_str());
      struct sigaction sa {};
      sa.sa_handler = ArmOnSignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;  // the blocked read goes on after the handler
      ::sigaction(SIGTERM, &sa, nullptr);
      int never[2];
      if (::pipe(never) != 0) ::_exit(90);
      if (::write(ready[1], "r", 1) != 1) ::_exit(91);
      if (block == Block::ReadThatNeverReturns) {
        char c;
        for (;;) {
          [[maybe_unused]] const ssize_t n = ::read(never[0], &c, 1);
        }
      }
      volatile unsigned long spins = 0;
      for (;;) spins = spins + 1;
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the child's names are held
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    const int status = WaitEnd(child);
    ASSERT_NE(status, -1) << "the blocked process did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::exists(kept)) << "a file not named for the end was removed";
  }
}

TEST(GuaranteedEnd, TheTableHoldsNamesUntilReleased) {
  testing::TempDir dir("tarn-end");
  const std::size_t before = EndFileCount();
  {
    EndFileSlot slot;
    EXPECT_TRUE(slot.hold((dir / "a").c_str()));
    EXPECT_TRUE(slot.held());
    EXPECT_EQ(EndFileCount(), before + 1);
    // A second name replaces the first, it does not add one.
    EXPECT_TRUE(slot.hold((dir / "b").c_str()));
    EXPECT_EQ(EndFileCount(), before + 1);
    // A path longer than the system takes is not held.
    EndFileSlot tooLong;
    EXPECT_FALSE(tooLong.hold(("/" + std::string(8192, 'x')).c_str()));
    EXPECT_EQ(EndFileCount(), before + 1);
  }
  EXPECT_EQ(EndFileCount(), before);
  // A full table refuses more names, and takes them again once one goes.
  std::vector<std::unique_ptr<EndFileSlot>> slots;
  for (;;) {
    auto s = std::make_unique<EndFileSlot>();
    if (!s->hold((dir / ("n" + std::to_string(slots.size()))).c_str())) break;
    slots.push_back(std::move(s));
    ASSERT_LT(slots.size(), 10000u);
  }
  ASSERT_FALSE(slots.empty());
  slots.pop_back();
  EndFileSlot again;
  EXPECT_TRUE(again.hold((dir / "again").c_str()));
}

// The durable writer names its temporary from its creation until the rename
// (commit) or its removal (a failure, an abandon).
TEST(GuaranteedEnd, TheDurableWriterNamesItsTemporaryWhileItLives) {
  testing::TempDir dir("tarn-end");
  const std::size_t before = EndFileCount();
  for (const bool commit : {true, false}) {
    AtomicFile file(dir / "report.pdf");
    ASSERT_TRUE(file.open()) << file.error();
    EXPECT_EQ(EndFileCount(), before + 1);
    ASSERT_TRUE(file.write("%PDF"));
    if (commit) {
      ASSERT_TRUE(file.commit()) << file.error();
    } else {
      file.abandon();
    }
    EXPECT_EQ(EndFileCount(), before) << (commit ? "after commit" : "after abandon");
  }
  // A forced end while the writer works removes its temporary, never the target.
  AtomicFile file(dir / "report.pdf");
  ASSERT_TRUE(file.open());
  const fs::path temp = file.temporary();
  ASSERT_TRUE(fs::exists(temp));
  RemoveEndFiles();
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(dir / "report.pdf"));
  file.abandon();
}

}  // namespace
}  // namespace tarn
