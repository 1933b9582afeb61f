#include "common/Cp1252.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

struct Case {
  std::string cp1252;
  std::string utf8;
};

TEST(Cp1252, RoundTripsTheCharactersTheSystemShows) {
  const Case cases[] = {
      {"ABC 123", "ABC 123"},
      {"\xDF", "\xC3\x9F"},            // 223: the display's degree position is shown by the panel, the code page says ß
      {"\xB0" "C", "\xC2\xB0" "C"},    // degree sign
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // été
      {"\x80", "\xE2\x82\xAC"},        // euro
      {"\x9C", "\xC5\x93"},            // œ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeTheReplacement) {
  EXPECT_EQ(utf8ToCp1252("\xE2\x88\x9E x"), "? x");      // infinity
  EXPECT_EQ(utf8ToCp1252("\xF0\x9F\x98\x80"), "?");      // emoji, one character
  EXPECT_EQ(utf8ToCp1252("a\xC3"), "a?");                // truncated sequence
  EXPECT_EQ(utf8ToCp1252("\xFFz"), "?z");                // invalid lead byte
}

}  // namespace
}  // namespace tarn
