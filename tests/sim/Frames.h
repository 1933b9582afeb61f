#pragma once
// Test-side frame helpers, written apart from both the simulator and the link:
// requests as the panel writes them, replies as the panel's receiver reads them.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::simtest {

inline std::string Request(std::uint16_t address, char letter, const std::string& dataHex = "") {
  char head[8];
  std::snprintf(head, sizeof head, "%04X%02X", address, static_cast<unsigned char>(letter));
  std::string body = std::string(head) + dataHex;
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < body.size(); i += 2) sum += std::stoul(body.substr(i, 2), nullptr, 16);
  char check[4];
  std::snprintf(check, sizeof check, "%02X", (256 - sum % 256) % 256);
  return ";" + body + check + "\r\r";
}

struct Reply {
  std::vector<std::uint8_t> bytes;  // address, function, data, check byte
  bool checkOk = false;
  std::uint8_t at(std::size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
  std::int16_t word(std::size_t i) const { return static_cast<std::int16_t>(at(i) | at(i + 1) << 8); }
};

// Every frame in `text`: what follows a ";" up to its CR, read as hex pairs.
inline std::vector<Reply> Replies(std::string_view text) {
  std::vector<Reply> out;
  std::size_t pos = 0;
  while ((pos = text.find(';', pos)) != std::string_view::npos) {
    const std::size_t end = text.find('\r', pos);
    if (end == std::string_view::npos) break;
    const std::string_view hex = text.substr(pos + 1, end - pos - 1);
    Reply r;
    bool clean = hex.size() % 2 == 0;
    for (std::size_t i = 0; clean && i + 1 < hex.size(); i += 2) {
      const std::string pair(hex.substr(i, 2));
      if (pair.find_first_not_of("0123456789ABCDEF") != std::string::npos) clean = false;
      else r.bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    unsigned sum = 0;
    for (auto b : r.bytes) sum += b;
    r.checkOk = clean && r.bytes.size() >= 4 && sum % 256 == 0;
    out.push_back(r);
    pos = end;
  }
  return out;
}

}  // namespace tarn::simtest
