#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "Pty.h"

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
  EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= all.size() + frame.size(); }, 3000));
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count > 0; }, 3000));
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

TEST(SerialPortTest, VanishedPortIsReportedOnceAndClosed) {
  auto pty = std::make_unique<Pty>();
  ASSERT_TRUE(pty->ok());
  SerialPort port;
  LostReports lost;
  lost.watch(port);
  ASSERT_TRUE(port.open(Path(*pty)));
  pty->closeMaster();
  EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count > 0; }, 3000));
  QTest::qWait(200);  // no second report follows
  EXPECT_EQ(lost.count, 1);
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(lost.why.startsWith(QStringLiteral("Le port série %1 ne répond plus").arg(Path(*pty))))
      << lost.why.toStdString();
  EXPECT_FALSE(port.write("x"));
}

}  // namespace
}  // namespace tarn
