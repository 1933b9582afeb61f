#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Pty.h"
#include "platform/TtyDrivers.h"
#include "support/Ci.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using tarn::testing::Pty;

QString Path(const Pty& pty) { return QString::fromStdString(pty.path()); }

// What reached the other end, the event loop running meanwhile: the port's
// bytes go out from it.
std::string Drain(Pty& pty, std::size_t want) {
  return pty.drain(want, [] { QCoreApplication::processEvents(); }, 200);
}

TEST(SerialPortTest, BytesTravelBothWaysInOrder) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  std::string received;
  port.onBytes = [&](std::string_view b) { received.append(b); };
  ASSERT_TRUE(port.open(Path(pty))) << port.errorText().toStdString();

  // every byte value, in order, both ways
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const std::string frame = ":11111" "A" "00" "\r" "7C;";
  ASSERT_TRUE(port.write(frame));
  ASSERT_TRUE(port.write(all));
  EXPECT_EQ(Drain(pty, frame.size() + all.size()), frame + all);

  ASSERT_TRUE(pty.send(all));
  ASSERT_TRUE(pty.send(frame));
  EXPECT_TRUE(testing::WaitFor([&] { return received.size() >= all.size() + frame.size(); }));
  EXPECT_EQ(received, all + frame);
}

TEST(SerialPortTest, WritesMoreThanTheLineHoldsInOrder) {
  // Far more than the line's buffer takes at once: what it cannot take yet
  // waits and goes out from the event loop, and the frames written after it
  // follow it, never pass it.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  ASSERT_TRUE(port.open(Path(pty))) << port.errorText().toStdString();
  std::string big;
  for (int i = 0; i < 1 << 20; ++i) big.push_back(static_cast<char>('A' + i % 23));
  const std::string frames[] = {";04D253D7\r\r", ";04D256DA\r\r"};
  ASSERT_TRUE(port.write(big));
  for (const std::string& f : frames) ASSERT_TRUE(port.write(f));
  const std::string want = big + frames[0] + frames[1];
  const std::string got = Drain(pty, want.size());
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

// A port's reports of a lost line: how many, and the last reason given.
struct LostReports {
  int count = 0;
  QString why;
  void watch(SerialPort& port) {
    port.onLost = [this](const QString& w) {
      ++count;
      why = w;
    };
  }
};

TEST(SerialPortTest, AWriteToAVanishedLineIsReportedOnce) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  LostReports lost;
  lost.watch(port);
  ASSERT_TRUE(port.open(Path(pty)));
  pty.closeMaster();
  // Written before the event loop has seen the other end go: queued, then
  // the failed line is reported from the event loop.
  port.write(";04D253D7\r\r");
  EXPECT_TRUE(testing::WaitFor([&] { return lost.count > 0; }));
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(lost.count, 1);
  EXPECT_TRUE(lost.why.startsWith(QStringLiteral("Le port série %1 ne répond plus").arg(Path(pty)))) << lost.why.toStdString();
  QTest::qWait(200);
  EXPECT_EQ(lost.count, 1);
  EXPECT_FALSE(port.write("x"));
}

TEST(SerialPortTest, OpenFailsWithAClearMessage) {
  SerialPort port;
  EXPECT_FALSE(port.open(QStringLiteral("/dev/ttyTARNmissing7")));
  EXPECT_EQ(port.errorNumber(), SerialPort::kErrorMissing);
  EXPECT_EQ(port.errorText(), QStringLiteral("Le port série /dev/ttyTARNmissing7 n'existe pas"));
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(port.write("x"));

  // a file that is no serial port
  EXPECT_FALSE(port.open(QStringLiteral(TARN_SOURCE_DIR "/README.md"), QStringLiteral("COM 5")));
  EXPECT_EQ(port.errorNumber(), SerialPort::kErrorOther);
  EXPECT_EQ(port.errorText(), QStringLiteral("COM 5 (" TARN_SOURCE_DIR "/README.md) n'est pas un port série"));

  Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort holder;
  ASSERT_TRUE(holder.open(Path(pty)));
  EXPECT_FALSE(port.open(Path(pty)));
  EXPECT_EQ(port.errorNumber(), SerialPort::kErrorBusy);
  EXPECT_EQ(port.errorText(), QStringLiteral("Le port série %1 est utilisé par un autre programme").arg(Path(pty)));

  holder.close();
  EXPECT_TRUE(port.open(Path(pty))) << port.errorText().toStdString();
}

// A kernel's table of tty drivers, as /proc/tty/drivers shows it.
constexpr const char* kDrivers =
    "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
    "/dev/console         /dev/console    5       1 system:console\n"
    "/dev/ptmx            /dev/ptmx       5       2 system\n"
    "/dev/vc/0            /dev/vc/0       4       0 system:vtmaster\n"
    "usbserial            /dev/ttyUSB   188 0-511 serial\n"
    "acm                  /dev/ttyACM   166 0-255 serial\n"
    "serial               /dev/ttyS       4 64-111 serial\n"
    "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
    "pty_master           /dev/ptm      128 0-1048575 pty:master\n"
    "unknown              /dev/tty        4 1-63 console\n";

TEST(TtyDrivers, OnlySerialLinesAndPseudoTerminalSlavesArePorts) {
  struct Case {
    const char* what;
    unsigned major, minor;
    bool port;
  } cases[] = {
      {"ttyS0", 4, 64, true},          {"ttyS47", 4, 111, true},    {"ttyUSB0", 188, 0, true},
      {"ttyACM3", 166, 3, true},        {"pts/7", 136, 7, true},     {"tty1 (a console)", 4, 1, false},
      {"past ttyS47", 4, 112, false},   {"/dev/tty", 5, 0, false},    {"/dev/console", 5, 1, false},
      {"/dev/ptmx", 5, 2, false},       {"a pty master", 128, 7, false}, {"/dev/null", 1, 3, false},
      {"/dev/zero", 1, 5, false},       {"/dev/watchdog", 10, 130, false}, {"/dev/watchdog0", 248, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSerialLineDevice(c.major, c.minor, kDrivers), c.port) << c.what;
  // No table (no /proc): nothing is a port.
  EXPECT_FALSE(IsSerialLineDevice(4, 64, ""));
  EXPECT_FALSE(IsSerialLineDevice(136, 7, "pty_slave /dev/pts 136 x-y pty:slave\n"));
}

// How many descriptors of the process stand on the device (the test's own
// input may be /dev/null).
int Held(const char* device) {
  std::error_code ec;
  int n = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    if (std::filesystem::read_symlink(fd.path(), ec) == device) ++n;
  }
  return n;
}

// Devices that are no serial line are refused before they are opened:
// opening some of them acts (/dev/ptmx makes a terminal, a watchdog arms).
TEST(SerialPortTest, ADeviceThatIsNoSerialLineIsNeverOpened) {
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/ptmx", "/dev/tty", "/dev/full", "/dev/urandom"}) {
    if (!std::filesystem::exists(device)) continue;
    const int before = Held(device);
    SerialPort port;
    EXPECT_FALSE(port.open(QString::fromLatin1(device), QStringLiteral("COM 5"))) << device;
    EXPECT_FALSE(port.isOpen()) << device;
    EXPECT_EQ(port.errorNumber(), SerialPort::kErrorOther) << device;
    EXPECT_EQ(port.errorText(), QStringLiteral("COM 5 (%1) n'est pas un port série").arg(QString::fromLatin1(device)));
    EXPECT_EQ(Held(device), before) << device;
  }
  // The simulator's and the tests' pseudo-terminals stay ports.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  EXPECT_TRUE(port.open(Path(pty))) << port.errorText().toStdString();
}

// A port held through another user's lock file names the lock and its owner:
// that user, not a program of one's own, must let it go.
TEST(SerialPortTest, AnotherUsersLockIsNamedWithItsOwner) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort holder;
  ASSERT_TRUE(holder.open(Path(pty)));
  std::string name = pty.path().substr(5);  // below /dev
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::string lock;
  for (const char* folder : {"/var/lock", "/run/lock", "/tmp"}) {
    if (std::filesystem::exists(std::string(folder) + "/LCK.." + name)) {
      lock = std::string(folder) + "/LCK.." + name;
      break;
    }
  }
  ASSERT_FALSE(lock.empty()) << "Qt left no lock file for " << pty.path();
  if (::geteuid() != 0) TARN_MISSING("root, to give the lock to another user");
  ASSERT_EQ(::chown(lock.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  SerialPort port;
  EXPECT_FALSE(port.open(Path(pty)));
  EXPECT_EQ(port.errorNumber(), SerialPort::kErrorBusy);
  EXPECT_TRUE(port.errorText().startsWith(QStringLiteral("Le port série %1 est utilisé par un autre programme").arg(Path(pty))))
      << port.errorText().toStdString();
  EXPECT_TRUE(port.errorText().contains(QStringLiteral(" (verrou ") + QString::fromStdString(lock)))
      << port.errorText().toStdString();
  EXPECT_TRUE(port.errorText().contains(QStringLiteral(" de l'utilisateur nobody, processus %1)").arg(::getpid())))
      << port.errorText().toStdString();
}

TEST(SerialPortTest, VanishedPortIsReportedOnceAndClosed) {
  auto pty = std::make_unique<Pty>();
  ASSERT_TRUE(pty->ok());
  SerialPort port;
  LostReports lost;
  lost.watch(port);
  ASSERT_TRUE(port.open(Path(*pty)));
  pty->closeMaster();
  EXPECT_TRUE(testing::WaitFor([&] { return lost.count > 0; }));
  QTest::qWait(200);  // no second report follows
  EXPECT_EQ(lost.count, 1);
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(lost.why.startsWith(QStringLiteral("Le port série %1 ne répond plus").arg(Path(*pty))))
      << lost.why.toStdString();
  EXPECT_FALSE(port.write("x"));
}

}  // namespace
}  // namespace tarn
