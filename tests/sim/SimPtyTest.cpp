// The tarn-sim program itself over its pseudo-terminal: device path, link,
// answers, hang-up, option errors.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Frames.h"
#include "SimProcess.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"

namespace tarn::sim {
namespace {

const std::string kProgram = std::string(TARN_BIN_DIR) + "/tarn-sim";
// The simulator's clock counts whole milliseconds: a time it waits for may
// come up to one early.
constexpr int kClockStepMs = 1;

// A raw read/write on the device, as a serial port would do.
class Device {
 public:
  explicit Device(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0) {
      termios t{};
      tcgetattr(fd_, &t);
      cfmakeraw(&t);
      tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~Device() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void write(const std::string& s) { ASSERT_EQ(::write(fd_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // Reads until `until` appears or the time is up; `hungUp` tells whether the line closed.
  std::string read(const std::string& until, int timeoutMs, bool* hungUp = nullptr) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.find(until) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN) || (p.revents & POLLHUP)) {
        if (hungUp) *hungUp = true;
        break;
      }
    }
    return got;
  }

 private:
  int fd_ = -1;
};

TEST(SimProgram, AnswersOnItsDeviceAndThroughItsLink) {
  const ::tarn::testing::TempDir temp("tarn-sim-test");
  const auto& dir = temp.path();
  const auto link = (dir / "ttyTarn").string();
  {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.start(kProgram, {"--link", link}, &error)) << error;
    EXPECT_EQ(sim.device().rfind("/dev/pts/", 0), 0u) << sim.device();
    ASSERT_EQ(std::filesystem::read_symlink(link).string(), sim.device());

    for (int open = 0; open < 2; ++open) {  // the device can be closed and opened again
      Device d(link);
      ASSERT_TRUE(d.ok());
      d.write(";2B67432B\r\r");
      EXPECT_EQ(d.read("\r\r", testing::ScaledMs(std::chrono::seconds(2))), ";2B67430625\r\r");
      d.write(simtest::Request(11111, 'V'));
      const auto replies = simtest::Replies(d.read("\r\r", testing::ScaledMs(std::chrono::seconds(2))));
      ASSERT_EQ(replies.size(), 1u);
      EXPECT_TRUE(replies[0].checkOk);
      EXPECT_EQ(replies[0].bytes.size(), 21u);
    }
    sim.stop();
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link is removed at exit";
}

// The fault switches as the program takes them (what the panel makes of the
// spoilt replies is the link test's): every 2nd reply spoilt, or none at all.
TEST(SimProgram, FaultSwitchesSpoilItsReplies) {
  const std::string measure = simtest::Request(11111, 'V');
  struct Case {
    std::vector<std::string> args;
    bool secondCheckOk;
    std::uint8_t secondFunction;
  };
  for (const Case& c : {Case{{"--bad-lrc", "2"}, false, 'V'}, Case{{"--wrong-function", "2"}, true, 'V' + 1}}) {
    SCOPED_TRACE(c.args[0]);
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.start(kProgram, c.args, &error)) << error;
    Device d(sim.device());
    ASSERT_TRUE(d.ok());
    std::vector<simtest::Reply> replies;
    for (int i = 0; i < 2; ++i) {
      d.write(measure);
      const auto got = simtest::Replies(d.read("\r\r", testing::ScaledMs(std::chrono::seconds(2))));
      ASSERT_EQ(got.size(), 1u);
      replies.push_back(got[0]);
    }
    EXPECT_TRUE(replies[0].checkOk);
    EXPECT_EQ(replies[0].at(2), 'V');
    EXPECT_EQ(replies[1].checkOk, c.secondCheckOk);
    EXPECT_EQ(replies[1].at(2), c.secondFunction);
  }

  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.start(kProgram, {"--silent"}, &error)) << error;
  Device d(sim.device());
  ASSERT_TRUE(d.ok());
  d.write(";2B67432B\r\r");
  d.write(measure);
  EXPECT_EQ(d.read("\r", 100), "") << "a silent board answers nothing";
}

// The hang-up time in seconds, a fraction too: it answers until then, and
// closes the line no earlier. 2.5 s: the answer, which takes milliseconds,
// comes well before it also on a loaded machine.
TEST(SimProgram, HangsUpAfterItsTime) {
  const auto started = std::chrono::steady_clock::now();  // before the simulator's own clock starts
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.start(kProgram, {"--hangup", "2.5"}, &error)) << error;
  Device d(sim.device());
  ASSERT_TRUE(d.ok());
  d.write(";2B67432B\r\r");
  EXPECT_EQ(d.read("\r\r", 2000), ";2B67430625\r\r");
  bool hungUp = false;
  d.read("never", testing::ScaledMs(std::chrono::seconds(5)), &hungUp);
  EXPECT_TRUE(hungUp);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500 - kClockStepMs));
  EXPECT_EQ(sim.wait(testing::ScaledMs(std::chrono::seconds(2))), 0);
}

// The modem in front, its dial answered after the delay asked for.
TEST(SimProgram, ModemFrontOverTheDevice) {
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.start(kProgram, {"--modem", "--dial-delay", "200"}, &error)) << error;
  Device d(sim.device());
  ASSERT_TRUE(d.ok());
  d.write("AT\r");
  EXPECT_EQ(d.read("OK\r\n", testing::ScaledMs(std::chrono::seconds(2))), "AT\r\r\nOK\r\n");
  const auto dialled = std::chrono::steady_clock::now();
  d.write("ATDT123\r");
  EXPECT_NE(d.read("CONNECT 19200\r\n", testing::ScaledMs(std::chrono::seconds(3))).find("CONNECT 19200\r\n"),
            std::string::npos);
  EXPECT_GE(std::chrono::steady_clock::now() - dialled, std::chrono::milliseconds(200 - kClockStepMs));
  d.write(";2B67432B\r\r");
  EXPECT_EQ(d.read("\r\r", testing::ScaledMs(std::chrono::seconds(2))), ";2B67430625\r\r");
}

TEST(SimProgram, RefusesBadOptions) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--family", "3"}, {"--generation", "5"}, {"--bad-lrc", "x"}, {"--frobnicate"},
        {"--modem-fail", "maybe"}, {"--history-end", "2026-02-30"}, {"--hangup", "0.5s"}, {"--hangup", "-1"},
        {"--dial-delay", "soon"}}) {
    SimProcess sim;
    std::string error;
    EXPECT_FALSE(sim.start(kProgram, args, &error)) << args[0];
    EXPECT_EQ(sim.wait(testing::ScaledMs(std::chrono::seconds(2))), 2) << "usage error";
  }
}

}  // namespace
}  // namespace tarn::sim
