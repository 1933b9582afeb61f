#include "common/CommaItems.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarn {
namespace {

using Items = std::vector<std::string>;

TEST(CommaItems, OneLine) {
  struct Case {
    const char* line;
    Items items;
  } const cases[] = {
      {"01 Texte", {"01 Texte"}},
      {"   01 Texte", {"01 Texte"}},                        // leading blanks skipped
      {"\t01 Texte ", {"01 Texte "}},                      // trailing blanks stay
      {"01 a, b", {"01 a", "b"}},                          // an unquoted comma ends the item
      {"\"01 a, b\"", {"01 a, b"}},                        // quotes protect a comma
      {"  \"01 a\" x, 02", {"01 a", "02"}},                // after the closing quote up to the comma: dropped
      {"\"01 open", {"01 open"}},                          // an unclosed quote runs to the line's end
      {"", {""}},                                          // a blank line is one empty item
      {"a,", {"a", ""}},
      {",,", {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(CommaItemsOfLine(c.line), c.items) << c.line;
}

TEST(CommaItems, StreamStopsAtTheLimitOrTheEnd) {
  bool failed = true;
  std::istringstream crlf("00 a\r\n01 b, 02 c\r\n\r\n03 d\r\n");
  EXPECT_EQ(ReadCommaItems(crlf, 10, failed), (Items{"00 a", "01 b", "02 c", "", "03 d"}));
  EXPECT_FALSE(failed);

  std::istringstream lf("00 a\n01 b\n02 c");  // LF only, no line end after the last
  EXPECT_EQ(ReadCommaItems(lf, 2, failed), (Items{"00 a", "01 b"}));
  EXPECT_FALSE(failed);

  std::istringstream empty("");
  EXPECT_TRUE(ReadCommaItems(empty, 5, failed).empty());
  EXPECT_FALSE(failed);

  std::istringstream tooLong("00 a\n" + std::string(100, 'x') + "\n");
  EXPECT_EQ(ReadCommaItems(tooLong, 5, failed, 50), (Items{"00 a"}));
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace tarn
