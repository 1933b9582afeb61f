#pragma once
// Helpers of the link tests: feeding text to the receiver and writing reply
// frames the way a board does (bytes as upper-case hex pairs, then the check
// byte that makes the sum of all bytes 0 modulo 256, then CR and one more CR).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/Frame.h"
#include "link/Shared.h"

namespace tarn::test {

inline void Feed(Shared& s, std::string_view text) {
  for (char c : text) ReceiveChar(s, static_cast<std::uint8_t>(c));
}

inline std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) out += Hex2(b);
  return out;
}

// A complete reply frame from controller `address` with function `letter`.
inline std::string Reply(std::uint8_t letter, const std::vector<std::uint8_t>& data,
                         std::int16_t address = 11111) {
  std::vector<std::uint8_t> bytes;
  const auto a = static_cast<std::uint16_t>(address);
  bytes.push_back(static_cast<std::uint8_t>(a >> 8));
  bytes.push_back(static_cast<std::uint8_t>(a & 0xFF));
  bytes.push_back(letter);
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
  return ";" + HexBytes(bytes) + "\r\r";
}

// A reply whose data bytes are given by position in RxBuf (index 3 = data[0]).
inline std::vector<std::uint8_t> DataWith(std::size_t size,
                                          std::initializer_list<std::pair<std::size_t, std::uint8_t>> at) {
  std::vector<std::uint8_t> data(size, 0);
  for (const auto& [pos, value] : at) data.at(pos - 3) = value;
  return data;
}

}  // namespace tarn::test
