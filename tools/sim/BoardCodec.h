#pragma once
// The board's side of the frame protocol: reading request frames and writing
// reply frames. Kept apart from the panel's link code on purpose, so that a
// mistake in one side is not mirrored in the other.
//
// A frame is ";" followed by upper-case hex digit pairs (address high byte,
// address low byte, function letter, data..., check byte) and ended by CR. The
// check byte is the two's complement of the 8-bit sum of the bytes before it, so
// the bytes of a good frame, check byte included, sum to 0 modulo 256.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::sim {

using Bytes = std::vector<std::uint8_t>;

// Two's complement of the 8-bit sum of the bytes.
std::uint8_t CheckByte(const Bytes& bytes);

// Upper-case hex text of the bytes, two digits a byte.
std::string ToHex(const Bytes& bytes);

// One request as the board reads it.
struct RequestFrame {
  std::uint16_t address = 0;
  std::uint8_t function = 0;  // the request letter
  Bytes data;
  bool checkOk = false;       // check byte right, or "00" (sender without check)
};

// Collects request frames from the received characters. Characters before a
// ";" are ignored; a frame ends at its CR (the second CR of a request is then
// ignored like any character outside a frame). A frame with a character other
// than an upper-case hex digit, an odd number of digits, fewer than four bytes
// or more than kMaxFrameChars digits is dropped.
class RequestReader {
 public:
  static constexpr std::size_t kMaxFrameChars = 64;

  // Feeds one character; returns the frame it completes, if any.
  std::optional<RequestFrame> feed(std::uint8_t c);

 private:
  enum class State { Outside, Inside, Dropping };
  State state_ = State::Outside;
  std::string digits_;
};

// Reply frame text: ";" + hex of address, function and data, the check byte,
// then CR CR. `checkAdjust` is added to the check byte (a fault switch uses it
// to spoil the check).
std::string EncodeReply(std::uint16_t address, std::uint8_t function, const Bytes& data,
                        std::uint8_t checkAdjust = 0);

}  // namespace tarn::sim
