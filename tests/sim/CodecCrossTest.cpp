// The panel's link codec against the board's own: every request the link
// builds is read right by the board, and every reply of the board passes the
// link's reply check and decodes to the board's values. Spoilt replies do not.

#include <gtest/gtest.h>

#include "Board.h"
#include "BoardCodec.h"
#include "link/Frame.h"
#include "link/Replies.h"
#include "link/Shared.h"

namespace tarn::sim {
namespace {

// One request kind, how to set its inputs in Shared, and the address and data the board must read
// from the frame the link builds.
struct RequestCase {
  Request kind;
  std::function<void(Shared&)> set;
  std::uint16_t address;
  Bytes data;
};

TEST(CodecCross, BoardReadsEveryRequestTheLinkBuilds) {
  // Sixteen-bit values go out high byte first: 999 is 03 E7, 28790 is 70 76, and the new number
  // 1234 is 04 D2, sent to 9999; key index 1 becomes the mask 0x20, and erase code 53 follows
  // kEraseGuard.
  const RequestCase cases[] = {
      {Request::Display, [](Shared&) {}, 11111, {}},
      {Request::Key, [](Shared& s) { s.KeyIndex = 1; }, 11111, {0x20}},
      {Request::Level, [](Shared& s) { s.AuthLevel = 3; }, 11111, {0x03}},
      {Request::Event, [](Shared& s) { s.EventIndex = 999; }, 11111, {0x03, 0xE7}},
      {Request::LogPage, [](Shared& s) { s.LogSampleIndex = 28790; }, 11111, {0x70, 0x76}},
      {Request::DayTable, [](Shared& s) { s.DayTableIndex = 39; }, 11111, {0x00, 0x27}},
      {Request::Info, [](Shared&) {}, 11111, {}},
      {Request::Measure, [](Shared&) {}, 11111, {}},
      {Request::Command, [](Shared& s) { s.CommandCode = "02"; }, 11111, {0x02}},
      {Request::Address, [](Shared& s) { s.NewAddress = 1234; }, 9999, {0x04, 0xD2}},
      {Request::Erase, [](Shared& s) { s.EraseCode = 53; }, 11111, {kEraseGuard, 53}},
      {Request::FlashRead, [](Shared& s) { s.FlashAddress = 4096; s.FlashCount = 160; }, 11111,
       {0x00, 0x00, 0x10, 0x00, 160}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Shared s;
    // UseLRC makes the link append a real check, which the board must then find right.
    s.UseLRC = 1;
    s.ControllerAddress = 11111;
    c.set(s);
    RequestReader reader;
    std::optional<RequestFrame> frame;
    for (char ch : BuildRequest(s, c.kind)) {
      if (auto f = reader.feed(static_cast<std::uint8_t>(ch))) frame = f;
    }
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->checkOk);
    EXPECT_EQ(frame->address, c.address);
    EXPECT_EQ(frame->function, RequestLetter(c.kind));
    EXPECT_EQ(frame->data, c.data);
  }
  // Here UseLRC is left as Shared starts it, so only the letter of the connect request is checked
  // and not its check byte.
  Shared s;
  s.ControllerAddress = 11111;
  RequestReader reader;
  std::optional<RequestFrame> connect;
  for (char ch : BuildConnectRequest(s)) {
    if (auto f = reader.feed(static_cast<std::uint8_t>(ch))) connect = f;
  }
  ASSERT_TRUE(connect);
  EXPECT_EQ(connect->function, 'C');
}

class CodecCrossReply : public ::testing::TestWithParam<int> {
 protected:
  std::int64_t now = 0;
  Shared s;
  std::unique_ptr<Board> board;

  void SetUp() override {
    BoardConfig c;
    // The parameter picks the board generation and, through ControllerVersion, the reply layout
    // the link expects.
    c.generation = GetParam();
    c.historyEnd = Date{2026, 5, 20};
    c.family = 4;
    c.probeMask = 0xDC;  // no S3
    board = std::make_unique<Board>(c, [this] { return now; });
    now = 61000;  // values away from their start
    s.UseLRC = 1;
    s.ControllerAddress = 11111;
    s.ControllerVersion = static_cast<std::int16_t>(GetParam());
  }
  // Builds the request with the link, lets the board answer, feeds the answer
  // to the link's receiver; true when the link's reply check takes it.
  bool Exchange(Request kind) {
    board->receive(BuildRequest(s, kind));
    // FrameReady is cleared first so that a frame left ready by an earlier exchange cannot pass;
    // IsReplyTo must then also accept the reply for this request's letter.
    s.FrameReady = false;
    for (char ch : board->takeOutput()) ReceiveChar(s, static_cast<std::uint8_t>(ch));
    return s.FrameReady && IsReplyTo(s, RequestLetter(kind));
  }
};

TEST_P(CodecCrossReply, MeasureAndDisplayDecodeToTheBoardsValues) {
  const LiveValues v = board->live();
  ASSERT_TRUE(Exchange(Request::Measure));
  ParseMeasureReply(s);
  EXPECT_EQ(s.Measured.TempS1, v.temps[0]);
  EXPECT_EQ(s.Measured.TempSP, v.temps[1]);
  // The board was built without S3, so the link decodes that probe as kNoProbe; consumption exists
  // only in generation 2 and stays 0 in generation 1.
  EXPECT_EQ(s.Measured.TempS3, kNoProbe);
  EXPECT_EQ(s.Measured.TempS4, v.temps[3]);
  EXPECT_EQ(s.Measured.TempS5, v.temps[4]);
  EXPECT_EQ(s.Measured.Outputs, v.outputs);
  EXPECT_EQ(s.Measured.Flow, v.flow);
  EXPECT_EQ(s.Measured.Consumption, GetParam() == 2 ? v.consumption : 0);

  ASSERT_TRUE(Exchange(Request::Display));
  DecodeDisplayFrame(s);
  const auto lines = board->displayLines();
  // The lines the link decodes must match the board's own displayLines, byte for byte.
  EXPECT_EQ(std::string(s.Display.Line1.begin(), s.Display.Line1.end()), lines[0]);
  EXPECT_EQ(std::string(s.Display.Line2.begin(), s.Display.Line2.end()), lines[1]);
  EXPECT_EQ(s.Display.PanelLeds, v.outputs);
  EXPECT_EQ(s.Display.CycleState, v.cycleState);
  const std::string text = DisplayText(s.Display);
  EXPECT_EQ(text.substr(0, 18), "TARN CONTROL    \r\n");
  EXPECT_NE(text.find("\xB0" "C"), std::string::npos) << "the board's 223 shows as a degree sign";
}

TEST_P(CodecCrossReply, InfoEventsHistoryAndFlashDecode) {
  ASSERT_TRUE(Exchange(Request::Info));
  ParseInfoReply(s);
  // Family and probe mask come from the board config, and the number reported is 11111, the
  // address the link sent.
  EXPECT_EQ(s.Info.InstallationFamily, 4);
  EXPECT_EQ(s.Info.ProbeMask, 0xDC);
  EXPECT_EQ(s.Info.ControllerNumber, 11111);

  // Event 47 carries the history end date, 20 May 2026, and its S3 also reads kNoProbe.
  s.EventIndex = 47;
  ASSERT_TRUE(Exchange(Request::Event));
  ParseEventReply(s);
  EXPECT_EQ(s.Event.Day, 20);
  EXPECT_EQ(s.Event.Month, 5);
  EXPECT_EQ(s.Event.Year, 26);
  EXPECT_EQ(s.Event.S3, kNoProbe);

  // Day-table entry 1 is the day before the history end; its slot times 720 plus 350 picks a page
  // in the middle of that day, so every sample on it carries day 19.
  s.DayTableIndex = 1;
  ASSERT_TRUE(Exchange(Request::DayTable));
  ParseDayTableReply(s);
  EXPECT_EQ(s.DayTableReply.Day, 19);
  EXPECT_EQ(s.DayTableReply.Month, 5);
  EXPECT_EQ(s.DayTableReply.Year, 26);
  s.LogSampleIndex = static_cast<std::int16_t>(s.DayTableReply.Slot * 720 + 350);
  ASSERT_TRUE(Exchange(Request::LogPage));
  ParseLogPageReply(s);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(s.LogSamples[k].Day, 19) << k;
    EXPECT_EQ(s.LogSamples[k].S3, kNoProbe) << k;
    EXPECT_GT(s.LogSamples[k].Flow, 0) << k;
    EXPECT_EQ(s.LogSamples[k].Consumption > 0, GetParam() == 2) << k;
  }

  // Address 0 and count 100 must bring back the board's first hundred flash bytes unchanged.
  s.FlashAddress = 0;
  s.FlashCount = 100;
  ASSERT_TRUE(Exchange(Request::FlashRead));
  CopyFlashReply(s);
  for (std::uint32_t i = 0; i < 100; ++i) EXPECT_EQ(s.FlashBuffer[i], board->flashByte(i)) << i;

  // After a key request, the reply to a connect request must pass the link's ack check.
  ASSERT_TRUE(Exchange(Request::Key));
  board->receive(BuildConnectRequest(s));
  for (char ch : board->takeOutput()) ReceiveChar(s, static_cast<std::uint8_t>(ch));
  EXPECT_TRUE(IsAckReply(s));
}

TEST_P(CodecCrossReply, SpoiltRepliesFailTheLinksCheck) {
  // Each pass builds a fresh board that spoils every reply, first in its check and then in its
  // letter; the link still completes the frame, but its reply check refuses it.
  for (int fault = 0; fault < 2; ++fault) {
    BoardConfig c;
    c.generation = GetParam();
    (fault == 0 ? c.badLrcEvery : c.wrongFunctionEvery) = 1;
    board = std::make_unique<Board>(c, [this] { return now; });
    EXPECT_FALSE(Exchange(Request::Measure)) << fault;
    EXPECT_TRUE(s.FrameReady) << "a frame did complete";
  }
}

INSTANTIATE_TEST_SUITE_P(Generations, CodecCrossReply, ::testing::Values(1, 2));

}  // namespace
}  // namespace tarn::sim
