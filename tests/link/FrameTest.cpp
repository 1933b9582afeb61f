// Hex helpers, check byte, request builders and the frame receiver.

#include "link/Frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LinkTestSupport.h"
#include "link/Replies.h"

namespace tarn {
namespace {

using test::Feed;

// Hex4 and Hex8 print negative values as their 16- and 32-bit two's complement, so -794 becomes
// 65536 - 794 = 64742 = 0xFCE6. The address 11111 is 0x2B67, which is the field at the front of
// most frames below.
TEST(Hex, FixedWidthUpperCaseTwosComplement) {
  EXPECT_EQ(Hex2(5), "05");
  EXPECT_EQ(Hex2(0xAB), "AB");
  EXPECT_EQ(Hex4(11111), "2B67");
  EXPECT_EQ(Hex4(9999), "270F");
  EXPECT_EQ(Hex4(-794), "FCE6");
  EXPECT_EQ(Hex4(-32768), "8000");
  EXPECT_EQ(Hex8(160), "000000A0");
  EXPECT_EQ(Hex8(-1), "FFFFFFFF");
}

// Only '0'-'9' and upper-case 'A'-'F' carry a value. Lower-case hex letters, other letters,
// punctuation, blanks, CR and byte 0xFF all read as 0 instead of failing.
TEST(Hex, DigitValueTakesOnlyUpperCaseDigits) {
  const struct { char c; int value; } cases[] = {
      {'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 0}, {'f', 0}, {'b', 0}, {'G', 0}, {';', 0}, {' ', 0}, {'\r', 0},
  };
  for (const auto& k : cases) EXPECT_EQ(HexDigitValue(static_cast<std::uint8_t>(k.c)), k.value) << k.c;
  EXPECT_EQ(HexDigitValue(0xFF), 0);
}

TEST(CalcLRC, TwosComplementOfThePairSum) {
  // The leading ';' is skipped and the rest is read as hex pairs. Here 0x2B + 0x67 + 0x53 = 229,
  // and 256 - 229 = 27 = 0x1B.
  EXPECT_EQ(CalcLRC(";2B6753"), 0x1B);
  EXPECT_EQ(CalcLRC(";2B67"), 0x6E);
  EXPECT_EQ(CalcLRC(";8080"), 0);  // pairs summing to 256
  // With no pairs the sum is 0, so the check byte is 0 whether or not the ';' is present.
  EXPECT_EQ(CalcLRC(";"), 0);
  EXPECT_EQ(CalcLRC(""), 0);
}

// One row per request kind. setup puts the fields that kind reads into a fresh Shared before build
// runs.
struct BuildCase {
  const char* name;
  std::string (*build)(const Shared&);
  void (*setup)(Shared&);
  const char* frame;  // without the two CRs
};

// Each frame is ';', the address as four digits, the function letter as two, any data, then the
// LRC. The "set number" row is addressed to 270F (9999) instead of the controller's 42 and carries
// 04D2 (1234). A flash read sends the address as eight digits and the count as two, and a count of
// 250 goes out as C5.
TEST(Builders, WorkedFramesOfEveryRequestKind) {
  const BuildCase cases[] = {
      {"display", BuildDisplayRequest, [](Shared&) {}, ";2B67531B"},
      {"measure", BuildMeasureRequest, [](Shared&) {}, ";2B675618"},
      {"connect", BuildConnectRequest, [](Shared&) {}, ";2B67432B"},
      {"info", BuildInfoRequest, [](Shared&) {}, ";2B674925"},
      {"key sous-menu", BuildKeyRequest, [](Shared& s) { s.KeyIndex = 1; }, ";2B674B2003"},
      {"level 0 is 01", BuildLevelRequest, [](Shared& s) { s.AuthLevel = 0; }, ";2B67550118"},
      {"level 2", BuildLevelRequest, [](Shared& s) { s.AuthLevel = 2; }, ";2B67550217"},
      {"event 10", BuildEventRequest, [](Shared& s) { s.EventIndex = 10; }, ";2B6745000A1F"},
      {"history page 720", BuildLogPageRequest, [](Shared& s) { s.LogSampleIndex = 720; }, ";2B674C02D050"},
      {"history day 2", BuildDayTableRequest, [](Shared& s) { s.DayTableIndex = 2; }, ";2B6754000218"},
      {"command 01", BuildCommandRequest, [](Shared& s) { s.CommandCode = "01"; }, ";2B6742012B"},
      {"erase events", BuildEraseRequest, [](Shared& s) { s.EraseCode = 42; }, ";2B6763A52A3C"},
      {"flash read", BuildFlashReadRequest, [](Shared& s) { s.FlashAddress = 160; s.FlashCount = 100; },
       ";2B6746000000A06424"},
      {"flash count bounded", BuildFlashReadRequest, [](Shared& s) { s.FlashAddress = 0; s.FlashCount = 250; },
       ";2B674600000000C563"},
      {"set number to 9999", BuildSetAddressRequest, [](Shared& s) { s.NewAddress = 1234; s.ControllerAddress = 42; },
       ";270F5804D29C"},
  };
  for (const auto& k : cases) {
    Shared s;
    // The builders compute the check byte only when UseLRC is exactly 1.
    s.UseLRC = 1;
    s.ControllerAddress = 11111;
    k.setup(s);
    // Every builder ends its frame with two CRs, which the table leaves out.
    EXPECT_EQ(k.build(s), std::string(k.frame) + "\r\r") << k.name;
  }
}

TEST(Builders, KeyMasksAndLevels) {
  Shared s;
  s.UseLRC = 1;
  s.ControllerAddress = 11111;
  const char* masks[] = {"01", "20", "08", "10"};
  for (std::uint8_t k = 0; k < 4; ++k) {
    s.KeyIndex = k;
    // Offset 7 is the first data byte, after ';', four address digits and two letter digits. Key
    // indexes 0 to 3 map to the masks 01, 20, 08 and 10.
    EXPECT_EQ(BuildKeyRequest(s).substr(7, 2), masks[k]);
  }
  s.KeyIndex = 9;  // no such key: no mask is sent
  // The frame is two characters shorter than one carrying a mask. That leaves only the check field
  // before the CRs.
  EXPECT_EQ(BuildKeyRequest(s).size(), std::string(";2B674B00\r\r").size());
  // Only levels 1 to 3 are sent as they are. Any other level, including 0 and 255, is sent as 01.
  const std::pair<std::uint8_t, const char*> levels[] = {{1, "01"}, {2, "02"}, {3, "03"}, {0, "01"}, {4, "01"}, {255, "01"}};
  for (const auto& [level, data] : levels) {
    s.AuthLevel = level;
    EXPECT_EQ(BuildLevelRequest(s).substr(7, 2), data) << int(level);
  }
}

TEST(Builders, WithoutLrcTheCheckFieldIs00) {
  Shared s;
  s.UseLRC = 0;
  s.ControllerAddress = 11111;
  // With no LRC the check field is the literal "00", not a computed value.
  EXPECT_EQ(BuildDisplayRequest(s), ";2B675300\r\r");
  s.UseLRC = 2;  // anything but 1
  EXPECT_EQ(BuildDisplayRequest(s), ";2B675300\r\r");
}

TEST(Builders, AddressIsReadAtEveryBuildAndEveryKindChecksOut) {
  Shared s;
  s.UseLRC = 1;
  s.CommandCode = "02";
  s.FlashCount = 160;
  // The addresses include a negative one and zero, so the address field is formatted from
  // ControllerAddress at each build with no range check.
  for (std::int16_t address : {std::int16_t{11111}, std::int16_t{-794}, std::int16_t{0}}) {
    s.ControllerAddress = address;
    for (std::size_t i = 0; i < kRequestCount; ++i) {
      const auto r = static_cast<Request>(i);
      const std::string f = BuildRequest(s, r);
      // Eleven characters is the shortest possible frame: ';' + 4 address + 2 letter + 2 check + 2
      // CR.
      ASSERT_GE(f.size(), 11u);
      EXPECT_EQ(f.substr(f.size() - 2), "\r\r");
      EXPECT_EQ(f.substr(1, 4), r == Request::Address ? "270F" : Hex4(address));
      EXPECT_EQ(f.substr(5, 2), Hex2(RequestLetter(r)));
      // The bytes of the frame, check byte included, sum to 0 modulo 256.
      unsigned sum = 0;
      // p walks the hex pairs from index 1 and stops before the two CRs. For a size n, the last
      // pair read starts at n - 4.
      for (std::size_t p = 1; p + 2 < f.size(); p += 2) sum += std::stoul(f.substr(p, 2), nullptr, 16);
      EXPECT_EQ(sum % 256, 0u) << f;
    }
  }
}

TEST(Receiver, WorkedReplyCompletesOnTheCharacterAfterTheCR) {
  Shared s;
  Feed(s, ";2B67430625\r");
  EXPECT_FALSE(s.FrameReady);
  // State 1 means the CR has arrived. The frame completes only on the next character, whatever it
  // is.
  EXPECT_EQ(s.RxState, 1);
  Feed(s, "\r");
  EXPECT_TRUE(s.FrameReady);
  EXPECT_EQ(s.RxState, 2);
  // RxCount is reset when the frame completes. RxBuf keeps the decoded bytes, check byte included.
  EXPECT_EQ(s.RxCount, 0);
  const std::uint8_t expected[] = {0x2B, 0x67, 0x43, 0x06, 0x25};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(s.RxBuf[i], expected[i]) << i;
  EXPECT_EQ(s.RxFrameLength, 5);
  EXPECT_TRUE(s.RxFrameWhole);
  EXPECT_TRUE(IsReplyTo(s, kLetterConnect));
}

TEST(Receiver, NonHexCharactersCountAsZero) {
  Shared s;
  Feed(s, ";2b");
  // '2' and 'b' give 2 and 0, so the byte is 0x20.
  EXPECT_EQ(s.RxBuf[0], 0x20);
  EXPECT_EQ(s.RxCount, 1);
  Feed(s, ";G7zz\r\r");
  // The second ';' restarts the frame. "G7" gives 0x07 and "zz" gives 0x00.
  EXPECT_EQ(s.RxBuf[0], 0x07);
  EXPECT_EQ(s.RxBuf[1], 0x00);
  EXPECT_TRUE(s.FrameReady);
}

TEST(Receiver, LongFrameIsCutAt200BytesAndStillCompletes) {
  Shared s;
  // A sentinel just past the 200 bytes the receiver may store.
  s.RxBuf[200] = 0x5A;
  std::string frame = ";";
  for (int i = 0; i < 250; ++i) frame += Hex2(static_cast<std::uint8_t>(i));
  Feed(s, frame + "\r\r");
  EXPECT_TRUE(s.FrameReady);
  EXPECT_EQ(s.RxBuf[0], 0);
  EXPECT_EQ(s.RxBuf[199], 199);
  EXPECT_EQ(s.RxBuf[200], 0x5A);  // never written
  EXPECT_EQ(s.RxFrameLength, 200);
  EXPECT_FALSE(s.RxFrameWhole);  // a cut frame can never pass the reply check
}

TEST(Receiver, EndlessNoiseWithoutCRStaysInsideTheBuffer) {
  Shared s;
  Feed(s, ";");
  Feed(s, std::string(100000, '7'));
  EXPECT_EQ(s.RxCount, 200);
  // The digit counter stops at 0xFFFF instead of wrapping back to a small, even-looking count.
  EXPECT_EQ(s.RxDigits, 0xFFFF);
  Feed(s, "\r\r");
  EXPECT_TRUE(s.FrameReady);
  EXPECT_FALSE(s.RxFrameWhole);
}

TEST(Receiver, CharactersAfterACompleteFrameAreIgnoredUntilSemicolon) {
  Shared s;
  Feed(s, ";0102\r\r");
  // Clearing the flag here stands in for a decoder that has taken the frame.
  s.FrameReady = false;
  Feed(s, "FFFF\r\r\n garbage 99");
  EXPECT_FALSE(s.FrameReady);
  EXPECT_EQ(s.RxState, 2);
  EXPECT_EQ(s.RxBuf[0], 0x01);
  Feed(s, ";0A\r\r");
  EXPECT_TRUE(s.FrameReady);
  EXPECT_EQ(s.RxBuf[0], 0x0A);
  EXPECT_EQ(s.RxBuf[1], 0x02);  // bytes beyond the new frame keep their values
}

TEST(Receiver, SemicolonRightAfterCRCompletesTheFrameAndSkipsTheNextOne) {
  Shared s;
  // The ';' after the first CR is used up as the completing character. The receiver then waits for
  // the next ';', so "0304" is never stored.
  Feed(s, ";0102\r;0304\r\r");
  EXPECT_TRUE(s.FrameReady);
  EXPECT_EQ(s.RxBuf[0], 0x01);
  EXPECT_EQ(s.RxBuf[1], 0x02);
  EXPECT_EQ(s.RxFrameLength, 2);
  Feed(s, ";05\r\r");
  EXPECT_EQ(s.RxBuf[0], 0x05);
}

TEST(Receiver, CRWithoutItsFollowingCharacterLeavesTheFrameOpen) {
  Shared s;
  Feed(s, ";2B67430625\r");
  EXPECT_FALSE(s.FrameReady);
  Feed(s, "x");
  EXPECT_TRUE(s.FrameReady);
}

TEST(Receiver, SemicolonRestartsAFrameAndOddDigitsSpoilIt) {
  Shared s;
  Feed(s, ";1234;56\r\r");
  EXPECT_EQ(s.RxBuf[0], 0x56);
  EXPECT_EQ(s.RxFrameLength, 1);
  EXPECT_TRUE(s.RxFrameWhole);
  Feed(s, ";2B674306250\r\r");  // one digit too many
  EXPECT_TRUE(s.FrameReady);
  // Eleven digits fill five whole bytes. The odd digit spoils the frame's whole flag but is not
  // counted as a byte.
  EXPECT_EQ(s.RxFrameLength, 5);
  EXPECT_FALSE(s.RxFrameWhole);
  EXPECT_FALSE(IsReplyTo(s, kLetterConnect));
}

TEST(Receiver, RandomBytesNeverLeaveTheBuffers) {
  // Noise of every byte value, with frame characters mixed in, fed to the
  // receiver and to every decoder whenever a frame completes.
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<int> any(0, 255), pick(0, 9);
  const char frameChars[] = ";\r0123456789ABCDEF";
  for (int version : {1, 2}) {
    Shared s;
    s.ControllerVersion = static_cast<std::int16_t>(version);
    s.FlashCount = 255;
    for (int i = 0; i < 200000; ++i) {
      const int r = pick(rng);
      // Three draws in ten are any byte value. The rest are picked from the 18 characters a frame
      // is made of.
      const auto c = static_cast<std::uint8_t>(r < 3 ? any(rng) : frameChars[any(rng) % 18]);
      ReceiveChar(s, c);
      ASSERT_LE(s.RxCount, 200);
      ASSERT_LE(s.RxState, 2);
      if (s.FrameReady) {
        // Each completed frame goes to one decoder picked by the step count, so all eight branches
        // get noise frames.
        switch (i % 8) {
          case 0: ParseMeasureReply(s); break;
          case 1: ParseInfoReply(s); break;
          case 2: ParseEventReply(s); break;
          case 3: ParseLogPageReply(s); break;
          case 4: ParseDayTableReply(s); break;
          case 5: CopyFlashReply(s); break;
          case 6: DecodeDisplayFrame(s); break;
          default: (void)IsReplyTo(s, kLetterDisplay); (void)IsAckReply(s); break;
        }
        // Every decoder must consume the frame by clearing FrameReady, whether or not the frame
        // was valid.
        EXPECT_FALSE(s.FrameReady);
      }
    }
  }
}

}  // namespace
}  // namespace tarn
