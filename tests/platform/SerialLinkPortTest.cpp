/*
 * Runs the poll machine's link over a real SerialPort opened on a pseudo-terminal. SerialLinkPort
 * wraps the port and is attached to a PollMachine sharing one Shared, so ticks send frames out
 * through the pty and bytes sent from the pty reach the machine's line assembly. Closing the pty's
 * master end makes the port vanish; the machine must then report one link error and leave Shared
 * idle with CommError 255.
 */
#include "platform/SerialLinkPort.h"

#include <gtest/gtest.h>

#include <QTest>

#include "Pty.h"
#include "link/Frame.h"

namespace tarn {
namespace {

using tarn::testing::Pty;

// Members are built in declaration order, so port exists before linkPort wraps it, and shared and
// linkPort before machine uses them.
struct LinkOnPty {
  Pty pty;
  SerialPort port;
  SerialLinkPort linkPort{port};
  Shared shared;
  PollMachine machine{shared, linkPort};
  std::vector<std::string> errors;

  LinkOnPty() {
    shared.UseLRC = 1;
    shared.ControllerAddress = 11111;
    shared.CommState = kStateIdle;
    // Collects every link error the machine reports; the vanished-port test expects exactly one.
    machine.onLinkError = [this](std::string why) { errors.push_back(std::move(why)); };
    linkPort.attach(machine);
  }
};

TEST(SerialLinkPortTest, FramesGoOutAndAnswersComeIn) {
  LinkOnPty link;
  ASSERT_TRUE(link.pty.ok());
  ASSERT_TRUE(link.port.open(QString::fromStdString(link.pty.path())));

  link.machine.startHandshake();
  link.machine.tick();
  const std::string connect = BuildConnectRequest(link.shared);
  EXPECT_EQ(link.pty.receive(connect.size()), connect);

  // the modem's answers reach the machine's line assembly
  link.shared.LinkMode = 1;
  link.shared.ModemPhase = 2;
  ASSERT_TRUE(link.pty.send("OK\r\n"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return link.shared.ModemOK; }, 3000));
  EXPECT_EQ(link.shared.ModemLog, "OK\r\n");
}

TEST(SerialLinkPortTest, VanishedPortPutsTheLinkInItsErrorState) {
  LinkOnPty link;
  ASSERT_TRUE(link.pty.ok());
  ASSERT_TRUE(link.port.open(QString::fromStdString(link.pty.path())));
  link.machine.startPolling();
  link.pty.closeMaster();
  EXPECT_TRUE(QTest::qWaitFor([&] { return link.machine.linkFailed(); }, 3000));
  for (int i = 0; i < 40; ++i) link.machine.tick();  // ticks go on without the port
  QTest::qWait(100);
  // Forty ticks and 100 ms after the failure there is still one error, not one per tick.
  ASSERT_EQ(link.errors.size(), 1u);
  EXPECT_NE(link.errors[0].find("ne répond plus"), std::string::npos) << link.errors[0];
  EXPECT_EQ(link.shared.CommState, kStateIdle);
  EXPECT_EQ(link.shared.CommError, 255);
}

}  // namespace
}  // namespace tarn
