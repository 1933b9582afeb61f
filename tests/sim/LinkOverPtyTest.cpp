// The panel's link (poll machine + serial port) against tarn-sim over a real
// pseudo-terminal, ticking in the event loop: the handshake, polled values,
// noisy late replies, the modem dialogue, and a hang-up in the middle of
// polling, as the serial port detects it. Then the same link with the board in
// the test's own process (SessionBoard), on its virtual clock: the poll
// machine's counts of tries and ticks (a silent board, spoilt replies), which
// the wall clock would only make slow, and what the download tests rely on.

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "Board.h"
#include "LinkRig.h"
#include "link/Frame.h"
#include "link/Modem.h"
#include "support/WaitBounds.h"

namespace tarn::sim {
namespace {

std::size_t Count(const std::vector<std::string>& frames, std::uint8_t letter) {
  std::size_t n = 0;
  for (const auto& f : frames) {
    if (f.size() > 7 && f.substr(5, 2) == Hex2(letter)) ++n;
  }
  return n;
}

// Raises one flag and runs until the machine lowers it; its outcome.
Outcome Serve(LinkRig& rig, Request r, int maxTicks = 120) {
  std::optional<Outcome> outcome;
  rig.served = [&](Request done, Outcome o) {
    if (done == r) outcome = o;
  };
  rig.shared.flag(r) = kPending;
  rig.run([&] { return outcome.has_value(); }, maxTicks);
  rig.served = nullptr;
  return outcome.value_or(Outcome::None);
}

TEST(LinkOverPty, HandshakeIsAcknowledged) {
  LinkRig rig;
  std::string error;
  ASSERT_TRUE(rig.start({}, &error)) << error;
  ASSERT_TRUE(rig.connect());
  EXPECT_EQ(rig.shared.CommError, 0);
  EXPECT_EQ(rig.shared.CommState, 2);
  // Acknowledged on the first try: a late answer (16 ticks, however slowly a
  // loaded machine runs them) would have had the connect frame written again.
  EXPECT_EQ(Count(rig.written, 'C'), 2u) << "the connect frame and the extra one after the acknowledgement";
  EXPECT_EQ(rig.shared.CommError, 0);
}

class PolledValues : public ::testing::TestWithParam<int> {};

TEST_P(PolledValues, DisplayAndMeasuredValuesAreTheBoards) {
  const int generation = GetParam();
  LinkRig rig;
  std::string error;
  ASSERT_TRUE(rig.start({"--freeze", "--generation", std::to_string(generation), "--family", "8", "--probes",
                         "0xEC", "--history-end", "2026-06-01"},
                        &error))
      << error;
  rig.shared.ControllerVersion = static_cast<std::int16_t>(generation);
  // A try is 16 ticks of the panel's 25 ms (400 ms for an answer the simulator
  // gives at once, three tries a request): only the idle ticks go fast.
  rig.paceTicksByTheLine();
  ASSERT_TRUE(rig.connect());

  // The same board in the test, with the same frozen values.
  BoardConfig c;
  c.freeze = true;
  c.generation = generation;
  c.family = 8;
  c.probeMask = 0xEC;
  const Board board(c, [] { return std::int64_t{0}; });
  const LiveValues v = board.live();

  bool decoded = false;
  QObject::connect(&rig.session, &LinkSession::displayDecoded, [&] { decoded = true; });
  ASSERT_EQ(Serve(rig, Request::Display), Outcome::Ok);
  EXPECT_TRUE(decoded);
  const auto lines = board.displayLines();
  EXPECT_EQ(std::string(rig.shared.Display.Line1.begin(), rig.shared.Display.Line1.end()), lines[0]);
  EXPECT_EQ(std::string(rig.shared.Display.Line2.begin(), rig.shared.Display.Line2.end()), lines[1]);
  EXPECT_EQ(rig.shared.Display.PanelLeds, v.outputs);
  EXPECT_EQ(rig.shared.Display.CycleState, v.cycleState);

  ASSERT_EQ(Serve(rig, Request::Measure), Outcome::Ok);
  const MeasuredValues& m = rig.shared.Measured;
  EXPECT_EQ(m.TempS1, v.temps[0]);
  EXPECT_EQ(m.TempSP, kNoProbe);
  EXPECT_EQ(m.TempS3, v.temps[2]);
  EXPECT_EQ(m.TempS4, v.temps[3]);
  EXPECT_EQ(m.TempS5, v.temps[4]);
  EXPECT_EQ(m.Outputs, v.outputs);
  EXPECT_EQ(m.Flow, v.flow);
  EXPECT_EQ(m.Consumption, generation == 2 ? v.consumption : 0);

  ASSERT_EQ(Serve(rig, Request::Info), Outcome::Ok);
  EXPECT_EQ(rig.shared.Info.InstallationFamily, 8);
  EXPECT_EQ(rig.shared.Info.ProbeMask, 0xEC);
  EXPECT_EQ(rig.shared.Info.ControllerNumber, 11111);
  EXPECT_EQ(rig.shared.CommError, 0);
}

INSTANTIATE_TEST_SUITE_P(Generations, PolledValues, ::testing::Values(1, 2));

// Noise around the replies, as the serial port hands it on in whatever
// pieces it reads, and replies 4 ticks of 25 ms late, inside a try of 16
// (300 ms to spare for a loaded machine to hand the simulator its turn).
TEST(LinkOverPty, NoiseAndLateRepliesStillServe) {
  LinkRig rig;
  std::string error;
  ASSERT_TRUE(rig.start({"--freeze", "--garbage", "--late", "100"}, &error)) << error;
  rig.paceTicksByTheLine();
  ASSERT_TRUE(rig.connect());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Serve(rig, Request::Measure), Outcome::Ok);
    EXPECT_EQ(rig.shared.Measured.TempS1, 56);
  }
  EXPECT_EQ(Count(rig.written, 'V'), 3u) << "no retry needed";
}

TEST(LinkOverPty, ModemDialogueThenHandshake) {
  LinkRig rig;
  std::string error;
  ASSERT_TRUE(rig.start({"--modem", "--dial-delay", "100"}, &error)) << error;
  rig.shared.LinkMode = LinkMode::Modem;
  rig.shared.ModemPhase = ModemPhase::Text;
  for (const char* command : {"AT\r", "ATX0\r"}) {
    rig.shared.ModemOK = false;
    ASSERT_TRUE(rig.port.write(command));
    EXPECT_TRUE(rig.run([&] { return rig.shared.ModemOK; }, 80)) << command;
  }
  rig.shared.ModemConnect = false;
  ASSERT_TRUE(rig.port.write("ATDT0561234567\r"));
  EXPECT_TRUE(rig.run([&] { return rig.shared.ModemConnect; }, 200));
  EXPECT_NE(rig.shared.ModemLog.find("CONNECT 19200"), std::string::npos);
  rig.shared.ModemPhase = ModemPhase::Frames;
  EXPECT_TRUE(rig.connect());
}

TEST(LinkOverPty, HangUpWhilePollingEndsInTheErrorState) {
  LinkRig rig;
  std::string error;
  ASSERT_TRUE(rig.start({"--hangup", "0.5"}, &error)) << error;
  ASSERT_TRUE(rig.connect());
  rig.shared.MeasureRequest = kPending;
  rig.run([&] { return !rig.linkErrors.empty(); }, 160, true);
  ASSERT_EQ(rig.linkErrors.size(), 1u);
  EXPECT_NE(rig.linkErrors[0].find("ne répond plus"), std::string::npos) << rig.linkErrors[0];
  EXPECT_TRUE(rig.machine.linkFailed());
  EXPECT_EQ(rig.shared.CommState, kStateIdle);
  EXPECT_EQ(rig.shared.Connected, 0);
  EXPECT_FALSE(rig.port.isOpen());
  // The program goes on: 40 more ticks and display timer rounds, no second
  // report. Nothing answers any more, so the ticks and rounds need not keep
  // their pace: 2 ms and 30 ms instead of 25 and 500.
  rig.session.setCommPeriodMs(2);
  auto* display = rig.session.findChild<QTimer*>(QStringLiteral("tmrRefreshDisplay"));
  ASSERT_NE(display, nullptr);
  display->setInterval(30);
  int rounds = 0;
  QObject::connect(&rig.session, &LinkSession::displayTicked, [&] { ++rounds; });
  const int before = rig.ticks;
  rig.run([&] { return rig.ticks - before >= 40 && rounds >= 2; }, 400, true);
  EXPECT_GE(rounds, 2);
  EXPECT_EQ(rig.linkErrors.size(), 1u);
  EXPECT_FALSE(rig.port.isOpen());
}

// A silent board: 30 tries of 17 ticks each, counted on the virtual clock.
TEST(LinkInProcess, SilentBoardFailsAfterThirtyTries) {
  LinkRig rig;
  BoardConfig c;
  c.silent = true;
  rig.startInProcess(c);
  EXPECT_FALSE(rig.connect(600));
  EXPECT_EQ(rig.shared.CommState, kStateIdle);
  EXPECT_EQ(rig.shared.CommError, 255);
  EXPECT_EQ(rig.shared.Connected, 0);
  EXPECT_EQ(Count(rig.written, 'C'), 30u);
  EXPECT_EQ(rig.ticks, 30 * 17) << "17 ticks a try";
  EXPECT_EQ(rig.machine.commError(), true);
  EXPECT_EQ(rig.inProcess->board().repliesSent(), 0);
}

// A spoilt reply is not taken: the try runs out and the request goes again.
TEST(LinkInProcess, SpoiltRepliesAreRetried) {
  BoardConfig bad;
  bad.freeze = true;
  bad.badLrcEvery = 2;
  BoardConfig wrong;
  wrong.freeze = true;
  wrong.wrongFunctionEvery = 2;
  for (const auto& [fault, c] : {std::pair{"bad check byte", bad}, {"wrong function byte", wrong}}) {
    SCOPED_TRACE(fault);
    LinkRig rig;
    rig.startInProcess(c);
    rig.machine.startPolling();  // no handshake: replies 1, 3, 5 are good, 2, 4, 6 spoilt
    const LiveValues v = Board(c, [] { return std::int64_t{0}; }).live();

    ASSERT_EQ(Serve(rig, Request::Measure), Outcome::Ok);
    EXPECT_EQ(Count(rig.written, 'V'), 1u);
    rig.shared.Measured = MeasuredValues{};
    const int before = rig.ticks;
    ASSERT_EQ(Serve(rig, Request::Measure), Outcome::Ok);
    EXPECT_EQ(Count(rig.written, 'V'), 3u) << "the spoilt reply's request was sent again";
    EXPECT_GE(rig.ticks - before, 17) << "after a whole try";
    EXPECT_EQ(rig.inProcess->board().repliesSent(), 3);
    EXPECT_EQ(rig.shared.Measured.TempS1, v.temps[0]) << "the good reply was decoded";
    EXPECT_EQ(rig.shared.Measured.TempS1, 56);
    EXPECT_EQ(rig.shared.CommError, 0);
  }
}

TEST(LinkInProcess, EverySpoiltReplyFailsTheRequest) {
  LinkRig rig;
  BoardConfig c;
  c.badLrcEvery = 1;
  rig.startInProcess(c);
  rig.machine.startPolling();
  EXPECT_EQ(Serve(rig, Request::Measure), Outcome::Failed);
  EXPECT_EQ(Count(rig.written, 'V'), 3u);
  EXPECT_EQ(rig.inProcess->board().repliesSent(), 3) << "each try was answered, spoilt";
  EXPECT_EQ(rig.shared.CommError, 255);
  EXPECT_EQ(rig.shared.Measured.TempS1, 0) << "nothing of a spoilt reply was decoded";
}

// The board in this process: late, noisy replies are taken on the virtual
// clock (150 ms = 6 ticks late, inside a try of 16), without a retry.
TEST(LinkInProcess, LateNoisyRepliesServeOnTheVirtualClock) {
  LinkRig rig;
  BoardConfig c;
  c.freeze = true;
  c.garbage = true;
  c.lateMs = 150;
  rig.startInProcess(c);
  ASSERT_TRUE(rig.connect());
  EXPECT_EQ(Count(rig.written, 'C'), 2u);
  const LiveValues v = Board(c, [] { return std::int64_t{0}; }).live();
  for (int i = 0; i < 3; ++i) {
    const int before = rig.ticks;
    ASSERT_EQ(Serve(rig, Request::Measure), Outcome::Ok);
    EXPECT_GE(rig.ticks - before, 150 / SessionBoard::kTickMs) << "the reply came late";
    EXPECT_EQ(rig.shared.Measured.TempS1, v.temps[0]);
  }
  EXPECT_EQ(Count(rig.written, 'V'), 3u) << "no retry needed";
  EXPECT_EQ(rig.inProcess->nowMs(), std::int64_t{rig.ticks} * SessionBoard::kTickMs);
  EXPECT_EQ(rig.shared.CommError, 0);
}

// With the board in this process the send lamp's and the display's ticks
// follow the virtual clock: so many poll ticks bring so many lamp ticks and
// display requests, however fast the event loop runs them.
TEST(LinkInProcess, LampAndDisplayTicksFollowTheVirtualClock) {
  struct Case {
    int ticks;
    bool display;  // the display timer switched on
    int ledTicks, displayTicks;
  };
  const Case cases[] = {{200, true, 100, 10}, {39, true, 19, 1}, {19, true, 9, 0}, {200, false, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ticks << " ticks, display " << c.display);
    LinkRig rig;
    BoardConfig board;
    board.freeze = true;
    rig.startInProcess(board);
    ASSERT_TRUE(rig.connect());
    ASSERT_TRUE(rig.run([&] { return rig.shared.DisplayRequest == kIdle; }, 40)) << "the first display";
    int leds = 0, displays = 0, served = 0;
    QObject counting;
    QObject::connect(&rig.session, &LinkSession::ledTicked, &counting, [&] { ++leds; });
    QObject::connect(&rig.session, &LinkSession::displayTicked, &counting, [&] { ++displays; });
    rig.served = [&](Request r, Outcome o) {
      if (r == Request::Display && o == Outcome::Ok) ++served;
    };
    const std::int64_t start = rig.inProcess->nowMs();
    const int before = rig.ticks;
    rig.run([&] { return rig.ticks - before >= c.ticks; }, c.ticks + 1, c.display);
    EXPECT_EQ(rig.ticks - before, c.ticks);
    EXPECT_EQ(rig.inProcess->nowMs() - start, std::int64_t{c.ticks} * SessionBoard::kTickMs);
    EXPECT_EQ(leds, c.ledTicks);
    EXPECT_EQ(displays, c.displayTicks);
    // Each display tick asked for one display (20 ticks apart, each served long before the next).
    rig.run([&] { return rig.shared.DisplayRequest == kIdle; }, 40);
    EXPECT_EQ(served, c.displayTicks);
  }
  // Without the board the timers are the session's own again.
  LinkRig rig;
  rig.startInProcess(BoardConfig{});
  rig.inProcess.reset();
  int displays = 0;
  QObject::connect(&rig.session, &LinkSession::displayTicked, [&] { ++displays; });
  rig.session.setCommPeriodMs(1000);  // no poll tick brings a display tick along
  rig.session.setDisplayTimerActive(true);
  auto* display = rig.session.findChild<QTimer*>(QStringLiteral("tmrRefreshDisplay"));
  ASSERT_NE(display, nullptr);
  display->setInterval(1);
  EXPECT_TRUE(testing::WaitFor([&] { return displays > 0; }, std::chrono::seconds(5)));
}

// A hang-up of the board in this process takes the path of a lost port: one
// link error, the machine idle, the line closed, no second report.
TEST(LinkInProcess, HangUpEndsInTheErrorStateOnce) {
  LinkRig rig;
  rig.startInProcess(BoardConfig{}, 1000);
  ASSERT_TRUE(rig.connect());
  rig.shared.MeasureRequest = kPending;
  rig.run([&] { return !rig.linkErrors.empty(); }, 160);
  ASSERT_EQ(rig.linkErrors, std::vector<std::string>{SessionBoard::kHangupText});
  EXPECT_TRUE(rig.inProcess->hungUp());
  EXPECT_GE(rig.ticks, 1000 / SessionBoard::kTickMs) << "not before its virtual time";
  EXPECT_LE(rig.ticks, 1000 / SessionBoard::kTickMs + 2) << "reported once the tick that found it is over";
  EXPECT_TRUE(rig.machine.linkFailed());
  EXPECT_EQ(rig.shared.CommState, kStateIdle);
  EXPECT_EQ(rig.shared.Connected, 0);
  EXPECT_FALSE(rig.session.isPortOpen());
  EXPECT_EQ(rig.session.state(), LinkState::Closed);
  rig.run([] { return false; }, 40);
  EXPECT_EQ(rig.linkErrors.size(), 1u);
}

}  // namespace
}  // namespace tarn::sim
