// Classification of the modem's answer lines.

#include "link/Modem.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// The table gives the flags each line should raise. "CONNECT" is taken with anything after it.
// "OK" and "ERROR" are taken only as the whole line. Lower case, a leading space or a trailing
// space rejects the line.
TEST(ModemLine, FirstSevenCharactersComparedExactly) {
  const struct { const char* line; bool ok, error, connect; } cases[] = {
      {"OK", true, false, false},
      {"ERROR", false, true, false},
      {"CONNECT", false, false, true},
      {"CONNECT 9600", false, false, true},
      {"CONNECTED", false, false, true},
      {"OK ", false, false, false},
      {" OK", false, false, false},
      {"ok", false, false, false},
      {"connect 9600", false, false, false},
      {"ERRORS", false, false, false},
      {"RING", false, false, false},
      {"NO CARRIER", false, false, false},
      {"", false, false, false},
  };
  for (const auto& k : cases) {
    // A fresh Shared for each case, because classifying never lowers a flag and one case's flag
    // would otherwise carry into the next.
    Shared s;
    // The return value is true exactly when one of the three flags was raised by this line.
    EXPECT_EQ(ClassifyModemLine(s, k.line), k.ok || k.error || k.connect) << k.line;
    EXPECT_EQ(s.ModemOK, k.ok) << k.line;
    EXPECT_EQ(s.ModemError, k.error) << k.line;
    EXPECT_EQ(s.ModemConnect, k.connect) << k.line;
  }
}

// Classifying only raises flags. A later unknown line or a different answer leaves the earlier
// flags set, so the dialogue must clear them itself.
TEST(ModemLine, FlagsStayUntilClearedByTheDialogue) {
  Shared s;
  ClassifyModemLine(s, "OK");
  ClassifyModemLine(s, "RING");
  ClassifyModemLine(s, "ERROR");
  EXPECT_TRUE(s.ModemOK);
  EXPECT_TRUE(s.ModemError);
  EXPECT_FALSE(s.ModemConnect);
}

}  // namespace
}  // namespace tarn
