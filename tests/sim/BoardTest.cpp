// The simulated board on its own: its codec against the known good frames, the
// reply layouts, what the requests change, and the fault switches.

#include <gtest/gtest.h>

#include <set>

#include "Board.h"
#include "BoardCodec.h"
#include "Frames.h"

namespace tarn::sim {
namespace {

using simtest::Replies;
using simtest::Reply;
using simtest::Request;

// The board's default address in these tests; 11111 is 0x2B67, the first four hex digits of every
// known frame below.
constexpr std::uint16_t kAddr = 11111;

// ---- codec ---------------------------------------------------------------

std::optional<RequestFrame> ReadOne(std::string_view text) {
  // Feeds the text one byte at a time, as a serial line delivers it; the reader yields a frame
  // only when one completes, and a second completed frame fails the test because each case here
  // holds one.
  RequestReader reader;
  std::optional<RequestFrame> found;
  for (char c : text) {
    if (auto f = reader.feed(static_cast<std::uint8_t>(c))) {
      EXPECT_FALSE(found) << "more than one frame in " << text;
      found = f;
    }
  }
  return found;
}

struct KnownFrame {
  const char* text;
  std::uint16_t address;
  char function;
  Bytes data;
};

TEST(BoardCodec, ReadsTheKnownGoodRequests) {
  // Each check pair makes the byte sum of the frame zero modulo 256: for ";2B67531B" the bytes
  // 0x2B, 0x67 and 0x53 sum to 229, and 256 minus 229 is 27, or 0x1B.
  const KnownFrame frames[] = {
      {";2B67531B\r\r", 0x2B67, 'S', {}},
      {";2B675618\r\r", 0x2B67, 'V', {}},
      {";2B67432B\r\r", 0x2B67, 'C', {}},
      {";270F5804D29C\r\r", 9999, 'X', {0x04, 0xD2}},
      {";2B675300\r\r", 0x2B67, 'S', {}},  // sender without check: "00"
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.text);
    auto r = ReadOne(f.text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->address, f.address);
    EXPECT_EQ(r->function, f.function);
    EXPECT_EQ(r->data, f.data);
    EXPECT_TRUE(r->checkOk);
  }
  // CheckByte is the two's complement of the byte sum: 0x2B plus 0x67 is 146, and 256 minus 146 is
  // 110, or 0x6E; 0x80 plus 0x80 wraps to 0, so the check is 0.
  EXPECT_EQ(CheckByte({0x2B, 0x67}), 0x6E);
  EXPECT_EQ(CheckByte({0x80, 0x80}), 0x00);
}

TEST(BoardCodec, RejectsBadRequests) {
  // A frame whose check is off by one is still read as a frame and only flagged, while the texts
  // below (lower case, a non-hex digit, an odd or short body, no leading ";") yield no frame at
  // all.
  auto wrongCheck = ReadOne(";2B67531C\r\r");
  ASSERT_TRUE(wrongCheck);
  EXPECT_FALSE(wrongCheck->checkOk);
  for (const char* text : {";2b67531b\r\r", ";2B6753G1\r\r", ";2B67531\r\r", ";2B67\r\r", "2B67531B\r\r"}) {
    EXPECT_FALSE(ReadOne(text)) << text;
  }
  // A body longer than kMaxFrameChars yields nothing, so a line that never ends cannot make the
  // reader grow without bound.
  EXPECT_FALSE(ReadOne(";" + std::string(RequestReader::kMaxFrameChars + 2, '0') + "\r"));
  // Noise and a cut frame before the ";" of a good one do not spoil it.
  auto r = ReadOne("xx\r;2B67;2B67531B\r\r");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->function, 'S');
}

TEST(BoardCodec, WritesTheKnownGoodReply) {
  // Address 0x2B67, letter C (0x43) and data byte 6 sum to 219, so the check is 37, or 0x25; with
  // the last argument 1 the written check becomes 0x26, one more than the right one.
  EXPECT_EQ(EncodeReply(kAddr, 'C', {6}), ";2B67430625\r\r");
  EXPECT_EQ(EncodeReply(kAddr, 'C', {6}, 1), ";2B67430626\r\r");
}

// ---- board ---------------------------------------------------------------

class BoardTest : public ::testing::Test {
 protected:
  // A fake clock in milliseconds: boards built here read `now` through the lambda, so a test moves
  // time only by changing this field.
  std::int64_t now = 1000;
  Clock clock = [this] { return now; };

  static BoardConfig Config() {
    BoardConfig c;
    // Fixes the newest history day so that the dates read back from the day table and the events
    // are known.
    c.historyEnd = Date{2026, 3, 2};
    return c;
  }
  // Sends one request and returns what the board answered at once.
  static std::string Ask(Board& b, const std::string& request) {
    // Output is taken right after receive, so a reply the board holds back (see the late-reply
    // test) reads as empty here.
    b.receive(request);
    return b.takeOutput();
  }
  static Reply AskOne(Board& b, const std::string& request) {
    const auto replies = Replies(Ask(b, request));
    EXPECT_EQ(replies.size(), 1u) << request;
    // Returns an empty Reply when the count is wrong, so at() and word() read zeros instead of
    // indexing past the end.
    return replies.empty() ? Reply{} : replies[0];
  }
};

TEST_F(BoardTest, AcknowledgesTheConnectRequestWithTheKnownFrame) {
  Board b(Config(), clock);
  // This is the same frame as in WritesTheKnownGoodReply: the connect reply carries the single
  // data byte 6.
  EXPECT_EQ(Ask(b, ";2B67432B\r\r"), ";2B67430625\r\r");
}

TEST_F(BoardTest, EveryReplyEchoesAddressAndLetterWithARightCheck) {
  Board b(Config(), clock);
  const std::pair<char, std::string> requests[] = {
      {'C', ""}, {'S', ""}, {'K', "20"}, {'U', "02"}, {'E', "0003"}, {'L', "0000"}, {'T', "0005"},
      {'I', ""}, {'V', ""}, {'B', "01"}, {'c', "A52A"}, {'F', "00000000A0"}, {'X', "04D2"},
  };
  for (const auto& [letter, data] : requests) {
    SCOPED_TRACE(letter);
    // Set-number requests go to 9999, as in the known frame; every other request goes to 4321,
    // which a board without strictAddress still answers.
    const std::uint16_t address = letter == 'X' ? 9999 : 4321;
    const Reply r = AskOne(b, Request(address, letter, data));
    EXPECT_TRUE(r.checkOk);
    // The address comes back high byte first, unlike word(), which reads its low byte first.
    EXPECT_EQ(r.at(0) << 8 | r.at(1), address);
    EXPECT_EQ(r.at(2), static_cast<std::uint8_t>(letter));
  }
}

TEST_F(BoardTest, DisplayReplyCarriesTwoLinesLampsAndCycle) {
  Board b(Config(), clock);
  const Reply r = AskOne(b, Request(kAddr, 'S'));
  // Layout: two address bytes and the letter, the two 16-character lines at offsets 3 and 19, the
  // lamp byte at 36 and the cycle state at 37. The character 0xDF is the board's degree sign.
  ASSERT_EQ(r.bytes.size(), 39u);  // 38 bytes and the check byte
  const std::string line1(r.bytes.begin() + 3, r.bytes.begin() + 19);
  const std::string line2(r.bytes.begin() + 19, r.bytes.begin() + 35);
  EXPECT_EQ(line1, "TARN CONTROL    ");
  const LiveValues v = b.live();
  EXPECT_EQ(line2, "S1 " + std::to_string(v.temps[0]) + "\xDF" "C SP " + std::to_string(v.temps[1]) + "\xDF" "C ");
  EXPECT_EQ(r.at(36), v.outputs);
  EXPECT_EQ(r.at(37), v.cycleState);
  EXPECT_LE(v.cycleState, 4);
}

TEST_F(BoardTest, DisplayShowsDashesForAMissingProbe) {
  BoardConfig c = Config();
  c.probeMask = 0xFC & ~0x08;  // no S1
  Board b(c, clock);
  const Reply r = AskOne(b, Request(kAddr, 'S'));
  // With S1 gone, the second line starts with dashes padded by spaces: seven characters at offsets
  // 19 to 25.
  EXPECT_EQ(std::string(r.bytes.begin() + 19, r.bytes.begin() + 26), "S1 --  ");
}

TEST_F(BoardTest, MeasureReplyFollowsTheGeneration) {
  for (int generation : {1, 2}) {
    SCOPED_TRACE(generation);
    BoardConfig c = Config();
    c.generation = generation;
    c.probeMask = 0xFC & ~0x40;  // no S4
    Board b(c, clock);
    const LiveValues v = b.live();
    const Reply r = AskOne(b, Request(kAddr, 'V'));
    // After the five probe words and the lamp byte at 15, generation 1 puts flow at 16 and ends at
    // 19 bytes, while generation 2 puts consumption at 16 and flow at 18 and ends at 21.
    ASSERT_EQ(r.bytes.size(), generation == 1 ? 19u : 21u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.word(3 + 2 * i), v.temps[i]) << i;
    // Probe four sits at offset 9; the loop above already matched it against v.temps[3], so live()
    // itself reports a missing probe as kNoProbe.
    EXPECT_EQ(r.word(9), kNoProbe);
    EXPECT_EQ(r.at(15), v.outputs);
    if (generation == 1) {
      EXPECT_EQ(r.word(16), v.flow);
    } else {
      EXPECT_EQ(r.word(16), v.consumption);
      EXPECT_EQ(r.word(18), v.flow);
    }
    EXPECT_GT(v.flow, 0);
  }
}

TEST_F(BoardTest, TemperaturesMoveSlowly) {
  Board b(Config(), clock);
  std::set<int> seen;
  int previous = b.live().temps[0];
  // Ten minutes in one-second steps: each step may move S1 by at most one, yet at least five
  // different values must appear, so the value drifts slowly but does change.
  for (int s = 0; s < 600; ++s) {
    now += 1000;
    const int t = b.live().temps[0];
    EXPECT_LE(std::abs(t - previous), 1) << "at " << s << " s";
    previous = t;
    seen.insert(t);
  }
  EXPECT_GE(seen.size(), 5u);

  BoardConfig frozen = Config();
  // With freeze set, the temperatures stay the same even after 123 more seconds.
  frozen.freeze = true;
  Board f(frozen, clock);
  const auto before = f.live().temps;
  now += 123000;
  EXPECT_EQ(f.live().temps, before);
}

TEST_F(BoardTest, InfoReplyAndSetNumber) {
  BoardConfig c = Config();
  c.family = 8;
  c.probeMask = 0xBC;
  c.number = 1000;
  // With strictAddress set, the board answers only its own number, so the Info request to 2000
  // gets no output.
  c.strictAddress = true;
  Board b(c, clock);
  Reply r = AskOne(b, Request(1000, 'I'));
  ASSERT_EQ(r.bytes.size(), 9u);
  EXPECT_EQ(r.at(3), 8);
  EXPECT_EQ(r.at(4), 0xBC);
  // Reply words are little-endian: the number 1000 is the byte pair at 6 and 7, read low byte
  // first.
  EXPECT_EQ(r.word(6), 1000);
  EXPECT_EQ(Ask(b, Request(2000, 'I')), "") << "another board's number";

  // The set-number frame goes to 9999, not to 1000, and is still obeyed; the ack byte 6 follows,
  // and from then on only 1234 is answered.
  r = AskOne(b, ";270F5804D29C\r\r");  // the known set-number frame: 1234
  EXPECT_EQ(r.at(3), 6);
  EXPECT_EQ(b.number(), 1234);
  EXPECT_EQ(Ask(b, Request(1000, 'I')), "") << "the old number";
  EXPECT_EQ(AskOne(b, Request(1234, 'I')).word(6), 1234);
}

TEST_F(BoardTest, EraseIsObeyedOnlyBehindTheGuard) {
  Board b(Config(), clock);
  // Before any erase, the first event slot has a day of at least 1 at offset 16; 0xFF there marks
  // an empty slot.
  ASSERT_GE(AskOne(b, Request(kAddr, 'E', "0000")).at(16), 1);
  // An erase request is the guard byte 0xA5 followed by an area code; a wrong guard or an unknown
  // code gets no reply and changes nothing.
  EXPECT_EQ(Ask(b, Request(kAddr, 'c', "002A")), "") << "wrong guard";
  EXPECT_EQ(Ask(b, Request(kAddr, 'c', "A599")), "") << "unknown area";
  EXPECT_GE(AskOne(b, Request(kAddr, 'E', "0000")).at(16), 1) << "events still there";

  // Code 2A empties the events, so slot 0 reads 0xFF, while day-table entry 0 keeps a real day
  // rather than the 99 of an empty entry.
  EXPECT_EQ(AskOne(b, Request(kAddr, 'c', "A52A")).at(3), 6);
  EXPECT_EQ(AskOne(b, Request(kAddr, 'E', "0000")).at(16), 0xFF);
  EXPECT_NE(AskOne(b, Request(kAddr, 'T', "0000")).at(5), 99) << "history untouched";
}

TEST_F(BoardTest, EraseHistoryAndStatisticsAreas) {
  Board b(Config(), clock);
  // Code 35 clears the history, so day entries read 99 and log samples read 0xFF, but the
  // statistics area of flash keeps its bytes; only code 1F sets them to 0xFF.
  EXPECT_NE(b.flashByte(kStatisticsArea + 5), 0xFF);
  AskOne(b, Request(kAddr, 'c', "A535"));
  EXPECT_EQ(AskOne(b, Request(kAddr, 'T', "0000")).at(5), 99);
  EXPECT_EQ(AskOne(b, Request(kAddr, 'L', "0000")).at(3 + 16), 0xFF);
  EXPECT_NE(b.flashByte(kStatisticsArea + 5), 0xFF);
  AskOne(b, Request(kAddr, 'c', "A51F"));
  EXPECT_EQ(b.flashByte(kStatisticsArea + 5), 0xFF);
}

TEST_F(BoardTest, DayTableHoldsFortyDaysEndingAtTheNewest) {
  Board b(Config(), clock);
  std::set<int> slots;
  // Entry i of the day table holds the date i days before historyEnd, and each entry names a
  // distinct slot; together the entries cover the slots 0 to 39 in some order.
  const std::int64_t newest = DaysFromDate(Date{2026, 3, 2});
  for (int i = 0; i < kHistoryDays; ++i) {
    char index[8];
    // Indexes go out as four hex digits, high byte first, which is the form the request data takes
    // in every test here.
    std::snprintf(index, sizeof index, "%04X", i);
    const Reply r = AskOne(b, Request(kAddr, 'T', index));
    ASSERT_EQ(r.bytes.size(), 9u);
    const Date d = DateFromDays(newest - i);
    EXPECT_EQ(r.at(5), d.day) << i;
    EXPECT_EQ(r.at(6), d.month) << i;
    EXPECT_EQ(r.at(7), d.year - 2000) << i;
    slots.insert(r.word(3));
  }
  EXPECT_EQ(slots.size(), 40u);
  EXPECT_EQ(*slots.begin(), 0);
  EXPECT_EQ(*slots.rbegin(), 39);
  EXPECT_EQ(AskOne(b, Request(kAddr, 'T', "0028")).at(5), 99) << "entry 40 is past the table";
  // Crossing a month: 2 March, 1 March, then 28 February.
  EXPECT_EQ(AskOne(b, Request(kAddr, 'T', "0002")).at(5), 28);
}

TEST_F(BoardTest, HistoryPagesFollowTheGenerationAndTheDayOfTheirSlot) {
  for (int generation : {1, 2}) {
    SCOPED_TRACE(generation);
    BoardConfig c = Config();
    c.generation = generation;
    Board b(c, clock);
    // Samples are 16 bytes in generation 1 and 18 in generation 2: five probe words, flow at 10,
    // consumption at 12 in generation 2 only, and the day of the month two bytes before the end.
    const std::size_t size = generation == 1 ? 16 : 18;
    const Reply entry = AskOne(b, Request(kAddr, 'T', "0007"));
    // The day's samples start at its slot times kSamplesPerDay; pages hold ten samples, and page
    // 71 being the last means 720 samples a day.
    const int first = entry.word(3) * kSamplesPerDay;
    for (int page : {0, 71}) {  // the day's first and last page
      char index[8];
      std::snprintf(index, sizeof index, "%04X", first + page * 10);
      const Reply r = AskOne(b, Request(kAddr, 'L', index));
      ASSERT_EQ(r.bytes.size(), 3 + 10 * size + 1);
      for (std::size_t k = 0; k < 10; ++k) {
        const std::size_t at = 3 + k * size;
        EXPECT_EQ(r.at(at + size - 2), entry.at(5)) << "day of sample " << k;
        for (int p = 0; p < 5; ++p) {
          EXPECT_GT(r.word(at + 2 * p), 0) << "probe " << p;
          EXPECT_LT(r.word(at + 2 * p), 80) << "probe " << p;
        }
        EXPECT_GT(r.word(at + 10), 0) << "flow";
        if (generation == 2) {
          EXPECT_GT(r.word(at + 12), 0) << "consumption";
        }
      }
    }
    // The same page twice is the same: the history is a fixed formula.
    EXPECT_EQ(AskOne(b, Request(kAddr, 'L', "0100")).bytes, AskOne(b, Request(kAddr, 'L', "0100")).bytes);
    // Past the 40 days of memory the samples are empty.
    const Reply past = AskOne(b, Request(kAddr, 'L', "7080"));  // sample 28800
    // 0x7080 is forty days of 720 samples, so the first sample past memory has 0xFF in its day
    // byte.
    EXPECT_EQ(past.at(3 + size - 2), 0xFF);
  }
}

TEST_F(BoardTest, EventsFillTheFirstSlotsOnly) {
  Board b(Config(), clock);
  // Slots from 0 up to kStoredEvents minus 1 hold events whose day, month, hour and minute fields
  // at offsets 16 to 20 are in range.
  for (int i : {0, 1, kStoredEvents - 1}) {
    char index[8];
    std::snprintf(index, sizeof index, "%04X", i);
    const Reply r = AskOne(b, Request(kAddr, 'E', index));
    ASSERT_EQ(r.bytes.size(), 27u);
    EXPECT_GE(r.at(16), 1);
    EXPECT_LE(r.at(16), 31);
    EXPECT_GE(r.at(17), 1);
    EXPECT_LE(r.at(17), 12);
    EXPECT_LT(r.at(19), 24);
    EXPECT_LT(r.at(20), 60);
  }
  // Entry 47 carries the historyEnd date, 2 March 2026, with the year stored as 26; entries 48 and
  // 999 are empty.
  const Reply newest = AskOne(b, Request(kAddr, 'E', "002F"));
  EXPECT_EQ(newest.at(16), 2);
  EXPECT_EQ(newest.at(17), 3);
  EXPECT_EQ(newest.at(18), 26);
  for (const char* index : {"0030", "03E7"}) EXPECT_EQ(AskOne(b, Request(kAddr, 'E', index)).at(16), 0xFF) << index;
}

TEST_F(BoardTest, FlashReadsTheAskedBytes) {
  Board b(Config(), clock);
  // The F data is a four-byte flash address, high byte first, and a one-byte count; 0xA0 asks for
  // 160 bytes from address 0.
  Reply r = AskOne(b, Request(kAddr, 'F', "00000000A0"));
  ASSERT_EQ(r.bytes.size(), 3u + 160 + 1);
  // The first two flash bytes are fixed values, which the loop below also checks against
  // flashByte.
  EXPECT_EQ(r.at(3), 0x8F);
  EXPECT_EQ(r.at(4), 0x02);
  for (int i = 0; i < 160; ++i) EXPECT_EQ(r.at(3 + i), b.flashByte(static_cast<std::uint32_t>(i))) << i;
  r = AskOne(b, Request(kAddr, 'F', "0000100064"));
  ASSERT_EQ(r.bytes.size(), 3u + 100 + 1);
  EXPECT_EQ(r.at(3), b.flashByte(0x1000));
  // 0xC5 is 197 bytes, too many for one reply, and a count of zero is refused as well; both get no
  // output.
  EXPECT_EQ(Ask(b, Request(kAddr, 'F', "00000000C5")), "") << "197 bytes do not fit one reply";
  EXPECT_EQ(Ask(b, Request(kAddr, 'F', "0000000000")), "");
}

TEST_F(BoardTest, KeysLevelsAndCommands) {
  Board b(Config(), clock);
  // Keys and level both answer with the ack byte 6 and keep what they got, which lastKeyMask and
  // authLevel read back.
  EXPECT_EQ(AskOne(b, Request(kAddr, 'K', "20")).at(3), 6);
  EXPECT_EQ(b.lastKeyMask(), 0x20);
  EXPECT_EQ(AskOne(b, Request(kAddr, 'U', "03")).at(3), 6);
  EXPECT_EQ(b.authLevel(), 3);

  // Command 01 toggles cycle state 4 on and off, and 02 sets state 1; the display reply reports
  // the same state at offset 37.
  AskOne(b, Request(kAddr, 'B', "01"));
  EXPECT_EQ(b.live().cycleState, 4);
  EXPECT_EQ(AskOne(b, Request(kAddr, 'S')).at(37), 4);
  AskOne(b, Request(kAddr, 'B', "01"));
  EXPECT_NE(b.live().cycleState, 4) << "the same code switches it off";
  AskOne(b, Request(kAddr, 'B', "02"));
  EXPECT_EQ(b.live().cycleState, 1);
  // Unknown commands, unknown letters and a display request carrying data all get silence, not an
  // error reply.
  EXPECT_EQ(Ask(b, Request(kAddr, 'B', "03")), "") << "unknown command";
  EXPECT_EQ(Ask(b, Request(kAddr, 'Q')), "") << "unknown request";
  EXPECT_EQ(Ask(b, Request(kAddr, 'S', "00")), "") << "display with a data byte";
}

// ---- fault switches ------------------------------------------------------

TEST_F(BoardTest, SilentBoardAnswersNothing) {
  BoardConfig c = Config();
  c.silent = true;
  Board b(c, clock);
  // A silent board writes nothing and keeps nothing pending, so nextDueMs is empty.
  EXPECT_EQ(Ask(b, Request(kAddr, 'C')), "");
  EXPECT_FALSE(b.nextDueMs());
}

TEST_F(BoardTest, EveryNthReplyIsSpoilt) {
  struct Case {
    int badLrc, wrongFunction;
    const char* expect;  // per reply: . good, L bad check, F wrong function
  };
  // B: both spoilt. A wrong-function reply otherwise has a right check byte.
  for (const Case& k : {Case{3, 0, "..L..L"}, Case{0, 2, ".F.F.F"}, Case{2, 3, ".LFL.B"}}) {
    SCOPED_TRACE(k.expect);
    BoardConfig c = Config();
    // The counters count replies per board: badLrcEvery 2 with wrongFunctionEvery 3 spoils the
    // check of replies 2 and 4, the letter of reply 3 and both on reply 6, which gives ".LFL.B".
    c.badLrcEvery = k.badLrc;
    c.wrongFunctionEvery = k.wrongFunction;
    Board b(c, clock);
    std::string got;
    for (int i = 0; i < 6; ++i) {
      const Reply r = AskOne(b, Request(kAddr, 'V'));
      const bool badCheck = !r.checkOk, badFunction = r.at(2) != 'V';
      got += badCheck && badFunction ? 'B' : badCheck ? 'L' : badFunction ? 'F' : '.';
    }
    EXPECT_EQ(got, k.expect);
  }
}

TEST_F(BoardTest, LateRepliesWaitTheirTime) {
  BoardConfig c = Config();
  c.lateMs = 200;
  Board b(c, clock);
  EXPECT_EQ(Ask(b, Request(kAddr, 'C')), "");
  // The reply to a request received at 1000 is due at 1200; one millisecond before that,
  // takeOutput still returns nothing, and once the reply is taken nothing stays pending.
  EXPECT_EQ(b.nextDueMs(), now + 200);
  now += 199;
  EXPECT_EQ(b.takeOutput(), "");
  now += 1;
  EXPECT_EQ(b.takeOutput(), ";2B67430625\r\r");
  EXPECT_FALSE(b.nextDueMs());
}

TEST_F(BoardTest, GarbageSurroundsEveryReplyWithoutAFrameStart) {
  BoardConfig c = Config();
  c.garbage = true;
  Board b(c, clock);
  // The same checks run twenty times: the noise before and after each reply must never hold a ";"
  // that would start a false frame, and the frame must still parse with a good check.
  for (int i = 0; i < 20; ++i) {
    const std::string out = Ask(b, Request(kAddr, 'C'));
    const auto start = out.find(';');
    ASSERT_NE(start, std::string::npos);
    EXPECT_GT(start, 0u) << "noise before the frame";
    EXPECT_EQ(out.find(';', start + 1), std::string::npos) << "no second frame start";
    const auto end = out.find("0625\r\r", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_GT(out.size(), end + 6) << "noise after the frame";
    const auto replies = Replies(out);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].checkOk);
  }
}

}  // namespace
}  // namespace tarn::sim
