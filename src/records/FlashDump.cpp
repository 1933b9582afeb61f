/*
 * Reads the start address typed in the data-flash window and lays out the 160 bytes read from it
 * as a ten-row hexadecimal dump.
 */
#include "records/FlashDump.h"


#include "common/Numbers.h"
#include "link/Frame.h"

namespace tarn {

std::optional<std::int32_t> FlashStartAddress(std::string_view txtAddr) {
  // Rounding comes before the range test: 1048575.4 gives 0xFFFFF, while 1048575.5 rounds to
  // 1048576 and is refused. The negated test also fails for a NaN.
  const double v = RoundHalfEven(LeadingNumber(txtAddr));
  if (!(v >= 0 && v <= kMaxFlashAddress)) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::string loadValori(std::int32_t start, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int r = 0; r < 10; ++r) {
    // 64 bits: a start near the top of the 32-bit range stays a plain number.
    std::uint64_t address = static_cast<std::uint64_t>(static_cast<std::int64_t>(start) + 16 * r);
    std::string hex;
    do {
      hex.insert(hex.begin(), kDigits[address & 15U]);
      address >>= 4;
    } while (address != 0);
    // Row addresses get at least five hex digits: start 0x100 gives "0x00100" for row 0 and
    // "0x00110" for row 1.
    if (hex.size() < 5) hex.insert(0, 5 - hex.size(), '0');
    text += "0x" + hex + " ";
    for (int i = 0; i < 16; ++i) {
      const std::size_t at = static_cast<std::size_t>(16 * r + i);
      if (i > 0) text += ' ';
      // Positions past the end of the span print as 00, so a short span still gives ten full rows.
      text += Hex2(at < bytes.size() ? bytes[at] : std::uint8_t{0});
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace tarn
