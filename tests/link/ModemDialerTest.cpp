/*
 * Drives ModemDialer through its modem dialogue with poll(now) calls at chosen seconds. The
 * dialogue runs AT, then ATX0, then ATDT with the number, then the controller handshake. The
 * modem's answers reach the dialer only through the ModemOK, ModemError and ModemConnect flags in
 * Shared, which the test sets the way the receive dispatch would. The handshake's outcome shows up
 * through CommState and Connected. The first tests use a fake link that records writes and mimics
 * the poll machine. The last one runs the dialer over a real PollMachine fed raw modem bytes,
 * through to the controller's acknowledgement.
 */
#include "link/ModemDialer.h"

#include "link/PollMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

// The port and the poll machine as the dialer sees them.
class FakeLink : public ConnectionLink {
 public:
  explicit FakeLink(Shared& s) : s_(s) {}
  // The assignment also marks the port open, and the open always succeeds.
  bool openPort(std::uint8_t, int&, std::string&) override { return open = true; }
  void closePort() override { open = false; }
  bool isPortOpen() const override { return open; }
  bool write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    return writable;
  }
  // Mimics the poll machine starting a handshake: it is not connected and CommState leaves idle.
  void startHandshake() override {
    ++handshakes;
    s_.CommState = 0;
    s_.Connected = 0;
  }
  // State 2 is the polling state the dialer asks for once the handshake has connected.
  void startPolling() override { s_.CommState = 2; }
  void stopLink() override {
    ++stops;
    s_.CommState = kStateIdle;
    s_.Connected = 0;
  }

  bool open = true;
  bool writable = true;
  int handshakes = 0;
  int stops = 0;
  std::vector<std::string> writes;

 private:
  Shared& s_;
};

using Result = ModemDialer::Result;

struct Event {
  double t;            // seconds after the start
  const char* what;    // a modem answer line, or ACK / NAK / CANCEL for the handshake and the button
};

struct Case {
  const char* name;
  std::vector<Event> events;
  Result result;
  std::vector<std::string> writes;
};

// What the link's receive dispatch does with a finished answer line.
void answer(Shared& s, std::string line) {
  // Only the first seven characters count, so "CONNECT 9600" matches CONNECT. Matching is exact,
  // so "OK " with a blank and lower-case "connect" set nothing.
  if (line.size() > 7) line.resize(7);
  if (line == "OK") s.ModemOK = true;
  if (line == "ERROR") s.ModemError = true;
  if (line == "CONNECT") s.ModemConnect = true;
}

// Every write a full dialogue makes, each ended by a single CR.
const std::vector<std::string> kAll = {"AT\r", "ATX0\r", "ATDT0561234567\r"};

TEST(ModemDialer, DialogueTable) {
  // Times count from the dial start. An entry with no text only advances the clock. The AT wait
  // ends at 2 s. The dial wait runs 30 s from the dial command, sent at 0.2 here, so CONNECT at
  // 30.19 is in time but not after the 30.2 poll. A NAK leaves CommState idle without Connected,
  // which is a failed handshake.
  const Case cases[] = {
      {"connects",
       {{0.1, "AT"}, {0.2, "OK"}, {0.3, "OK"}, {5, "CONNECT 9600"}, {6, "ACK"}},
       Result::Connected, kAll},
      {"ERROR to AT ends at once", {{0.1, "ERROR"}}, Result::ModemFailed, {"AT\r"}},
      {"no answer to AT waits 2 s", {{1.99, nullptr}, {2.0, nullptr}}, Result::ModemFailed,
       {"AT\r"}},
      {"OK followed by a blank is no answer", {{0.1, "OK "}, {2.0, nullptr}}, Result::ModemFailed,
       {"AT\r"}},
      {"ERROR to ATX0", {{0.1, "OK"}, {0.2, "ERROR"}}, Result::ModemFailed, {"AT\r", "ATX0\r"}},
      {"OK to the dial command", {{0.1, "OK"}, {0.2, "OK"}, {0.3, "OK"}}, Result::ModemFailed, kAll},
      {"RING does not end the 30 s dial wait",
       {{0.1, "OK"}, {0.2, "OK"}, {10, "RING"}, {30.1, nullptr}, {30.2, nullptr}, {30.3, "CONNECT"}},
       Result::ModemFailed, kAll},
      {"lower-case connect matches nothing",
       {{0.1, "OK"}, {0.2, "OK"}, {1, "connect"}, {30.3, nullptr}}, Result::ModemFailed, kAll},
      {"CONNECT just before the 30 s", {{0.1, "OK"}, {0.2, "OK"}, {30.19, "CONNECT"}, {31, "ACK"}},
       Result::Connected, kAll},
      {"controller silent after CONNECT", {{0.1, "OK"}, {0.2, "OK"}, {1, "CONNECT"}, {14, "NAK"}},
       Result::HandshakeFailed, kAll},
      {"Annulla during AT", {{0.5, "CANCEL"}, {0.6, "OK"}}, Result::Cancelled, {"AT\r"}},
      {"Annulla during the handshake", {{0.1, "OK"}, {0.2, "OK"}, {1, "CONNECT"}, {2, "CANCEL"}},
       Result::Cancelled, kAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shared s;
    s.CommState = kStateIdle;
    s.PhoneNumber = "0561234567";
    s.LinkMode = LinkMode::Modem;
    s.ModemPhase = ModemPhase::Text;
    // start must clear this, or a failed dial would report the earlier dialog's success.
    s.DialogResult = true;  // left over from an earlier dialog
    FakeLink link(s);
    ModemDialer dialer(s, link);
    dialer.start(100.0);
    EXPECT_FALSE(s.DialogResult);
    for (const auto& e : c.events) {
      const double now = 100.0 + e.t;
      const std::string what = e.what ? e.what : "";
      // ACK means the poll machine finished the handshake: connected and back to idle.
      if (what == "ACK") {
        s.Connected = 1;
        s.CommState = kStateIdle;
      } else if (what == "NAK") {
        s.CommState = kStateIdle;
      } else if (what == "CANCEL") {
        dialer.cancel();
      } else if (!what.empty()) {
        answer(s, what);
      }
      // The dialer is polled after every event, cancel included, so each transition is seen at
      // that event's time.
      dialer.poll(now);
    }
    EXPECT_TRUE(dialer.done());
    EXPECT_EQ(dialer.result(), c.result);
    EXPECT_EQ(s.DialogResult, c.result == Result::Connected);
    EXPECT_EQ(link.writes, c.writes);
    const bool reachedHandshake = link.handshakes == 1;
    // The line is switched to frames exactly when the handshake was started, and left as text
    // otherwise.
    EXPECT_EQ(s.ModemPhase, reachedHandshake ? ModemPhase::Frames : ModemPhase::Text);
    EXPECT_EQ(s.CommState, c.result == Result::Connected ? 2 : kStateIdle);
    // A cancelled handshake stops the poll machine before the port is closed.
    EXPECT_EQ(link.stops, c.result == Result::Cancelled && reachedHandshake ? 1 : 0);
  }
}

TEST(ModemDialer, FlagsOfAnEarlierAttemptDoNotCount) {
  Shared s;
  s.CommState = kStateIdle;
  s.PhoneNumber = "0561";
  FakeLink link(s);
  {
    ModemDialer first(s, link);
    first.start(0);
    // Ends the first attempt at once.
    answer(s, "ERROR");
    first.poll(0.1);
    EXPECT_EQ(first.result(), Result::ModemFailed);
  }
  s.ModemConnect = true;  // a late CONNECT of the first attempt
  ModemDialer second(s, link);
  second.start(10);
  second.poll(10.5);
  // At 0.5 s this is still inside the 2 s AT wait. Staying at At shows start cleared the stale
  // CONNECT flag.
  EXPECT_EQ(second.step(), ModemDialer::Step::At);  // still waiting for its own "OK"
  answer(s, "OK");
  second.poll(10.6);
  EXPECT_EQ(second.step(), ModemDialer::Step::AtX0);
}

TEST(ModemDialer, NumberThatIsNoTelephoneNumberIsNeverSent) {
  // Empty, CR, ';' and letters are all refused in start itself, before anything is written to the
  // port.
  for (const char* phone : {"", "0561\rATH", "0561;", "ATZ"}) {
    Shared s;
    s.PhoneNumber = phone;
    FakeLink link(s);
    ModemDialer dialer(s, link);
    dialer.start(0);
    EXPECT_TRUE(dialer.done()) << phone;
    EXPECT_EQ(dialer.result(), Result::ModemFailed);
    EXPECT_TRUE(link.writes.empty());
  }
}

TEST(ModemDialer, FailedWriteEndsTheDialogue) {
  Shared s;
  s.PhoneNumber = "0561";
  FakeLink link(s);
  // A refused write of the first AT is enough to end the dialogue during start.
  link.writable = false;
  ModemDialer dialer(s, link);
  dialer.start(0);
  EXPECT_TRUE(dialer.done());
  EXPECT_EQ(dialer.result(), Result::ModemFailed);
}

TEST(ModemDialer, DeadlinesRunOnTheMonotonicClock) {
  // 10 s before midnight in seconds of the day: the AT wait still lasts 2 s.
  Shared s;
  s.PhoneNumber = "0561234567";
  FakeLink link(s);
  ModemDialer dialer(s, link);
  // Times are plain seconds that keep counting past 86400, so the deadline is 86399 + 2 = 86401
  // and does not wrap at midnight.
  dialer.start(86399.0);
  dialer.poll(86400.9);
  EXPECT_FALSE(dialer.done());
  dialer.poll(86401.0);
  EXPECT_TRUE(dialer.done());
  EXPECT_EQ(dialer.result(), Result::ModemFailed);
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// The dialer over the link's own receive dispatch and poll machine: the bytes a
// modem sends, then the controller's acknowledgement once the line carries frames.
class MachineLink : public ConnectionLink, public LinkPort {
 public:
  // The machine keeps a reference to this object as its port. That works because the LinkPort base
  // is built before the member.
  explicit MachineLink(Shared& s) : machine(s, *this) {}
  bool openPort(std::uint8_t, int&, std::string&) override { return true; }
  void closePort() override {}
  bool isPortOpen() const override { return true; }
  bool write(std::string_view bytes) override {
    written += bytes;
    return true;
  }
  void startHandshake() override { machine.startHandshake(); }
  void startPolling() override { machine.startPolling(); }
  void stopLink() override { machine.stop(); }

  PollMachine machine;
  std::string written;
};

TEST(ModemDialerOverTheLink, ModemBytesThenTheAcknowledgement) {
  Shared s;
  s.CommState = kStateIdle;
  s.ControllerAddress = 11111;
  s.PhoneNumber = "0561";
  s.LinkMode = LinkMode::Modem;
  s.ModemPhase = ModemPhase::Text;
  MachineLink link(s);
  ModemDialer dialer(s, link);
  dialer.start(0);
  const std::pair<const char*, ModemDialer::Step> script[] = {
      {"AT\r", ModemDialer::Step::At},          // the echo alone ends nothing
      {"\r\nRING\r\n", ModemDialer::Step::At},  // nor does RING
      {"\r\nOK\r\n", ModemDialer::Step::AtX0},
      {"ATX0\r\r\nOK\r\n", ModemDialer::Step::Dial},
      {"ATDT0561\r\r\nCONNECT 9600\r\n", ModemDialer::Step::Handshake},
  };
  double now = 0;
  for (const auto& [bytes, step] : script) {
    // The machine passes text-phase bytes to the answer flags, just as the fake answer() does, and
    // also to ModemLog.
    link.machine.onBytes(bytes);
    dialer.poll(now += 0.1);
    EXPECT_EQ(dialer.step(), step) << bytes;
  }
  EXPECT_EQ(link.written, "AT\rATX0\rATDT0561\r");
  // The log keeps every byte received while the line was text: echoes, RING and blank lines
  // included.
  EXPECT_EQ(s.ModemLog, "AT\r\r\nRING\r\n\r\nOK\r\nATX0\r\r\nOK\r\nATDT0561\r\r\nCONNECT 9600\r\n");
  // ";2B6743" is address 11111 followed by the connect letter 0x43.
  link.machine.tick();  // writes the connect request to address 11111
  EXPECT_NE(link.written.find(";2B6743"), std::string::npos) << link.written;
  link.machine.onBytes(";2B67430625\r\r");  // the board's acknowledgement, over the modem line
  link.machine.tick();
  // Seeing Connected, the dialer starts polling, which moves CommState to 2.
  dialer.poll(now += 0.1);
  EXPECT_EQ(dialer.result(), ModemDialer::Result::Connected);
  EXPECT_EQ(s.Connected, 1);
  EXPECT_EQ(s.CommState, 2);
}

}  // namespace
}  // namespace tarn
