#pragma once
// The data-flash window's rules: the start address typed by the user and the
// hexadecimal dump of the 160 bytes read from it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarn {

inline constexpr std::uint8_t kDumpByteCount = 160;   // bytes of one read: 10 rows of 16
inline constexpr std::int32_t kMaxFlashAddress = 0xFFFFF;

// The erase codes of the three areas of the flash.
inline constexpr std::uint8_t kEraseEventArea = 42, kEraseHistoryArea = 53, kEraseStatisticsArea = 31;

// The leading number of `txtAddr`, rounded halves to even; nothing when it
// lies outside 0..0xFFFFF ("Adresse non valide").
std::optional<std::int32_t> FlashStartAddress(std::string_view txtAddr);

// Ten rows, each "0x" + the row address (start + 16 r) in upper-case hex,
// at least five digits (more above 0xFFFFF), a blank and the 16 bytes as two
// hex digits separated by blanks, then CR LF. `bytes` holds at least 160.
std::string loadValori(std::int32_t start, std::span<const std::uint8_t> bytes);

}  // namespace tarn
