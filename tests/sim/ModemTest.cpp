// The modem front: the AT dialogue the panel runs, the dial with its delay,
// frames once connected, and the failure kinds.

#include <gtest/gtest.h>

#include "Board.h"
#include "Frames.h"
#include "Modem.h"

namespace tarn::sim {
namespace {

// Fixture whose clock the test moves by hand: the clock reads `now` on each call, so the board and
// modem see time advance only when a test changes `now`.
class ModemTest : public ::testing::Test {
 protected:
  std::int64_t now = 0;
  Clock clock = [this] { return now; };
  Board board{BoardConfig{}, clock};

  // Feeds one piece of text, then returns all the modem has queued since, its echo included.
  std::string Say(Modem& m, const std::string& text) {
    m.receive(text);
    return m.takeOutput();
  }
};

TEST_F(ModemTest, AnswersTheDialogueAndThenCarriesFrames) {
  Modem m(board, ModemConfig{}, clock);
  EXPECT_EQ(Say(m, "AT\r"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(Say(m, "ATX0\r"), "ATX0\r\r\nOK\r\n");
  EXPECT_EQ(Say(m, ";2B67432B\r\r"), ";2B67432B\r\r") << "a frame before the connection is only echoed";
  EXPECT_EQ(Say(m, "ATDT0561234567\r"), "ATDT0561234567\r");
  // Dialled at time 0 with the default config, the answer falls due at 1000 ms: nothing at 999,
  // the CONNECT line at 1000.
  now += 999;
  EXPECT_EQ(m.takeOutput(), "");
  EXPECT_EQ(m.nextDueMs(), 1000);
  now += 1;
  EXPECT_EQ(m.takeOutput(), "\r\nCONNECT 19200\r\n");
  EXPECT_TRUE(m.connected());
  EXPECT_EQ(Say(m, ";2B67432B\r\r"), ";2B67430625\r\r");
  EXPECT_EQ(Say(m, "AT\r"), "") << "text is no command once connected";
}

TEST_F(ModemTest, LineEndsAndUnknownCommands) {
  Modem m(board, ModemConfig{}, clock);
  EXPECT_EQ(Say(m, "\r\n"), "\r\n") << "an empty line is echoed, not answered";
  EXPECT_EQ(Say(m, "ATQ9\r"), "ATQ9\r\r\nERROR\r\n");
  EXPECT_EQ(Say(m, "ATE0\r"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(Say(m, "AT\r"), "\r\nOK\r\n") << "echo off";
}

TEST_F(ModemTest, FailureKinds) {
  struct Case {
    ModemFailure failure;
    const char* atAnswer;
    const char* dialAnswer;     // at once
    const char* laterAnswer;    // after the dial delay
  };
  // Error refuses the dial at once; Busy echoes it, then reports BUSY once the 500 ms delay has
  // passed; Silent says nothing at all.
  const Case cases[] = {
      {ModemFailure::Error, "AT\r\r\nOK\r\n", "ATDT1\r\r\nERROR\r\n", ""},
      {ModemFailure::Busy, "AT\r\r\nOK\r\n", "ATDT1\r", "\r\nBUSY\r\n"},
      {ModemFailure::Silent, "", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.atAnswer);
    // Reset because the previous case moved the clock 5000 ms ahead.
    now = 0;
    Modem m(board, ModemConfig{k.failure, 500}, clock);
    EXPECT_EQ(Say(m, "AT\r"), k.atAnswer);
    EXPECT_EQ(Say(m, "ATDT1\r"), k.dialAnswer);
    now += 5000;
    EXPECT_EQ(m.takeOutput(), k.laterAnswer);
    EXPECT_FALSE(m.connected());
  }
}

}  // namespace
}  // namespace tarn::sim
