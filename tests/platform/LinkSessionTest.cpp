// The link session: the serial port and the poll machine wired once, its
// three timers, its one state signal and the liveness its askers see.

#include "platform/LinkSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "Pty.h"
#include "link/Frame.h"
#include "support/Watchdog.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

// A wait that never ends stops the program within seconds, naming the test.
TARN_WATCH_EVERY_TEST(std::chrono::seconds(30));


using tarn::testing::Pty;

struct SessionRig {
  Shared shared;
  LinkSession session{shared, nullptr};
  std::vector<LinkState> states;
  std::vector<std::string> errors;

  SessionRig() {
    shared.UseLRC = 1;
    shared.ControllerAddress = 11111;
    shared.CommState = kStateIdle;
    QObject::connect(&session, &LinkSession::stateChanged, [this](LinkState s) { states.push_back(s); });
    QObject::connect(&session, &LinkSession::linkError,
                     [this](const QString& why) { errors.push_back(why.toStdString()); });
  }
};

// A line that answers the connect request with the acknowledgement.
struct AckLine : LinkPort {
  LinkSession* session = nullptr;
  std::vector<std::string> frames;
  bool write(std::string_view bytes) override {
    frames.emplace_back(bytes);
    if (bytes.size() > 6 && bytes.substr(5, 2) == "43") {
      QTimer::singleShot(0, session, [s = session] { s->machine().onBytes(";2B67430625\r\r"); });
    }
    return true;
  }
};

TEST(LinkSessionTest, FramesGoOutAndAnswersComeIn) {
  SessionRig link;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(link.session.openDevice(QString::fromStdString(pty.path())));
  EXPECT_EQ(link.session.state(), LinkState::Open);

  link.session.startHandshake();
  EXPECT_EQ(link.session.state(), LinkState::Handshake);
  const std::string connect = BuildConnectRequest(link.shared);
  int frames = 0;
  link.session.setFrameTap([&](std::string_view) { ++frames; });
  ASSERT_TRUE(testing::WaitFor([&] { return frames > 0; }, std::chrono::seconds(10)));  // the session's own 25 ms timer
  // The frame goes out from the event loop; the machine goes on meanwhile.
  EXPECT_EQ(pty.drain(connect.size(), [] { QCoreApplication::processEvents(); }), connect);

  // the modem's answers reach the machine's line assembly
  link.session.stopLink();
  link.shared.LinkMode = LinkMode::Modem;
  link.shared.ModemPhase = ModemPhase::Text;
  ASSERT_TRUE(pty.send("OK\r\n"));
  EXPECT_TRUE(testing::WaitFor([&] { return link.shared.ModemOK; }, std::chrono::seconds(5)));
  EXPECT_EQ(link.shared.ModemLog, "OK\r\n");
}

TEST(LinkSessionTest, AVanishedPortIsReportedOnceAndClosesTheLink) {
  SessionRig link;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(link.session.openDevice(QString::fromStdString(pty.path())));
  link.shared.LinkMode = tarn::LinkMode::Direct;
  link.session.startPolling();
  EXPECT_TRUE(link.session.polling());
  pty.closeMaster();
  ASSERT_TRUE(testing::WaitFor([&] { return !link.errors.empty(); }, std::chrono::seconds(5)));
  // ticks go on without the port: 40 of them, however long they take (1 ms
  // apart: nothing is answered any more), each seen as it ends
  link.session.setCommPeriodMs(1);
  int ticks = 0;
  QEventLoop loop;
  QObject::connect(&link.session, &LinkSession::ticked, &loop, [&] {
    if (++ticks >= 40) loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_GE(ticks, 40);
  ASSERT_EQ(link.errors.size(), 1u);
  EXPECT_NE(link.errors[0].find("ne répond plus"), std::string::npos) << link.errors[0];
  EXPECT_EQ(link.shared.CommState, kStateIdle);
  EXPECT_EQ(link.shared.CommError, 255);
  EXPECT_FALSE(link.session.isPortOpen());
  EXPECT_FALSE(link.session.polling());
  ASSERT_FALSE(link.states.empty());
  EXPECT_EQ(link.states.back(), LinkState::Closed);
}

// Every road of the link ends in one state signal: the handshake, polling
// without one (the number write), the registry's close and Stop.
TEST(LinkSessionTest, OneStateSignalForEveryRoad) {
  SessionRig link;
  AckLine line;
  line.session = &link.session;
  link.session.setFramePort(&line);
  link.shared.LinkMode = tarn::LinkMode::Direct;
  EXPECT_EQ(link.session.state(), LinkState::Open);

  link.session.startHandshake();
  EXPECT_FALSE(link.session.polling());  // the handshake is no polling yet
  EXPECT_TRUE(link.session.serving());   // but what is asked now will be served
  ASSERT_TRUE(testing::WaitFor([&] { return link.shared.Connected == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(link.session.state(), LinkState::Connected);
  EXPECT_FALSE(link.session.polling());  // acknowledged, not polling yet
  link.session.startPolling();
  EXPECT_TRUE(link.session.polling());
  link.session.stop();
  EXPECT_EQ(link.session.state(), LinkState::Closed);

  int errorNumber = 0;
  std::string errorText;
  ASSERT_TRUE(link.session.openPort(5, errorNumber, errorText));
  link.session.startPolling();  // the number write: no handshake
  EXPECT_EQ(link.session.state(), LinkState::Polling);
  link.session.closePort();
  EXPECT_EQ(link.session.shared().CommState, kStateIdle);  // no tick writes to a closed port

  const std::vector<LinkState> expected{LinkState::Open, LinkState::Handshake, LinkState::Connected,
                                        LinkState::Closed, LinkState::Open,      LinkState::Polling,
                                        LinkState::Closed};
  EXPECT_EQ(link.states, expected);
  EXPECT_TRUE(link.errors.empty());
}

TEST(LinkSessionTest, AnAskOnAStoppedLinkFailsAtOnce) {
  SessionRig link;
  RequestWaiter waiter(link.session.events());
  // no port at all
  EXPECT_EQ(waiter.ask(link.shared, Request::Info), Outcome::Failed);
  EXPECT_EQ(link.shared.InfoRequest, kIdle);
  // a port, but the machine idle (CommState 99)
  AckLine line;
  line.session = &link.session;
  link.session.setFramePort(&line);
  EXPECT_EQ(waiter.ask(link.shared, Request::Info), Outcome::Failed);
  // Stop during a wait ends it at once, Cancelled
  link.session.startPolling();
  QTimer::singleShot(20, &link.session, &LinkSession::stop);
  EXPECT_EQ(waiter.ask(link.shared, Request::Event), Outcome::Cancelled);
  EXPECT_EQ(link.shared.EventRequest, kIdle);
}

// A line that never answers: the handshake gives up after its 30 tries, and
// an ask made meanwhile ends Failed then instead of waiting for ever.
TEST(LinkSessionTest, AnAskDuringAHandshakeThatGivesUpFails) {
  SessionRig link;
  struct Silent : LinkPort {
    bool write(std::string_view) override { return true; }
  } line;
  link.session.setFramePort(&line);
  link.shared.LinkMode = tarn::LinkMode::Direct;
  link.session.startHandshake();
  link.shared.CommRetries = kHandshakeTries - 1;  // the last try: 17 ticks, not 510
  link.session.setCommPeriodMs(1);                  // of a line that answers nothing
  RequestWaiter waiter(link.session.events());
  EXPECT_EQ(waiter.ask(link.shared, Request::Info), Outcome::Failed);
  EXPECT_EQ(link.shared.CommState, kStateIdle);
  EXPECT_EQ(link.shared.InfoRequest, kIdle);
  EXPECT_EQ(link.shared.CommError, 255);
  EXPECT_FALSE(link.session.serving());
  // Asked after the give-up: at once.
  EXPECT_EQ(waiter.ask(link.shared, Request::Info), Outcome::Failed);
}

TEST(LinkSessionTest, TheThreeTimers) {
  SessionRig link;
  for (const auto& [name, ms] : {std::pair{"tmrComm", 25}, {"tmrLedTx", 50}, {"tmrRefreshDisplay", 500}}) {
    auto* timer = link.session.findChild<QTimer*>(QString::fromLatin1(name));
    ASSERT_NE(timer, nullptr) << name;
    EXPECT_EQ(timer->interval(), ms) << name;
    EXPECT_TRUE(timer->isActive()) << name;
  }
  EXPECT_EQ(link.session.findChild<QTimer*>("tmrComm")->timerType(), Qt::PreciseTimer);
  // The lamp and display timers keep step with the poll tick, so they wake the program no more often.
  EXPECT_EQ(link.session.findChild<QTimer*>("tmrLedTx")->timerType(), Qt::PreciseTimer);
  EXPECT_EQ(link.session.findChild<QTimer*>("tmrRefreshDisplay")->timerType(), Qt::PreciseTimer);
  link.session.setDisplayTimerActive(false);
  EXPECT_FALSE(link.session.displayTimerActive());
}

}  // namespace
}  // namespace tarn
