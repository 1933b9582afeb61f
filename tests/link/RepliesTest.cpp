// Reply check and decoders: fixed byte positions, both generations, and what a
// short, cut or foreign frame does.

#include "link/Replies.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LinkTestSupport.h"

namespace tarn {
namespace {

using test::DataWith;
using test::Feed;
using test::Reply;

// Each frame goes through the receiver and must end up ready. IsReplyTo then accepts it only when
// the function byte equals the asked letter and the check byte matches. It refuses lower-case or
// non-hex digits, an odd digit count and frames too short to hold a check byte.
TEST(ReplyCheck, FunctionByteAndLrcDecide) {
  const struct {
    const char* name;
    std::string frame;
    std::uint8_t letter;
    bool taken;
  } cases[] = {
      {"worked connect reply", ";2B67430625\r\r", 'C', true},
      {"built reply", Reply('V', std::vector<std::uint8_t>(17, 3)), 'V', true},
      {"other function byte", ";2B67430625\r\r", 'S', false},
      {"wrong check byte", ";2B67430626\r\r", 'C', false},
      {"lower-case hex", ";2b67430625\r\r", 'C', false},
      {"non-hex character", ";2B67430G25\r\r", 'C', false},
      {"cut short", ";2B6743\r\r", 'C', false},
      {"too short for a check byte", ";2B6743\r\r", 'C', false},
      {"dangling digit", ";2B674306250\r\r", 'C', false},
      {"empty frame", ";\r\r", 'C', false},
  };
  for (const auto& k : cases) {
    Shared s;
    Feed(s, k.frame);
    // Asserting readiness first separates a reception failure from a refused check, even for the
    // empty frame.
    ASSERT_TRUE(s.FrameReady) << k.name;
    EXPECT_EQ(IsReplyTo(s, k.letter), k.taken) << k.name;
  }
  // A frame ended by a single CR is refused.
  Shared s;
  Feed(s, ";2B67430625\r");  // CR without its following character
  EXPECT_FALSE(IsReplyTo(s, 'C'));
}

// 246 data bytes, three header bytes and the check byte make 250 bytes. A reply of that length is
// refused even though its check byte is right.
TEST(ReplyCheck, FrameOf250BytesIsNeverTaken) {
  Shared s;
  std::vector<std::uint8_t> data(246, 0);
  Feed(s, Reply('F', data));  // 250 bytes with its check byte
  ASSERT_TRUE(s.FrameReady);
  EXPECT_FALSE(IsReplyTo(s, 'F'));
}

// Frame bytes 3 and 4 are read low byte first as a signed 16-bit value: 0xFE,0xFF gives -2 and
// 0x00,0x80 gives -32768. Decoding also lowers FrameReady.
TEST(MeasureReply, TemperaturesAreSignedLittleEndianWords) {
  const struct { std::uint8_t lo, hi; std::int16_t value; } cases[] = {
      {0x2C, 0x01, 300}, {0xFE, 0xFF, -2}, {0xE7, 0x03, 999}, {0x00, 0x80, -32768},
  };
  for (const auto& k : cases) {
    Shared s;
    s.ControllerVersion = 2;
    Feed(s, Reply('V', DataWith(17, {{3, k.lo}, {4, k.hi}})));
    ParseMeasureReply(s);
    EXPECT_EQ(s.Measured.TempS1, k.value);
    EXPECT_FALSE(s.FrameReady);
  }
}

// One frame is decoded under both generations. Generation 1 reads flow from bytes 16–17 (0x0078 =
// 120) and writes consumption as 0. Generation 2 reads consumption there, flow from 18–19 (0x2D =
// 45), outputs from byte 15 and the extra value from byte 13.
TEST(MeasureReply, GenerationDecidesWhereFlowAndConsumptionAre) {
  const auto data = DataWith(17, {{3, 1}, {5, 2}, {7, 3}, {9, 4}, {11, 5}, {13, 0x77}, {14, 0x99},
                                   {15, 0x81}, {16, 0x78}, {17, 0x00}, {18, 0x2D}, {19, 0x00}});
  Shared g1;
  g1.ControllerVersion = 1;
  // Nonzero beforehand, so the test shows generation 1 overwrites consumption with 0 rather than
  // leaving it.
  g1.Measured.Consumption = 55;
  Feed(g1, Reply('V', data));
  ParseMeasureReply(g1);
  EXPECT_EQ(g1.Measured.Flow, 120);
  EXPECT_EQ(g1.Measured.Consumption, 0);

  Shared g2;
  g2.ControllerVersion = 2;
  Feed(g2, Reply('V', data));
  ParseMeasureReply(g2);
  EXPECT_EQ(g2.Measured.Consumption, 120);
  EXPECT_EQ(g2.Measured.Flow, 45);
  EXPECT_EQ(g2.Measured.TempSP, 2);
  EXPECT_EQ(g2.Measured.TempS3, 3);
  EXPECT_EQ(g2.Measured.TempS4, 4);
  EXPECT_EQ(g2.Measured.TempS5, 5);
  EXPECT_EQ(g2.Measured.MeasureExtra, 0x77);
  EXPECT_EQ(g2.Measured.Outputs, 0x81);
}

// The first frame leaves 0x10 at byte 18 of the receive buffer. The cut frame carries no data, but
// the decoder still reads flow from the same position and returns the earlier value.
TEST(MeasureReply, ShortReplyDecodesTheBytesAnEarlierFrameLeft) {
  Shared s;
  s.ControllerVersion = 2;
  Feed(s, Reply('V', DataWith(17, {{18, 0x10}})));
  s.FrameReady = false;
  Feed(s, ";2B6756\r\r");  // cut short: no data at all
  ParseMeasureReply(s);
  EXPECT_EQ(s.Measured.Flow, 0x10);
}

// Byte 3 is the family, byte 4 the probe mask and byte 5 a separate byte. Bytes 6–7 form a signed
// little-endian word, so 0x00,0x80 reads as -32768 even in a 32-bit field.
TEST(InfoReply, NumberIsTheSignedWordAtByte6) {
  const struct { std::uint8_t lo, hi; std::int32_t number; } cases[] = {
      {0xE8, 0x03, 1000}, {0x00, 0x80, -32768}, {0x67, 0x2B, 11111},
  };
  for (const auto& k : cases) {
    Shared s;
    Feed(s, Reply('I', DataWith(5, {{3, 8}, {4, 0xF8}, {5, 0x42}, {6, k.lo}, {7, k.hi}})));
    ParseInfoReply(s);
    EXPECT_EQ(s.Info.ControllerNumber, k.number);
    EXPECT_EQ(s.Info.InstallationFamily, 8);
    EXPECT_EQ(s.Info.ProbeMask, 0xF8);
    EXPECT_EQ(s.Info.InfoByte5, 0x42);
  }
}

TEST(EventReply, EveryFieldAtItsPosition) {
  std::vector<std::uint8_t> data(23);
  // Each data byte holds its own frame position, so an expected value names its source bytes: S1
  // from bytes 3–4 is 4*256+3.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 3);  // byte n holds n
  Shared s;
  Feed(s, Reply('E', data));
  ParseEventReply(s);
  const EventRecord& e = s.Event;
  EXPECT_EQ(e.S1, 4 * 256 + 3);
  EXPECT_EQ(e.SP, 6 * 256 + 5);
  EXPECT_EQ(e.S3, 8 * 256 + 7);
  EXPECT_EQ(e.S4, 10 * 256 + 9);
  EXPECT_EQ(e.S5, 12 * 256 + 11);
  EXPECT_EQ(e.Consumption, 14 * 256 + 13);
  const std::uint8_t bytes[] = {e.Phase, e.Day, e.Month, e.Year, e.Hour, e.Minute,
                                e.Fault1, e.Fault2, e.Fault3, e.Code, e.Spare};
  // The single-byte fields come from frame bytes 15 to 25, in the order listed here.
  for (std::size_t i = 0; i < std::size(bytes); ++i) EXPECT_EQ(bytes[i], 15 + i) << i;
}

// A page holds ten samples starting at byte 3, 18 bytes each in generation 2 and 16 in generation
// 1. Sample 3 begins at 3+3*18 = 57 or 3+3*16 = 51. Its day sits at offset 16 or 14, giving 73 or
// 65. The flow low byte of sample 9 is at offset 10.
TEST(LogPageReply, SamplePositionsOfBothGenerations) {
  const struct { int version; std::size_t begin3, day3, size; } cases[] = {
      {2, 57, 73, 18},
      {1, 51, 65, 16},
  };
  for (const auto& k : cases) {
    // Three header bytes plus ten samples is 3 + 10*size frame bytes. The data vector excludes the
    // header, hence the minus 3.
    std::vector<std::uint8_t> data(3 + 10 * k.size - 3, 0);
    data[k.begin3 - 3] = 0x34;
    data[k.begin3 + 1 - 3] = 0x12;
    data[k.day3 - 3] = 27;
    data[3 + 9 * k.size + 10 - 3] = 0x55;  // flow of the last sample, low byte
    Shared s;
    s.ControllerVersion = static_cast<std::int16_t>(k.version);
    s.LogSamples[10].S1 = 77;
    Feed(s, Reply('L', data));
    ParseLogPageReply(s);
    EXPECT_EQ(s.LogSamples[3].S1, 0x1234) << k.version;
    EXPECT_EQ(s.LogSamples[3].Day, 27) << k.version;
    EXPECT_EQ(s.LogSamples[9].Flow, 0x55) << k.version;
    // Only ten samples are decoded, so later LogSamples entries keep what they held.
    EXPECT_EQ(s.LogSamples[10].S1, 77);  // indices 10 and 11 are never written
  }
}

// A generation 2 sample has consumption at byte 15, then Extra1, Extra2 and Day at 17, 18 and 19.
// A generation 1 page has no consumption, so the same byte 15 lands in Extra1 and consumption
// reads 0.
TEST(LogPageReply, ConsumptionOnlyForGeneration2) {
  Shared s;
  s.ControllerVersion = 2;
  std::vector<std::uint8_t> data(180, 0);
  data[12] = 9;   // sample 0 consumption at byte 15
  data[14] = 1;   // Extra1 at 17
  data[15] = 2;   // Extra2 at 18
  data[16] = 3;   // Day at 19
  Feed(s, Reply('L', data));
  ParseLogPageReply(s);
  EXPECT_EQ(s.LogSamples[0].Consumption, 9);
  EXPECT_EQ(s.LogSamples[0].Extra1, 1);
  EXPECT_EQ(s.LogSamples[0].Extra2, 2);
  EXPECT_EQ(s.LogSamples[0].Day, 3);
  s.ControllerVersion = 1;
  Feed(s, Reply('L', data));
  ParseLogPageReply(s);
  EXPECT_EQ(s.LogSamples[0].Consumption, 0);
  EXPECT_EQ(s.LogSamples[0].Extra1, 9);  // byte 15 in a generation 1 page
}

// Slot is the little-endian word at bytes 3–4, followed by day, month and year. A day of 99 is
// copied as it is.
TEST(DayTableReply, SlotAndDate) {
  Shared s;
  Feed(s, Reply('T', {0x05, 0x00, 99, 12, 26}));
  ParseDayTableReply(s);
  EXPECT_EQ(s.DayTableReply.Slot, 5);
  EXPECT_EQ(s.DayTableReply.Day, 99);
  EXPECT_EQ(s.DayTableReply.Month, 12);
  EXPECT_EQ(s.DayTableReply.Year, 26);
  EXPECT_EQ(s.DayTableReply.Spare, 0);
}

// A count of 100 copies count+1 = 101 bytes, frame bytes 3 to 103, into FlashBuffer[0..100].
// FlashBuffer[101] keeps its marker.
TEST(FlashReply, CopiesCountPlusOneBytes) {
  Shared s;
  std::vector<std::uint8_t> data(101);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  s.FlashBuffer[101] = 0xEE;
  Feed(s, Reply('F', data));
  CopyFlashReply(s, 100);
  EXPECT_EQ(s.FlashBuffer[0], 1);
  EXPECT_EQ(s.FlashBuffer[100], 101);
  EXPECT_EQ(s.FlashBuffer[101], 0xEE);
}

// With count 255 the copy stops at receive-buffer index 200. FlashBuffer[197] (200 - 3) is the
// last entry written and later entries stay 0. Entries past the 190 received bytes take whatever
// RxBuf held.
TEST(FlashReply, CountAbove197StaysInsideTheBuffers) {
  Shared s;
  s.RxBuf[200] = 0x11;
  Feed(s, Reply('F', std::vector<std::uint8_t>(190, 0xAA)));
  CopyFlashReply(s, 255);
  EXPECT_EQ(s.FlashBuffer[0], 0xAA);
  EXPECT_EQ(s.FlashBuffer[189], 0xAA);
  EXPECT_EQ(s.FlashBuffer[197], 0x11);  // RxBuf[200], the last index copied
  EXPECT_EQ(s.FlashBuffer[198], 0);
  EXPECT_EQ(s.FlashBuffer[200], 0);
}

// IsAckReply tests frame byte 3 and lowers FrameReady in every case, including the frame with one
// CR that never became ready.
TEST(AckReply, ByteThreeIsSixAndFrameReadyIsCleared) {
  const struct { std::string frame; bool complete, ack; } cases[] = {
      {";2B67430625\r\r", true, true},
      {";2B67431514\r\r", true, false},
      {";2B67430625\r", false, false},
  };
  for (const auto& k : cases) {
    Shared s;
    Feed(s, k.frame);
    EXPECT_EQ(s.FrameReady, k.complete);
    EXPECT_EQ(IsAckReply(s), k.ack) << k.frame;
    EXPECT_FALSE(s.FrameReady);
  }
}

TEST(DisplayReply, LinesLampsAndCycle) {
  std::vector<std::uint8_t> data(35, ' ');
  const std::string line1 = "TARN CONTROL 60", line2 = "S1  55\xDF" "C";
  for (std::size_t i = 0; i < line1.size(); ++i) data[i] = static_cast<std::uint8_t>(line1[i]);
  for (std::size_t i = 0; i < line2.size(); ++i) data[16 + i] = static_cast<std::uint8_t>(line2[i]);
  data[32] = 0x44;  // byte 35, not used
  data[33] = 0x81;  // PanelLeds
  data[34] = 3;     // CycleState
  Shared s;
  Feed(s, Reply('S', data));
  DecodeDisplayFrame(s);
  EXPECT_FALSE(s.FrameReady);
  EXPECT_EQ(s.Display.PanelLeds, 0x81);
  EXPECT_EQ(s.Display.CycleState, 3);
  EXPECT_EQ(s.Display.Line1[0], 'T');
  EXPECT_EQ(s.Display.Line2[6], 223);
  EXPECT_EQ(DisplayText(s.Display), "TARN CONTROL 60 \r\nS1  55\xB0" "C        ");
}

TEST(DisplayReply, ShortFrameKeepsEarlierBytes) {
  Shared s;
  std::vector<std::uint8_t> data(35, 'A');
  data[33] = 0x02;
  Feed(s, Reply('S', data));
  DecodeDisplayFrame(s);
  Feed(s, Reply('S', {'B', 'C'}));
  DecodeDisplayFrame(s);
  EXPECT_EQ(s.Display.Line1[0], 'B');
  EXPECT_EQ(s.Display.Line1[1], 'C');
  EXPECT_NE(s.Display.Line1[2], 'A');  // the first check byte landed here
  EXPECT_EQ(s.Display.Line1[3], 'A');
  EXPECT_EQ(s.Display.PanelLeds, 0x02);
}

// Each decoder runs first with FrameReady false and must leave every record untouched. It then
// runs with FrameReady true and must lower it, even though the frame is a 'V' reply.
TEST(Decoders, NothingChangesWithoutAFrame) {
  const std::pair<const char*, std::function<void(Shared&)>> decoders[] = {
      {"measure", ParseMeasureReply}, {"info", ParseInfoReply},       {"event", ParseEventReply},
      {"log page", ParseLogPageReply}, {"day table", ParseDayTableReply},
      {"flash", [](Shared& s) { CopyFlashReply(s, 100); }},          {"display", DecodeDisplayFrame},
  };
  for (const auto& [name, decode] : decoders) {
    Shared s;
    s.ControllerVersion = 2;
    std::vector<std::uint8_t> data(190);
    // i*7+1 gives nonzero bytes that vary by position, so any byte a decoder copied would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    Feed(s, Reply('V', data));
    s.FrameReady = false;
    const Shared before = s;
    decode(s);
    EXPECT_EQ(s.Measured.TempS1, before.Measured.TempS1) << name;
    EXPECT_EQ(s.Info.ControllerNumber, before.Info.ControllerNumber) << name;
    EXPECT_EQ(s.Event.S1, before.Event.S1) << name;
    EXPECT_EQ(s.LogSamples[0].S1, before.LogSamples[0].S1) << name;
    EXPECT_EQ(s.DayTableReply.Slot, before.DayTableReply.Slot) << name;
    EXPECT_EQ(s.FlashBuffer, before.FlashBuffer) << name;
    EXPECT_EQ(s.Display.Line1, before.Display.Line1) << name;
    // and with the frame ready, each decoder takes it
    s.FrameReady = true;
    decode(s);
    EXPECT_FALSE(s.FrameReady) << name;
  }
}

}  // namespace
}  // namespace tarn
