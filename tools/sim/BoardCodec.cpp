/*
 * Reads request frames one character at a time and writes reply frames; both sides share the 8-bit
 * check sum and upper-case hex digits. The reader keeps its state between feed calls, so a frame
 * may arrive split over any number of receives.
 */
#include "BoardCodec.h"

namespace tarn::sim {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Only upper-case digits count, so a lower-case 'a' gives -1 and makes feed drop the frame.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::uint8_t CheckByte(const Bytes& bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  // Example: bytes summing to 0x1F0 keep 0xF0 and give 0x10. A sum ending in 0x00 gives 0x100,
  // which the cast turns to 0.
  return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

std::string ToHex(const Bytes& bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

std::optional<RequestFrame> RequestReader::feed(std::uint8_t c) {
  if (c == ';') {  // a new frame starts, whatever came before
    state_ = State::Inside;
    digits_.clear();
    return std::nullopt;
  }
  if (state_ == State::Outside) return std::nullopt;
  if (c != '\r') {
    if (state_ == State::Inside) {
      // Once Dropping, every character up to the CR is swallowed, so a bad or overlong frame
      // yields nothing.
      if (DigitValue(static_cast<char>(c)) < 0 || digits_.size() >= kMaxFrameChars) {
        state_ = State::Dropping;
      } else {
        digits_ += static_cast<char>(c);
      }
    }
    return std::nullopt;
  }
  // CR: the frame is over.
  const bool usable = state_ == State::Inside && digits_.size() % 2 == 0 && digits_.size() >= 8;
  state_ = State::Outside;
  if (!usable) return std::nullopt;
  Bytes bytes;
  for (std::size_t i = 0; i < digits_.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(DigitValue(digits_[i]) * 16 + DigitValue(digits_[i + 1])));
  }
  RequestFrame frame;
  frame.address = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  frame.function = bytes[2];
  const std::uint8_t check = bytes.back();
  bytes.pop_back();
  frame.data.assign(bytes.begin() + 3, bytes.end());
  // The check covers address, function and data only, because the check byte was popped first; a
  // check of 0 also passes.
  frame.checkOk = check == 0 || check == CheckByte(bytes);
  return frame;
}

std::string EncodeReply(std::uint16_t address, std::uint8_t function, const Bytes& data,
                        std::uint8_t checkAdjust) {
  Bytes bytes{static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF), function};
  bytes.insert(bytes.end(), data.begin(), data.end());
  bytes.push_back(static_cast<std::uint8_t>(CheckByte(bytes) + checkAdjust));
  return ";" + ToHex(bytes) + "\r\r";
}

}  // namespace tarn::sim
