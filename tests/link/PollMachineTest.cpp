// The poll machine run tick by tick against a fake board: which frame is written
// at which tick, what is decoded, and what every flag's outcome is.

#include "link/PollMachine.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "LinkTestSupport.h"
#include "link/Frame.h"

namespace tarn {
namespace {

using test::Reply;

// Records every frame with the tick it was written in; answers the letters it
// knows with a reply that arrives before the next tick (or `delay` ticks later).
class FakeBoard : public LinkPort {
 public:
  int now = 0;
  std::vector<std::pair<int, std::string>> frames;
  std::map<char, std::vector<std::uint8_t>> answers;
  int delay = 1;
  bool failWrites = false;
  bool throwOnWrite = false;  // as an allocation that fails while the frame is written
  std::vector<std::pair<int, std::string>> due;  // bytes and the tick before which they arrive

  bool write(std::string_view f) override {
    frames.emplace_back(now, std::string(f));
    if (failWrites) return false;
    if (throwOnWrite) throw std::bad_alloc();
    const char letter = LetterOf(f);
    if (auto it = answers.find(letter); it != answers.end()) due.emplace_back(now + delay, Reply(static_cast<std::uint8_t>(letter), it->second));
    return true;
  }

  static char LetterOf(std::string_view f) {
    return static_cast<char>(std::stoi(std::string(f.substr(5, 2)), nullptr, 16));
  }

  // "1S 18S 35S": tick and letter of every frame.
  std::string trace() const {
    std::string t;
    for (const auto& [tick, f] : frames) {
      if (!t.empty()) t += ' ';
      t += std::to_string(tick);
      t += LetterOf(f);
    }
    return t;
  }
};

struct Rig {
  Shared s;
  FakeBoard board;
  PollMachine m{s, board};
  std::vector<std::pair<Request, Outcome>> served;
  std::vector<std::string> errors;
  int connectionOK = 0;
  int displays = 0;

  Rig() {
    s.UseLRC = 1;
    s.ControllerAddress = 11111;
    s.ControllerVersion = 2;
    s.LinkMode = tarn::LinkMode::Direct;
    s.CommState = kStateIdle;
    m.onServed = [this](Request r, Outcome o) { served.emplace_back(r, o); };
    m.onLinkError = [this](std::string e) { errors.push_back(std::move(e)); };
    m.onConnectionOK = [this] { ++connectionOK; };
    m.onDisplayDecoded = [this] { ++displays; };
  }

  void raise(Request r) { s.flag(r) = kPending; }

  // One tick of 25 ms: first the bytes that have arrived, then the machine.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++board.now;
      deliver();
      m.tick();
    }
  }
  void deliver() {
    std::vector<std::pair<int, std::string>> later;
    for (auto& [at, bytes] : board.due) {
      if (at <= board.now) m.onBytes(bytes);
      else later.emplace_back(at, bytes);
    }
    board.due.swap(later);
  }
  // Polling without a handshake, as the number write does.
  void poll() { m.startPolling(); }
};

TEST(PollMachine, IdleRotationTakesSevenTicks) {
  Rig r;
  r.poll();
  std::vector<int> states;
  for (int i = 0; i < 15; ++i) {
    r.tick();
    states.push_back(r.s.CommState);
  }
  EXPECT_EQ(states, (std::vector<int>{18, 20, 22, 24, 28, 30, 2, 18, 20, 22, 24, 28, 30, 2, 18}));
  EXPECT_TRUE(r.board.frames.empty());
}

TEST(PollMachine, ServingOrderWithEveryFlagRaised) {
  Rig r;
  for (char c : std::string("SKUELTIVBXcF")) r.board.answers[c] = std::vector<std::uint8_t>(40, 0);
  r.s.CommandCode = "01";
  r.s.FlashCount = 10;
  for (std::size_t i = 0; i < kRequestCount; ++i) r.raise(static_cast<Request>(i));
  r.poll();
  r.tick(40);
  // After the level reply the order restarts at the display request, which is
  // no longer pending, so the event request follows in the same tick.
  EXPECT_EQ(r.board.trace(), "1S 3K 5U 7E 9L 11T 13I 15V 17B 19X 23c 25F");
  for (std::size_t i = 0; i < kRequestCount; ++i) {
    EXPECT_EQ(r.s.flag(static_cast<Request>(i)), kIdle);
    EXPECT_EQ(r.s.outcome(static_cast<Request>(i)), Outcome::Ok);
  }
  EXPECT_EQ(r.served.size(), kRequestCount);
  EXPECT_EQ(r.displays, 1);
  EXPECT_EQ(r.s.CommError, 0);
}

TEST(PollMachine, LevelReplyRestartsTheRotationAtTheDisplay) {
  Rig r;
  r.board.answers['U'] = {};
  r.raise(Request::Level);
  r.raise(Request::Event);
  r.poll();
  r.tick();  // level written
  r.s.DisplayRequest = kPending;
  r.tick();  // level reply taken
  EXPECT_EQ(r.s.CommState, 2);
  r.tick();
  EXPECT_EQ(r.board.trace(), "1U 3S");  // display before the event
}

struct TimeoutCase {
  const char* name;
  Request request;
  Request alsoPending;  // pending beside it, served when it gives up
  const char* trace;
  int failTick;
};

TEST(PollMachine, TriesAndTheirTicksWhenTheBoardIsSilent) {
  const TimeoutCase cases[] = {
      // 17-tick tries, resent on the next tick; after the last, the key goes out at once.
      {"display", Request::Display, Request::Key, "1S 18S 35S 51K", 51},
      // 16-tick tries, resent in the tick that counts the timeout.
      {"key", Request::Key, Request::Level, "1K 17K 33K 50U", 49},
      {"level", Request::Level, Request::Event, "1U 17U 33U 50E", 49},
      {"event", Request::Event, Request::Display, "1E 18E 35E 51S", 51},
      {"history page", Request::LogPage, Request::DayTable, "1L 18L 35L 51T", 51},
      {"history day", Request::DayTable, Request::LogPage, "1T 18T 35T 51L", 51},
      {"identification", Request::Info, Request::LogPage, "1I 18I 35I 51L", 51},
      {"measure", Request::Measure, Request::Command, "1V 18V 35V 52B", 51},
      {"command", Request::Command, Request::Address, "1B 18B 35B 52X", 51},
      {"set number", Request::Address, Request::Erase, "1X 18X 35X 54c", 51},
      // One try of 151 ticks; the flash read goes out in the same tick.
      {"erase", Request::Erase, Request::FlashRead, "1c 152F", 152},
      {"flash read", Request::FlashRead, Request::Display, "1F 18F 35F 51S", 51},
  };
  for (const auto& k : cases) {
    Rig r;
    r.s.CommandCode = "02";
    r.raise(k.request);
    r.poll();
    // Start the rotation at the request's own state.
    for (int guard = 0; guard < 8 && r.board.frames.empty(); ++guard) r.tick();
    r.board.now = 1;
    r.board.frames.front().first = 1;
    r.raise(k.alsoPending);
    while (r.s.flag(k.request) == kPending && r.board.now < 400) r.tick();
    EXPECT_EQ(r.board.now, k.failTick) << k.name;
    EXPECT_EQ(r.s.CommError, 255) << k.name;
    EXPECT_EQ(r.s.CommRetries, 0) << k.name;
    EXPECT_EQ(r.s.outcome(k.request), Outcome::Failed) << k.name;
    EXPECT_EQ(r.m.commError(), true) << k.name;
    r.tick(4);
    EXPECT_EQ(r.board.trace(), k.trace) << k.name;
  }
}

TEST(PollMachine, ReplyOnTheTimeoutTickOfTheLastTry) {
  // Key: the reply is taken. Display: the tick goes on with the key request.
  const struct { Request request; int lastTimeoutTick; bool taken; const char* trace; } cases[] = {
      {Request::Key, 49, true, "1K 17K 33K"},
      {Request::Display, 51, false, "1S 18S 35S 51K"},
  };
  for (const auto& k : cases) {
    Rig r;
    r.raise(k.request);
    r.poll();
    r.tick();
    if (k.request == Request::Display) r.raise(Request::Key);
    r.tick(k.lastTimeoutTick - 2);
    r.board.due.emplace_back(k.lastTimeoutTick, Reply(RequestLetter(k.request), std::vector<std::uint8_t>(36, 0x20)));
    r.tick();
    EXPECT_EQ(r.board.trace(), k.trace);
    EXPECT_EQ(r.s.flag(k.request), kIdle);
    EXPECT_EQ(r.s.CommError, k.taken ? 0 : 255);
    EXPECT_EQ(r.s.outcome(k.request), k.taken ? Outcome::Ok : Outcome::Failed);
    ASSERT_FALSE(r.served.empty());
    EXPECT_EQ(r.served.size(), 1u);  // lowered once, with its final outcome
  }
}

TEST(PollMachine, OnlyTheRightFunctionByteAndCheckByteAreTaken) {
  const struct { const char* name; std::string reply; } bad[] = {
      {"other function", Reply('S', std::vector<std::uint8_t>(17, 1))},
      {"answer to the extra connect", ";2B67430625\r\r"},
      {"bad check byte", Reply('V', std::vector<std::uint8_t>(17, 1)).replace(40, 1, "0")},
      {"cut short", ";2B6756\r\r"},
      {"lower case", ";2b6756" + test::HexBytes(std::vector<std::uint8_t>(17, 0xAB)) + "00\r\r"},
      {"noise", "\r\r\xff garbage \r;;\r\r"},
  };
  for (const auto& k : bad) {
    Rig r;
    r.raise(Request::Measure);
    r.poll();
    r.tick();
    r.board.due.emplace_back(3, k.reply);
    r.tick(17);  // timeout at tick 17, resent at 18
    EXPECT_EQ(r.board.trace(), "1V 18V") << k.name;
    EXPECT_EQ(r.s.flag(Request::Measure), kPending) << k.name;
    EXPECT_FALSE(r.s.FrameReady) << k.name;
    std::vector<std::uint8_t> good(17, 0);
    good[0] = 0x2C;
    good[1] = 0x01;
    r.board.due.emplace_back(20, Reply('V', good));
    r.tick(3);
    EXPECT_EQ(r.s.flag(Request::Measure), kIdle) << k.name;
    EXPECT_EQ(r.s.outcome(Request::Measure), Outcome::Ok) << k.name;
    EXPECT_EQ(r.s.Measured.TempS1, 300) << k.name;
  }
}

TEST(PollMachine, RepliesAreDecodedIntoTheSharedRecords) {
  Rig r;
  r.board.answers['V'] = test::DataWith(17, {{3, 0x2C}, {4, 0x01}, {15, 0x81}, {16, 0x78}, {18, 0x2D}});
  r.board.answers['I'] = {8, 0xF8, 0, 0xE8, 0x03};
  std::vector<std::uint8_t> display(35, ' ');
  display[33] = 0x02;
  display[34] = 3;
  r.board.answers['S'] = display;
  r.board.answers['F'] = std::vector<std::uint8_t>(161, 0x5A);
  r.s.FlashCount = 160;
  for (Request q : {Request::Display, Request::Info, Request::Measure, Request::FlashRead}) r.raise(q);
  r.poll();
  r.tick(20);
  EXPECT_EQ(r.s.Measured.TempS1, 300);
  EXPECT_EQ(r.s.Measured.Outputs, 0x81);
  EXPECT_EQ(r.s.Measured.Consumption, 120);
  EXPECT_EQ(r.s.Measured.Flow, 45);
  EXPECT_EQ(r.s.Info.InstallationFamily, 8);
  EXPECT_EQ(r.s.Info.ControllerNumber, 1000);
  EXPECT_EQ(r.s.Display.PanelLeds, 0x02);
  EXPECT_EQ(r.s.Display.CycleState, 3);
  EXPECT_EQ(r.s.FlashBuffer[160], 0x5A);
  EXPECT_EQ(r.displays, 1);
}

TEST(PollMachine, RequestLoweredByItsAskerDuringARetryLeavesNoTriesBehind) {
  // The live curves lower their own pending history-page flag when they close;
  // the next request still gets its three tries.
  Rig r;
  r.raise(Request::LogPage);
  r.poll();
  r.tick(17);  // first try late: resent next tick
  EXPECT_EQ(r.s.CommRetries, 1);
  r.s.LogPageRequest = kIdle;
  r.raise(Request::Info);
  while (r.s.InfoRequest == kPending && r.board.now < 200) r.tick();
  EXPECT_EQ(r.board.trace(), "1L 18I 35I 52I");
  EXPECT_EQ(r.s.outcome(Request::Info), Outcome::Failed);
}

// An asker that gives its event up ("&Fermer") while its frame is on the line:
// the old frame's reply is decoded into nothing, and a new ask of that kind
// gets its own frame and its own reply, never the old one.
TEST(PollMachine, AWithdrawnRequestsReplyAnswersNobody) {
  for (bool replyComes : {true, false}) {
    SCOPED_TRACE(replyComes);
    Rig r;
    r.board.delay = 5;
    if (replyComes) r.board.answers['E'] = test::DataWith(24, {{3, 41}});
    r.s.EventIndex = 12;
    r.raise(Request::Event);
    r.poll();
    r.tick(2);  // event 12 written at tick 1
    r.m.withdraw(Request::Event);
    EXPECT_EQ(r.s.EventRequest, kIdle);
    EXPECT_EQ(r.s.outcome(Request::Event), Outcome::Cancelled);
    r.s.EventIndex = 0;
    r.raise(Request::Event);
    r.board.answers['E'] = test::DataWith(24, {{3, 7}});
    r.board.delay = 1;
    while (r.s.EventRequest == kPending && r.board.now < 100) r.tick();
    // The old try runs out (its reply at tick 6, or its 16 ticks), then a frame of its own.
    EXPECT_EQ(r.board.trace(), replyComes ? "1E 14E" : "1E 25E");
    EXPECT_EQ(r.s.outcome(Request::Event), Outcome::Ok);
    EXPECT_EQ(r.s.Event.S1, 7);
    EXPECT_NE(r.board.frames[1].second, r.board.frames[0].second);  // event 0, not 12
    ASSERT_EQ(r.served.size(), 2u);
    EXPECT_EQ(r.served[0], std::make_pair(Request::Event, Outcome::Cancelled));
  }
}

TEST(PollMachine, SetNumberGoesTo9999AndCommandCodeIsReadWhenSent) {
  Rig r;
  r.s.NewAddress = 1234;
  r.s.CommandCode = "01";
  r.raise(Request::Command);
  r.raise(Request::Command);  // raising a pending flag adds nothing
  r.s.CommandCode = "02";     // a second choice replaces the pending code
  r.raise(Request::Address);
  r.poll();
  r.tick(110);
  ASSERT_EQ(r.board.frames.size(), 6u);  // both silent: three tries each
  EXPECT_EQ(r.board.trace(), "2B 19B 36B 53X 70X 87X");
  EXPECT_EQ(r.board.frames[0].second.substr(0, 9), ";2B674202");
  EXPECT_EQ(r.board.frames[3].second, ";270F5804D29C\r\r");
}

TEST(PollMachine, FlagRaisedWhileIdleWaitsForPolling) {
  Rig r;
  r.m.displayTick();
  EXPECT_EQ(r.s.DisplayRequest, kPending);
  r.tick(40);
  EXPECT_TRUE(r.board.frames.empty());
  EXPECT_EQ(r.s.DisplayRequest, kPending);
  r.poll();
  r.tick();
  EXPECT_EQ(r.board.trace(), "41S");
}

TEST(Handshake, AcknowledgedWithTheWorkedReply) {
  Rig r;
  r.board.answers['C'] = {0x06};  // ;2B67430625 CR CR
  r.m.startHandshake();
  r.tick();  // connect written
  EXPECT_TRUE(r.s.TxLedFlag);
  r.m.ledTick();
  EXPECT_TRUE(r.m.txActive());
  r.tick();  // acknowledged; one more connect at once
  EXPECT_EQ(r.board.trace(), "1C 2C");
  EXPECT_EQ(r.s.Connected, 1);
  EXPECT_EQ(r.s.CommState, kStateIdle);
  EXPECT_EQ(r.connectionOK, 1);
  EXPECT_FALSE(r.s.TxLedFlag);  // the extra frame does not light the send lamp
  r.m.ledTick();
  EXPECT_FALSE(r.m.txActive());
  // The window starts polling; the display request is the first one served.
  r.m.displayTick();
  r.raise(Request::Measure);
  r.poll();
  r.tick(3);
  EXPECT_EQ(r.board.trace(), "1C 2C 3S");
}

// The display request raised while the link was idle survives the handshake's
// cancel and goes out before the identification the window asks for at once.
TEST(Handshake, DisplayIsTheFirstRequestServedAfterTheHandshake) {
  for (bool stoppedBefore : {false, true}) {
    SCOPED_TRACE(stoppedBefore);
    Rig r;
    r.board.answers['C'] = {0x06};
    r.board.answers['S'] = std::vector<std::uint8_t>(34, 0x20);
    r.m.displayTick();  // the 500 ms timer runs while nothing is connected
    if (stoppedBefore) r.m.stop();
    EXPECT_EQ(r.s.DisplayRequest, kPending);
    r.m.startHandshake();
    EXPECT_EQ(r.s.DisplayRequest, kPending);
    r.tick(2);  // connect, acknowledgement and the extra connect
    ASSERT_EQ(r.s.Connected, 1);
    r.raise(Request::Info);
    r.poll();
    r.tick(3);
    EXPECT_EQ(r.board.trace(), "1C 2C 3S 5I");
    for (const auto& [req, outcome] : r.served) {
      EXPECT_FALSE(req == Request::Display && outcome == Outcome::Cancelled);
    }
  }
}

TEST(Handshake, ThirtyTriesOf17TicksAgainstASilentBoard) {
  Rig r;
  r.m.startHandshake();
  EXPECT_EQ(r.m.commError(), std::nullopt);  // the design colour until the first tick;
  int ticks = 0;
  while (r.s.CommState != kStateIdle && ticks < 1000) {
    r.tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 510);
  EXPECT_EQ(r.board.frames.size(), 30u);
  EXPECT_EQ(r.board.frames[1].first, 18);
  EXPECT_EQ(r.board.frames[29].first, 494);
  EXPECT_EQ(r.s.CommError, 255);
  EXPECT_EQ(r.s.Connected, 0);
  EXPECT_EQ(r.m.commError(), true);
  EXPECT_EQ(r.connectionOK, 0);
}

// Asked for during a handshake that gives up: nothing would ever serve it, so
// the give-up ends it Failed; the display stays raised for the next connection.
TEST(Handshake, AGiveUpEndsWhatWasAskedMeanwhileFailed) {
  Rig r;
  r.m.displayTick();
  r.m.startHandshake();
  r.tick(100);
  r.raise(Request::Info);
  r.raise(Request::Level);
  r.tick(410);
  ASSERT_EQ(r.s.CommState, kStateIdle);
  for (Request q : {Request::Info, Request::Level}) {
    EXPECT_EQ(r.s.flag(q), kIdle);
    EXPECT_EQ(r.s.outcome(q), Outcome::Failed);
  }
  EXPECT_EQ(r.served.size(), 2u);
  EXPECT_EQ(r.s.DisplayRequest, kPending);
}

// Polling that follows an acknowledged handshake serves the display first,
// even when the 500 ms timer has not raised it yet.
TEST(Handshake, PollingAfterTheHandshakeServesTheDisplayFirst) {
  Rig r;
  r.board.answers['C'] = {0x06};
  r.board.answers['S'] = std::vector<std::uint8_t>(34, 0x20);
  r.m.startHandshake();
  r.tick(2);
  ASSERT_EQ(r.s.Connected, 1);
  EXPECT_EQ(r.s.DisplayRequest, kIdle);  // no display tick yet
  r.raise(Request::Info);
  r.poll();
  r.tick(3);
  EXPECT_EQ(r.board.trace(), "1C 2C 3S 5I");
  // Polling without a handshake (the number write) raises nothing of its own.
  Rig n;
  n.raise(Request::Address);
  n.poll();
  n.tick(3);
  EXPECT_EQ(n.board.trace(), "3X");
}

TEST(Handshake, NonAcknowledgementRetriesNextTickAndForeignFramesDoNotCount) {
  Rig r;
  r.m.startHandshake();
  r.tick();
  r.board.due.emplace_back(3, Reply('C', {0x15}));  // a refusal
  r.tick(3);
  EXPECT_EQ(r.board.trace(), "1C 4C");
  EXPECT_EQ(r.s.CommRetries, 1);
  // A frame of another kind, or a bad one, is no answer: the try runs its 17 ticks.
  r.board.due.emplace_back(6, Reply('S', {0x06}));
  r.board.due.emplace_back(8, ";2B67430626\r\r");
  r.tick(20);
  EXPECT_EQ(r.board.trace(), "1C 4C 21C");
  EXPECT_EQ(r.s.CommRetries, 2);
}

TEST(Handshake, LastTryAnsweredByARefusalStaysFailed) {
  Rig r;
  r.m.startHandshake();
  r.tick(509);
  r.board.due.emplace_back(510, Reply('C', {0x15}));
  r.tick();
  EXPECT_EQ(r.s.CommState, kStateIdle);
  r.tick(40);
  EXPECT_EQ(r.board.frames.size(), 30u);
}

TEST(Lamps, SendLampFamilyLampAndLinkErrorLamp) {
  Rig r;
  r.m.ledTick();
  EXPECT_FALSE(r.m.txActive());
  r.tick();
  EXPECT_EQ(r.m.commError(), false);
  // Family 8 with the pump bit: blinks at the display period.
  r.s.Info.InstallationFamily = 8;
  r.s.Display.PanelLeds = 0x02;
  std::vector<bool> lit;
  for (int i = 0; i < 4; ++i) {
    r.m.displayTick();
    lit.push_back(r.m.solarPumpOn());
  }
  EXPECT_EQ(lit, (std::vector<bool>{true, false, true, false}));
  r.m.displayTick();
  r.s.Display.PanelLeds = 0x00;
  r.m.displayTick();
  EXPECT_FALSE(r.m.solarPumpOn());
  // Other families leave the lamp as it is.
  r.s.Display.PanelLeds = 0x02;
  r.m.displayTick();
  r.s.Info.InstallationFamily = 4;
  r.m.displayTick();
  r.m.displayTick();
  EXPECT_TRUE(r.m.solarPumpOn());
}

TEST(ReceiveDispatch, ModemLinesFramesAndNothingBeforeAConnection) {
  Rig r;
  r.s.LinkMode = LinkMode::Modem;
  r.s.ModemPhase = ModemPhase::Text;
  r.m.onBytes("OK\r\n");
  EXPECT_TRUE(r.s.ModemOK);
  EXPECT_EQ(r.s.ModemLog, "OK\r\n");
  EXPECT_EQ(r.m.modemLine(), "");
  r.s.ModemOK = false;
  r.m.onBytes("\r\n\r");  // empty lines: no answer
  r.m.onBytes("RING\r");
  EXPECT_FALSE(r.s.ModemOK || r.s.ModemError || r.s.ModemConnect);
  r.m.onBytes("CONNECT 9600\r");
  EXPECT_TRUE(r.s.ModemConnect);
  EXPECT_EQ(r.s.RxCount, 0);
  EXPECT_FALSE(r.s.FrameReady);
  r.m.onBytes(std::string(10000, 'x'));  // a line without end stays bounded
  EXPECT_LE(r.m.modemLine().size(), 64u);

  r.s.ModemPhase = ModemPhase::Frames;
  r.m.onBytes(";2B67430625\r\r");
  EXPECT_TRUE(r.s.FrameReady);

  Rig none;
  none.s.LinkMode = LinkMode::None;
  none.m.onBytes(";2B67430625\r\rOK\r");
  EXPECT_FALSE(none.s.FrameReady);
  EXPECT_TRUE(none.s.ModemLog.empty());
  EXPECT_FALSE(none.s.ModemOK);
}

TEST(StopAndRestart, PendingRequestsAreCancelledAndNeverReachTheNextController) {
  Rig r;
  r.s.CommandCode = "01";
  r.s.EraseCode = 42;
  r.raise(Request::Command);
  r.raise(Request::Erase);
  r.raise(Request::Address);
  r.poll();
  r.tick(2);  // command written at tick 2, waiting
  r.board.due.emplace_back(3, ";2B674201");  // half a reply in the receiver
  r.tick();
  r.m.stop();
  EXPECT_EQ(r.s.CommState, kStateIdle);
  EXPECT_EQ(r.s.Connected, 0);
  EXPECT_EQ(r.s.CommRetries, 0);
  EXPECT_EQ(r.s.CommTicks, 0);
  EXPECT_FALSE(r.s.FrameReady);
  EXPECT_EQ(r.s.RxState, 2);
  for (Request q : {Request::Command, Request::Erase, Request::Address}) {
    EXPECT_EQ(r.s.flag(q), kIdle);
    EXPECT_EQ(r.s.outcome(q), Outcome::Cancelled);
  }
  EXPECT_EQ(r.served.size(), 3u);
  // The rest of the old reply, then the next controller.
  r.board.due.emplace_back(5, "2B\r\r");
  r.s.ControllerAddress = 500;
  r.board.answers['C'] = {0x06};
  r.m.startHandshake();
  r.tick(3);
  EXPECT_EQ(r.s.Connected, 1);
  r.poll();
  r.tick(30);
  // Only the display, which carries no action, reaches the next controller.
  EXPECT_EQ(r.board.trace(), "2B 4C 5C 7S 24S");
}

TEST(StopAndRestart, NewHandshakeCancelsToo) {
  Rig r;
  r.raise(Request::FlashRead);
  r.m.startHandshake();
  EXPECT_EQ(r.s.outcome(Request::FlashRead), Outcome::Cancelled);
  EXPECT_EQ(r.s.CommState, 0);
}

TEST(LinkErrors, FailedWriteIsReportedOnceAndStopsTheLink) {
  Rig r;
  r.raise(Request::Measure);
  r.raise(Request::Info);
  r.poll();
  r.board.failWrites = true;
  r.tick();
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], PollMachine::kWriteFailedText);
  EXPECT_TRUE(r.m.linkFailed());
  EXPECT_EQ(r.s.CommState, kStateIdle);
  EXPECT_EQ(r.s.CommError, 255);
  EXPECT_EQ(r.m.commError(), true);
  EXPECT_EQ(r.s.outcome(Request::Measure), Outcome::Cancelled);
  EXPECT_EQ(r.s.outcome(Request::Info), Outcome::Cancelled);
  r.m.portLost("Le port a disparu");
  r.tick(20);
  EXPECT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.board.frames.size(), 1u);
  // A new start reports again.
  r.m.startHandshake();
  r.tick();
  EXPECT_EQ(r.errors.size(), 2u);
}

// A write that throws (an allocation failing in the port) ends the link as a
// failed write does: told once, nothing left pending, no second report.
TEST(LinkErrors, AWriteThatThrowsIsToldOnceAsAFailedWrite) {
  Rig r;
  r.raise(Request::Measure);
  r.poll();
  r.board.throwOnWrite = true;
  r.tick();
  EXPECT_EQ(r.errors, std::vector<std::string>{PollMachine::kWriteFailedText});
  EXPECT_TRUE(r.m.linkFailed());
  EXPECT_EQ(r.s.CommState, kStateIdle);
  EXPECT_EQ(r.s.outcome(Request::Measure), Outcome::Cancelled);
  EXPECT_EQ(r.m.commError(), true);
  r.tick(20);
  EXPECT_EQ(r.errors.size(), 1u);
}

TEST(LinkErrors, PortLostWhileWaitingAndHooksThatThrowOrStop) {
  Rig r;
  r.raise(Request::Event);
  r.poll();
  r.tick();
  r.m.portLost("Le port COM5 a disparu");
  EXPECT_EQ(r.errors, std::vector<std::string>{"Le port COM5 a disparu"});
  EXPECT_EQ(r.s.outcome(Request::Event), Outcome::Cancelled);

  // A hook that stops the link: the machine is settled when it runs.
  Rig t;
  t.board.answers['V'] = std::vector<std::uint8_t>(17, 0);
  t.m.onServed = [&t](Request, Outcome) { t.m.stop(); };
  t.raise(Request::Measure);
  t.poll();
  t.tick(3);
  EXPECT_EQ(t.s.CommState, kStateIdle);
}

// A hook that throws is a fault: debug and sanitizer builds stop at once, a
// release build tells it once and polls on.
TEST(LinkErrors, AHookThatThrowsIsNeverSwallowedSilently) {
  auto run = [](std::vector<std::string>& told) {
    Rig t;
    t.board.answers['V'] = std::vector<std::uint8_t>(17, 0);
    t.m.onHookFault = [&told](std::string_view what) { told.emplace_back(what); };
    t.m.onServed = [](Request, Outcome) { throw std::runtime_error("window fault"); };
    for (int i = 0; i < 3; ++i) {
      t.raise(Request::Measure);
      t.poll();
      t.tick(3);
    }
    EXPECT_NE(t.s.CommState, kStateIdle);  // still polling
    EXPECT_EQ(t.s.MeasureRequest, kIdle);
  };
  std::vector<std::string> told;
  if constexpr (kHookFaultsAbort) {
    EXPECT_DEATH(run(told), "window fault");
  } else {
    run(told);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("window fault"), std::string::npos) << told[0];
  }
}

TEST(PollMachine, FrameCompleteBeforeTheSendIsDroppedExceptForTheFlashRead) {
  // A board that answers while the frame is still being written.
  struct Instant : LinkPort {
    PollMachine* m = nullptr;
    bool write(std::string_view f) override {
      const char letter = FakeBoard::LetterOf(f);
      m->onBytes(Reply(static_cast<std::uint8_t>(letter), std::vector<std::uint8_t>(20, 1)));
      return true;
    }
  };
  for (Request q : {Request::Measure, Request::FlashRead}) {
    Shared s;
    s.UseLRC = 1;
    s.LinkMode = tarn::LinkMode::Direct;
    s.FlashCount = 5;
    Instant port;
    PollMachine m(s, port);
    port.m = &m;
    s.flag(q) = kPending;
    m.startPolling();
    for (int i = 0; i < 10; ++i) m.tick();
    EXPECT_EQ(s.flag(q) == kIdle, q == Request::FlashRead);
  }
}

}  // namespace
}  // namespace tarn
