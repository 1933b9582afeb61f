/*
 * Decodes the reply frames the receiver left in Shared::RxBuf into Shared's records, reading
 * signed 16-bit words low byte first and single bytes at fixed positions. IsReplyTo is the gate:
 * it checks that a frame is complete, has the expected function byte and a valid checksum. Each
 * parser returns at once when FrameReady is false and clears it once done. ControllerVersion picks
 * between the two layouts of the measure and log-page replies. DisplayText turns the decoded panel
 * into the two-line text the window shows.
 */
#include "link/Replies.h"

#include <cstddef>

#include "link/Frame.h"

namespace tarn {

namespace {

// Signed 16-bit word, low byte first, at position n (n + 1 <= 200 for every caller).
std::int16_t Word(const Shared& s, std::size_t n) {
  // Example: bytes 0x38, 0xFF give 0xFF38, which as a signed word is -200.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(s.RxBuf[n] | (s.RxBuf[n + 1] << 8)));
}

std::uint8_t Byte(const Shared& s, std::size_t n) { return s.RxBuf[n]; }

bool Generation2(const Shared& s) { return s.ControllerVersion >= 2; }

constexpr std::uint8_t kAck = 6;
constexpr std::uint8_t kBoardDegree = 223;
constexpr char kCp1252Degree = static_cast<char>(0xB0);

}  // namespace

bool IsReplyTo(const Shared& s, std::uint8_t letter) {
  // Address (2), function (1) and check byte (1) at the least.
  constexpr std::uint8_t kShortest = 4;
  // RxFrameWhole is false for an overlong frame or one with a dangling digit, so such a frame
  // fails here even when its stored bytes sum right.
  if (!s.FrameReady || !s.RxFrameWhole || s.RxFrameLength < kShortest) return false;
  if (s.RxBuf[2] != letter) return false;
  unsigned sum = 0;
  for (std::size_t i = 0; i < s.RxFrameLength; ++i) sum += s.RxBuf[i];
  // The check byte makes the sum a multiple of 256, e.g. 01 00 4D B2 sums to 256.
  return sum % 256 == 0;
}

void ParseMeasureReply(Shared& s) {
  if (!s.FrameReady) return;
  MeasuredValues& m = s.Measured;
  m.TempS1 = Word(s, 3);
  m.TempSP = Word(s, 5);
  m.TempS3 = Word(s, 7);
  m.TempS4 = Word(s, 9);
  m.TempS5 = Word(s, 11);
  m.MeasureExtra = Byte(s, 13);
  m.Outputs = Byte(s, 15);
  // Generation 2 puts Consumption at 16 and moves Flow to 18; generation 1 has no consumption, so
  // it is zeroed. Byte 14 is not read.
  if (Generation2(s)) {
    m.Consumption = Word(s, 16);
    m.Flow = Word(s, 18);
  } else {
    m.Consumption = 0;
    m.Flow = Word(s, 16);
  }
  s.FrameReady = false;
}

void ParseInfoReply(Shared& s) {
  if (!s.FrameReady) return;
  ControllerInfo& i = s.Info;
  i.InstallationFamily = Byte(s, 3);
  i.ProbeMask = Byte(s, 4);
  i.InfoByte5 = Byte(s, 5);
  i.ControllerNumber = Word(s, 6);  // widened with its sign
  s.FrameReady = false;
}

void ParseEventReply(Shared& s) {
  if (!s.FrameReady) return;
  EventRecord& e = s.Event;
  e.S1 = Word(s, 3);
  e.SP = Word(s, 5);
  e.S3 = Word(s, 7);
  e.S4 = Word(s, 9);
  e.S5 = Word(s, 11);
  e.Consumption = Word(s, 13);
  e.Phase = Byte(s, 15);
  e.Day = Byte(s, 16);
  e.Month = Byte(s, 17);
  e.Year = Byte(s, 18);
  e.Hour = Byte(s, 19);
  e.Minute = Byte(s, 20);
  e.Fault1 = Byte(s, 21);
  e.Fault2 = Byte(s, 22);
  e.Fault3 = Byte(s, 23);
  e.Code = Byte(s, 24);
  e.Spare = Byte(s, 25);
  s.FrameReady = false;
}

void ParseLogPageReply(Shared& s) {
  if (!s.FrameReady) return;
  const bool gen2 = Generation2(s);
  // A generation 2 sample takes 18 bytes (10 pages end at 182); a generation 1 sample takes 16
  // bytes and ends at 162.
  std::size_t p = 3;  // the last read of a generation 2 page ends at byte 182
  for (std::size_t k = 0; k < 10; ++k) {
    LogSample& x = s.LogSamples[k];
    x.S1 = Word(s, p); p += 2;
    x.SP = Word(s, p); p += 2;
    x.S3 = Word(s, p); p += 2;
    x.S4 = Word(s, p); p += 2;
    x.S5 = Word(s, p); p += 2;
    x.Flow = Word(s, p); p += 2;
    if (gen2) {
      x.Consumption = Word(s, p); p += 2;
    } else {
      x.Consumption = 0;
    }
    x.Extra1 = Byte(s, p++);
    x.Extra2 = Byte(s, p++);
    x.Day = Byte(s, p++);
    ++p;  // not read
  }
  s.FrameReady = false;
}

void ParseDayTableReply(Shared& s) {
  if (!s.FrameReady) return;
  DayEntry& d = s.DayTableReply;
  d.Slot = Word(s, 3);
  d.Day = Byte(s, 5);
  d.Month = Byte(s, 6);
  d.Year = Byte(s, 7);
  s.FrameReady = false;
}

void CopyFlashReply(Shared& s, std::uint8_t count) {
  if (!s.FrameReady) return;
  if (count > kFlashCountMax) count = kFlashCountMax;
  // The bound is inclusive, so count + 1 bytes are copied; with count 197 the last read is
  // RxBuf[200].
  for (std::size_t i = 3; i <= static_cast<std::size_t>(count) + 3; ++i) s.FlashBuffer[i - 3] = s.RxBuf[i];
  s.FrameReady = false;
}

void CopyFlashReply(Shared& s) { CopyFlashReply(s, s.FlashCount); }

bool IsAckReply(Shared& s) {
  // RxBuf is only read when a frame is ready; FrameReady is cleared even on a refusal.
  const bool ack = s.FrameReady && s.RxBuf[3] == kAck;
  s.FrameReady = false;
  return ack;
}

void DecodeDisplayFrame(Shared& s) {
  if (!s.FrameReady) return;
  DisplayState& d = s.Display;
  for (std::size_t i = 0; i < 16; ++i) {
    d.Line1[i] = s.RxBuf[3 + i];
    d.Line2[i] = s.RxBuf[19 + i];
  }
  d.PanelLeds = s.RxBuf[36];
  d.CycleState = s.RxBuf[37];
  s.FrameReady = false;
}

std::string DisplayText(const DisplayState& d) {
  std::string text;
  // 16 characters, CR LF, then 16 characters.
  text.reserve(34);
  auto put = [&text](std::uint8_t b) { text += b == kBoardDegree ? kCp1252Degree : static_cast<char>(b); };
  for (std::uint8_t b : d.Line1) put(b);
  text += "\r\n";
  for (std::uint8_t b : d.Line2) put(b);
  return text;
}

}  // namespace tarn
