/*
 * Tests the flash dump text and the typed start address. loadValori prints bytes sixteen to a row,
 * and each row opens with its hex address after "0x". FlashStartAddress turns typed text into an
 * address in 0..0xFFFFF, or gives no value.
 */
#include "records/FlashDump.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace tarn {
namespace {

// Splits the dump at each CR LF. Text after the last CR LF is reported as a failure and dropped.
std::vector<std::string> Rows(const std::string& dump) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < dump.size()) {
    const std::size_t end = dump.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every row ends with CR LF";
    if (end == std::string::npos) break;
    rows.push_back(dump.substr(start, end - start));
    start = end + 2;
  }
  return rows;
}

TEST(FlashDump, RowsOfTheDump) {
  // Each byte holds its own offset, so every row shows its offsets. Only ten rows of sixteen come
  // out, offsets 0 to 0x9F, out of the 201 bytes given.
  std::array<std::uint8_t, 201> bytes{};
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  struct Case {
    std::int32_t start;
    std::string first, last;
  } const cases[] = {
      {0, "0x00000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
       "0x00090 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F"},
      {4096, "0x01000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
       "0x01090 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F"},
      {0x30000, "0x30000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
       "0x30090 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F"},
      // the last rows of a read near the top pass 0xFFFFF and show all their digits
      {0xFFFF0, "0xFFFF0 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
       "0x100080 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F"},
  };
  for (const auto& c : cases) {
    const auto rows = Rows(loadValori(c.start, bytes));
    ASSERT_EQ(rows.size(), 10u) << c.start;
    EXPECT_EQ(rows.front(), c.first);
    EXPECT_EQ(rows.back(), c.last);
    // A seven-character address plus sixteen " XX" groups makes 55 characters. From a start of
    // 0xFFF60 the tenth row falls at 0xFFFF0, the last five-digit address.
    if (c.start <= 0xFFF60) {
      for (const auto& r : rows) EXPECT_EQ(r.size(), 55u);
    }
  }
  // Starting at 0xFFFF0, the second row is already 0x100000, which needs six digits.
  EXPECT_EQ(Rows(loadValori(0xFFFF0, bytes))[1].substr(0, 9), "0x100000 ");
}

// The number at the front of the text is taken, and anything after it is ignored. Halves round to
// even. Empty or non-numeric text gives 0. Negatives, values above 0xFFFFF and overflow give no
// value, but -0.4 rounds to 0 and is accepted.
TEST(FlashDump, StartAddressTyped) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> address;
  } const cases[] = {
      {"0", 0},
      {"4096", 4096},
      {"4096abc", 4096},
      {" 12.5", 12},  // halves to even
      {"13.5", 14},
      {"", 0},
      {"abc", 0},
      {"1048575", 0xFFFFF},
      {"1048576", std::nullopt},
      {"-1", std::nullopt},
      {"-0.4", 0},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FlashStartAddress(c.text), c.address) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tarn
