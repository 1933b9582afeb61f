/*
 * Builds request frames from the fields of Shared and turns reply characters back into bytes in
 * RxBuf. Each builder starts with Start (';', the 4-hex address, the 2-hex function letter),
 * appends its hex data, and hands the text to Finish, which adds the check field and two CRs.
 * ReceiveChar is a small state machine: state 0 packs digit pairs into bytes until a CR, state 1
 * raises FrameReady on the next character, and state 2 waits for a ';'. BuildRequest and
 * RequestLetter map each Request kind to its builder and its letter.
 */
#include "link/Frame.h"

#include <array>

namespace tarn {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Only '0'-'9' and 'A'-'F' get values; every other byte, lower case included, keeps the 0 of the
// zero-initialised array, so a lookup never fails.
constexpr std::array<std::uint8_t, 256> MakeDigitTable() {
  std::array<std::uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
  return t;
}
constexpr std::array<std::uint8_t, 256> kDigitValue = MakeDigitTable();

// Fills from the rightmost digit, taking the low nibble each time, so bits beyond `digits` nibbles
// are dropped: HexOf(0x1A5, 2) gives "A5".
std::string HexOf(std::uint32_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0xFu];
    value >>= 4;
  }
  return out;
}

// Value of one hex digit in either case, or -1.
int AnyCaseDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Appends the check field and the two CRs to a request text.
std::string Finish(const Shared& s, std::string text) {
  // The check byte covers everything built so far and is computed before the CRs are added.
  text += (s.UseLRC == 1) ? Hex2(CalcLRC(text)) : std::string("00");
  text += static_cast<char>(kCR);
  text += static_cast<char>(kCR);
  return text;
}

// With address 11111 (0x2B67) and letter 'C' (0x43), this gives ";2B6743".
std::string Start(std::int16_t address, std::uint8_t letter) {
  std::string text;
  text.reserve(32);
  text += ';';
  text += Hex4(address);
  text += Hex2(letter);
  return text;
}

std::string Simple(const Shared& s, std::uint8_t letter) {
  return Finish(s, Start(s.ControllerAddress, letter));
}

std::string WithData(const Shared& s, std::uint8_t letter, std::string_view data) {
  std::string text = Start(s.ControllerAddress, letter);
  text += data;
  return Finish(s, std::move(text));
}

// RxState is left alone; the callers set it.
void StartFrame(Shared& s) {
  s.RxCount = 0;
  s.RxHighNibble = 1;
  s.RxDigits = 0;
}

}  // namespace

// FlashRead leaves the switch, so it and any value outside the enum get the flash-read letter.
std::uint8_t RequestLetter(Request r) {
  switch (r) {
    case Request::Display: return kLetterDisplay;
    case Request::Key: return kLetterKey;
    case Request::Level: return kLetterLevel;
    case Request::Event: return kLetterEvent;
    case Request::LogPage: return kLetterLogPage;
    case Request::DayTable: return kLetterDayTable;
    case Request::Info: return kLetterInfo;
    case Request::Measure: return kLetterMeasure;
    case Request::Command: return kLetterCommand;
    case Request::Address: return kLetterSetAddress;
    case Request::Erase: return kLetterErase;
    case Request::FlashRead: break;
  }
  return kLetterFlashRead;
}

std::string Hex2(std::uint8_t value) { return HexOf(value, 2); }
std::string Hex4(std::int16_t value) { return HexOf(static_cast<std::uint16_t>(value), 4); }
std::string Hex8(std::int32_t value) { return HexOf(static_cast<std::uint32_t>(value), 8); }

std::uint8_t HexDigitValue(std::uint8_t c) { return kDigitValue[c]; }

// For ";2B6743" the pairs 2B, 67 and 43 sum to 213, and 256 - 213 gives 0x2B, so the frame ends
// "2B" and CR CR. A pair with a non-digit stops at it: "G5" counts as 0. The final % 256 turns a
// sum of 0 into 0, not 256.
std::uint8_t CalcLRC(std::string_view text) {
  unsigned sum = 0;
  // Pairs from the second character on; a last single character is read alone.
  // Each pair is read as a hex number up to its first non-digit.
  for (std::size_t p = 1; p < text.size(); p += 2) {
    unsigned number = 0;
    for (std::size_t i = p; i < p + 2 && i < text.size(); ++i) {
      const int d = AnyCaseDigit(text[i]);
      if (d < 0) break;
      number = number * 16 + static_cast<unsigned>(d);
    }
    sum = (sum + number) % 256;
  }
  return static_cast<std::uint8_t>((256 - sum) % 256);
}

std::string BuildConnectRequest(const Shared& s) { return Simple(s, kLetterConnect); }
std::string BuildDisplayRequest(const Shared& s) { return Simple(s, kLetterDisplay); }
std::string BuildInfoRequest(const Shared& s) { return Simple(s, kLetterInfo); }
std::string BuildMeasureRequest(const Shared& s) { return Simple(s, kLetterMeasure); }

std::string BuildKeyRequest(const Shared& s) {
  // Key masks of the keypad: menu, sous-menu, Oui +, Non -.
  // A key index outside the keypad sends no mask rather than pressing a key.
  static constexpr const char* kMasks[] = {"01", "20", "08", "10"};
  const char* mask = s.KeyIndex < 4 ? kMasks[s.KeyIndex] : "";
  return WithData(s, kLetterKey, mask);
}

std::string BuildLevelRequest(const Shared& s) {
  // Any AuthLevel other than 2 or 3 asks for level "01".
  const char* level = s.AuthLevel == 2 ? "02" : s.AuthLevel == 3 ? "03" : "01";
  return WithData(s, kLetterLevel, level);
}

std::string BuildEventRequest(const Shared& s) { return WithData(s, kLetterEvent, Hex4(s.EventIndex)); }
std::string BuildLogPageRequest(const Shared& s) { return WithData(s, kLetterLogPage, Hex4(s.LogSampleIndex)); }
std::string BuildDayTableRequest(const Shared& s) { return WithData(s, kLetterDayTable, Hex4(s.DayTableIndex)); }
std::string BuildCommandRequest(const Shared& s) { return WithData(s, kLetterCommand, s.CommandCode); }

std::string BuildSetAddressRequest(const Shared& s) {
  // The data is the new address in 4 hex digits, sent to kSetAddressTarget.
  std::string text = Start(kSetAddressTarget, kLetterSetAddress);
  text += Hex4(s.NewAddress);
  return Finish(s, std::move(text));
}

std::string BuildEraseRequest(const Shared& s) {
  // The guard byte comes first, then the erase code, two hex digits each.
  return WithData(s, kLetterErase, Hex2(kEraseGuard) + Hex2(s.EraseCode));
}

std::string BuildFlashReadRequest(const Shared& s) {
  // Only the request's count is clamped; s.FlashCount itself is not changed.
  const std::uint8_t count = s.FlashCount > kFlashCountMax ? kFlashCountMax : s.FlashCount;
  return WithData(s, kLetterFlashRead, Hex8(s.FlashAddress) + Hex2(count));
}

std::string BuildRequest(const Shared& s, Request r) {
  switch (r) {
    case Request::Display: return BuildDisplayRequest(s);
    case Request::Key: return BuildKeyRequest(s);
    case Request::Level: return BuildLevelRequest(s);
    case Request::Event: return BuildEventRequest(s);
    case Request::LogPage: return BuildLogPageRequest(s);
    case Request::DayTable: return BuildDayTableRequest(s);
    case Request::Info: return BuildInfoRequest(s);
    case Request::Measure: return BuildMeasureRequest(s);
    case Request::Command: return BuildCommandRequest(s);
    case Request::Address: return BuildSetAddressRequest(s);
    case Request::Erase: return BuildEraseRequest(s);
    case Request::FlashRead: break;
  }
  return BuildFlashReadRequest(s);
}

void ReceiveChar(Shared& s, std::uint8_t c) {
  switch (s.RxState) {
    case 0:
      if (c == ';') {
        StartFrame(s);  // whatever was collected is dropped
      } else if (c == kCR) {
        // The length is saved before StartFrame clears RxCount. RxFrameWhole fails on an odd digit
        // count (5 digits store 2 bytes, and 5 is not 4) and on an overlong frame (401 digits
        // against 200 stored bytes).
        s.RxFrameLength = s.RxCount;
        s.RxFrameWhole = s.RxDigits == 2u * s.RxCount;
        StartFrame(s);
        s.RxState = 1;
      } else {
        // The count of digits keeps running past the end of the buffer, capped at 0xFFFF, so a
        // long frame is still seen as not whole.
        if (s.RxDigits < 0xFFFF) ++s.RxDigits;
        if (s.RxCount >= kRxMaxBytes) return;  // the rest of a long frame is dropped
        if (s.RxHighNibble == 1) {
          // A non-hex character is read as digit 0, so it still takes up one nibble.
          s.RxBuf[s.RxCount] = static_cast<std::uint8_t>(16 * HexDigitValue(c));
          s.RxHighNibble = 0;
        } else {
          s.RxBuf[s.RxCount] = static_cast<std::uint8_t>(s.RxBuf[s.RxCount] + HexDigitValue(c));
          ++s.RxCount;
          s.RxHighNibble = 1;
        }
      }
      return;
    case 1:
      // The frame completes on the character after its CR, whatever it is.
      s.FrameReady = true;
      s.RxState = 2;
      return;
    default:
      // Waiting for the next ';' (state 2, or a state no rule knows).
      if (c == ';') {
        StartFrame(s);
        s.RxState = 0;
      }
      return;
  }
}

}  // namespace tarn
