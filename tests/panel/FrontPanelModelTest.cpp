// The window's rules without a window: captions, display text, lamps, cycle
// label, command and menu enabling, start-up defaults, password hashes.

#include <gtest/gtest.h>

#include <vector>

#include <cstring>
#include <map>

#include "panel/FrontPanelModel.h"
#include "panel/Passwords.h"
#include "panel/StartupSettings.h"

namespace tarn {
namespace {

// Fills both 16-byte lines from the given text, padding with spaces past its end and dropping
// anything beyond 16 characters, then sets the lamp and cycle bytes.
DisplayState displayOf(const char* line1, const char* line2, std::uint8_t leds = 0, std::uint8_t cycle = 0) {
  DisplayState d;
  for (std::size_t i = 0; i < 16; ++i) {
    d.Line1[i] = static_cast<std::uint8_t>(i < std::strlen(line1) ? line1[i] : ' ');
    d.Line2[i] = static_cast<std::uint8_t>(i < std::strlen(line2) ? line2[i] : ' ');
  }
  d.PanelLeds = leds;
  d.CycleState = cycle;
  return d;
}

// The three version numbers are joined by ". ", and the address is padded to four digits (123
// gives 0123) while 11111 keeps all five. N° is written in UTF-8.
TEST(Captions, CarryEachVersionNumberWithItsBlankAndTheAddressOnFourDigits) {
  EXPECT_EQ(DisconnectedCaption(2, 1, 5), "TARN SCOPE  r 2. 1. 5");
  EXPECT_EQ(ConnectedCaption(2, 1, 5, 123), "TARN SCOPE  r 2. 1. 5    TarnControl N\xC2\xB0 0123");
  EXPECT_EQ(ConnectedCaption(2, 1, 5, 11111), "TARN SCOPE  r 2. 1. 5    TarnControl N\xC2\xB0 11111");
  EXPECT_EQ(ConnectedCaption(2, 1, 5, 1000), "TARN SCOPE  r 2. 1. 5    TarnControl N\xC2\xB0 1000");
}

TEST(ShownDisplayText, ShowsTheDegreeSignForByte223AndTheCodePageForTheRest) {
  DisplayState d = displayOf("TEMP SP  55 C", "\xE9t\xE9 \x80");
  // Index 11 is the blank before "C" in "TEMP SP  55 C". Byte 223 there shows as "°" (C2 B0),
  // while the other high bytes go through the code page: E9 shows as é and 80 as €. The lines are
  // joined by CRLF, and each is padded to 16.
  d.Line1[11] = 223;
  EXPECT_EQ(ShownDisplayText(d), "TEMP SP  55\xC2\xB0" "C   \r\n\xC3\xA9t\xC3\xA9 \xE2\x82\xAC           ");
  // Control bytes keep the line 16 characters wide.
  d.Line2[0] = 0;
  d.Line2[1] = '\r';
  // A zero byte and a carriage return each come out as a blank, so the two characters after the
  // CRLF are spaces.
  EXPECT_EQ(ShownDisplayText(d).substr(ShownDisplayText(d).find("\r\n") + 2, 2), "  ");
}

TEST(ShownDisplayText, EnablesAuthorisationOnlyForTheExactUpperCasePrefix) {
  EXPECT_TRUE(DisplayEnablesAuthorisation(displayOf("TARN CONTROL 2.1", "")));
  EXPECT_TRUE(DisplayEnablesAuthorisation(displayOf("TARN CONTROL", "x")));
  EXPECT_FALSE(DisplayEnablesAuthorisation(displayOf("Tarn Control 2.1", "")));
  EXPECT_FALSE(DisplayEnablesAuthorisation(displayOf(" TARN CONTROL", "")));
  EXPECT_FALSE(DisplayEnablesAuthorisation(displayOf("TARN CONTRO", "")));
}

TEST(CycleText, NamesTheFiveStatesAndDashesTheRest) {
  const char* expected[] = {"ATTENTE", "CYCLE RELANCE", "CYCLE CHAUFFE", "CYCLE NORMAL", "CYCLE CHOC"};
  // States 0 to 4 have names; 5 and 255 both give the dashes.
  for (std::uint8_t s = 0; s < 5; ++s) EXPECT_EQ(CycleText(s), expected[s]);
  EXPECT_EQ(CycleText(5), "---------");
  EXPECT_EQ(CycleText(255), "---------");
}

TEST(Lamps, FollowTheLampByte) {
  // 0x81 sets bits 0 and 7, so lamps 0 and 7 are on and the six between are off. The alarm lamp is
  // on for 0x81 and off for 0x80.
  const auto c = OutputLampColours(0x81);
  EXPECT_EQ(c[0], kOutputOn);
  EXPECT_EQ(c[7], kOutputOn);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(c[i], kOutputOff) << i;
  EXPECT_EQ(AlarmLampColour(0x81), kAlarmOn);
  EXPECT_EQ(AlarmLampColour(0x80), kAlarmOff);
  EXPECT_EQ(kOutputOn, 0x00FFFFu);
  EXPECT_EQ(kAlarmOn, 0x0000FFu);
}

TEST(CommandItems, FollowFamilyAndCycleState) {
  struct Row {
    std::uint8_t family, cycle;
    // A nullopt entry expects the result to hold no value for that item.
    std::optional<bool> attivaChoc, disattivaChoc, attivaRelance, disattivaRelance;
  };
  // Family 8 holds no relance values. In cycle 4 only disattivaChoc is on. In cycle 1 (family 2),
  // attivaChoc and disattivaRelance are on. Cycles 0, 3 and 9, and family 0, enable both attiva
  // items.
  const Row rows[] = {
      {8, 4, false, true, std::nullopt, std::nullopt},
      {8, 1, true, false, std::nullopt, std::nullopt},
      {8, 0, true, false, std::nullopt, std::nullopt},
      {1, 4, false, true, false, false},
      {2, 1, true, false, false, true},
      {4, 0, true, false, true, false},
      {0, 3, true, false, true, false},
      {1, 9, true, false, true, false},
  };
  for (const Row& r : rows) {
    const CommandEnabling e = CommandItemsFor(r.family, r.cycle);
    SCOPED_TRACE(testing::Message() << "family " << int(r.family) << " cycle " << int(r.cycle));
    EXPECT_EQ(e.attivaChoc, r.attivaChoc);
    EXPECT_EQ(e.disattivaChoc, r.disattivaChoc);
    EXPECT_EQ(e.attivaRelance, r.attivaRelance);
    EXPECT_EQ(e.disattivaRelance, r.disattivaRelance);
  }
}

TEST(ConnectionMenus, SwitchTheItemsOfTheConnectionState) {
  // With no connection, nTarn is on, autor, utils and creation are off, and dataFlash holds no
  // value.
  const ConnectionMenus off = NoConnectionMenus();
  EXPECT_EQ(off.autor, false);
  EXPECT_EQ(off.nTarn, true);
  EXPECT_EQ(off.utils, false);
  EXPECT_EQ(off.dataFlash, std::nullopt);
  EXPECT_EQ(off.creation, false);

  const ConnectionMenus level0 = ConnectionOKMenus(0);
  EXPECT_EQ(level0.nTarn, false);
  EXPECT_EQ(level0.supervision, true);
  EXPECT_EQ(level0.utils, std::nullopt);
  EXPECT_EQ(level0.dataFlash, std::nullopt);
  // Level 0 leaves utils and dataFlash without a value. Level 5 turns utils on and dataFlash off,
  // and kFactoryLevel turns both on.
  const ConnectionMenus level5 = ConnectionOKMenus(5);
  EXPECT_EQ(level5.utils, true);
  EXPECT_EQ(level5.dataFlash, false);
  const ConnectionMenus factory = ConnectionOKMenus(kFactoryLevel);
  EXPECT_EQ(factory.utils, true);
  EXPECT_EQ(factory.dataFlash, true);
}

// Settings double: a missing key reads as an empty string, and each write stores its value and
// records its key in write order, so a test sees which keys were written and in what sequence.
struct FakeStore {
  std::map<std::string, std::string> values;
  std::vector<std::string> written;
  void apply(int year, int month) {
    ApplyStartupDefaults([this](const std::string& k) { return values.count(k) ? values[k] : std::string(); },
                         [this](const std::string& k, const std::string& v) {
                           values[k] = v;
                           written.push_back(k);
                         },
                         year, month, "/home/tech");
  }
};

TEST(StartupDefaults, FillAnEmptyStoreWithTheTwentyFourKeysInOrder) {
  FakeStore s;
  // On an empty store all 24 keys are written once. LogFolder gets the home folder passed by apply
  // plus "/", Anno and Mese get the given 2011 and 7, and no AllS1 or AllSP is made.
  s.apply(2011, 7);
  const std::vector<std::string> order = {
      "NomS1", "NomS2", "NomS3", "NomS4", "NomS5", "MinS1", "MaxS1", "MinSP", "MaxSP", "MinS3", "MaxS3",
      "MinS4", "MaxS4", "MinS5", "MaxS5", "AllS2", "AllS3", "AllS4", "AllS5", "Anno", "Mese",
      "LogFolder", "LogFolderInput", "FolderGraph"};
  EXPECT_EQ(s.written, order);
  EXPECT_EQ(s.values["NomS2"], "SP");
  EXPECT_EQ(s.values["MinSP"], "-200");
  EXPECT_EQ(s.values["MaxS5"], "200");
  EXPECT_EQ(s.values["AllS2"], "0");
  EXPECT_EQ(s.values["Anno"], "2011");
  EXPECT_EQ(s.values["Mese"], "7");
  EXPECT_EQ(s.values["LogFolder"], "/home/tech/");
  EXPECT_EQ(s.values.count("AllS1"), 0u);
  EXPECT_EQ(s.values.count("AllSP"), 0u);
  EXPECT_EQ(s.values.count("SupUseLev"), 0u);
}

TEST(StartupDefaults, KeepAnyTextAndRewriteOnlyEmptyValues) {
  FakeStore s;
  // An empty text counts as unset, so NomS3 is rewritten to "S3" while "abc", "12" and "/data/"
  // stay. That leaves 21 writes: the 24 keys less the three that already held text.
  s.values = {{"MinS1", "abc"}, {"NomS3", ""}, {"Mese", "12"}, {"LogFolder", "/data/"}};
  s.apply(2026, 1);
  EXPECT_EQ(s.values["MinS1"], "abc");
  EXPECT_EQ(s.values["NomS3"], "S3");
  EXPECT_EQ(s.values["Mese"], "12");
  EXPECT_EQ(s.values["LogFolder"], "/data/");
  EXPECT_EQ(s.written.size(), 21u);
}

TEST(Passwords, FactoryHashesAcceptExactlyTheFactoryTexts) {
  struct Row {
    PasswordKind kind;
    const char* key;
    const char* right;
    const char* otherCase;
  };
  // Each row gives the setting key, the factory text, and the same text with its case changed.
  const Row rows[] = {{PasswordKind::Autor2, "PwdAutor2", "pliant", "Pliant"},
                      {PasswordKind::Autor3, "PwdAutor3", "bemuto", "BEMUTO"},
                      {PasswordKind::SupUse, "PwdSupUse", "maldivore", "maldivorE"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_STREQ(PasswordSettingKey(r.kind), r.key);
    const std::string stored = DefaultPasswordHash(r.kind);
    EXPECT_EQ(stored.find(r.right), std::string::npos);  // no clear text in the stored form
    EXPECT_TRUE(PasswordMatches(stored, r.right));
    EXPECT_FALSE(PasswordMatches(stored, r.otherCase));
    EXPECT_FALSE(PasswordMatches(stored, ""));
    // A trailing space is rejected, so the comparison does not trim.
    EXPECT_FALSE(PasswordMatches(stored, std::string(r.right) + " "));
  }
  // One kind's factory text does not match another kind's hash.
  EXPECT_FALSE(PasswordMatches(DefaultPasswordHash(PasswordKind::Autor2), "bemuto"));
}

// The salt of a stored value: the hex text between "sha256:" and the digest.
std::string saltOf(const std::string& stored) {
  // For a value shaped "sha256:<salt>:<digest>", takes the text from after the first colon up to
  // the second. Without a second colon, substr takes the rest of the string.
  const auto from = stored.find(':') + 1;
  return stored.substr(from, stored.find(':', from) - from);
}

// The factory defaults are fixed hashes, each with a salt of its own; a value
// written for a password gets a salt drawn at random.
TEST(Passwords, FactoryValuesAreFixedHashesAndWrittenValuesGetARandomSalt) {
  std::vector<std::string> salts;
  for (const auto kind : {PasswordKind::Autor2, PasswordKind::Autor3, PasswordKind::SupUse}) {
    const std::string stored = DefaultPasswordHash(kind);
    EXPECT_EQ(stored, DefaultPasswordHash(kind));  // the same on every call and every installation
    EXPECT_EQ(saltOf(stored).size(), 16u);
    salts.push_back(saltOf(stored));
  }
  // Two fresh hashes of the same text add two more salts, and all five must differ pairwise.
  for (int round = 0; round < 2; ++round) salts.push_back(saltOf(HashPassword("pliant")));
  for (std::size_t i = 0; i < salts.size(); ++i) {
    for (std::size_t j = i + 1; j < salts.size(); ++j) EXPECT_NE(salts[i], salts[j]) << i << " " << j;
  }
  // A value written by an earlier start keeps working.
  EXPECT_TRUE(PasswordMatches(
      "sha256:5a1f0c7e93b24d68:668c9278d3d5d10ac62a28b8bceead1aa616b1ee3e70dd3b07c3cdb6a27cd3ed", "pliant"));
}

TEST(Passwords, EmptyOrDamagedStoredValuesLetNobodyIn) {
  const std::string good = HashPassword("pliant");
  // Damaged forms: empty, plain text, prefix alone, empty salt and digest, a non-hex salt, a
  // digest one character short, and "md5" in place of "sha256". substr(6) keeps the colon, so the
  // last one reads "md5:salt:digest".
  const std::string bad[] = {"", "pliant", "sha256:", "sha256::", "sha256:zz:" + std::string(64, '0'),
                             good.substr(0, good.size() - 1), "md5" + good.substr(6)};
  for (const std::string& stored : bad) {
    EXPECT_FALSE(PasswordMatches(stored, "pliant")) << stored;
    EXPECT_FALSE(PasswordMatches(stored, "")) << stored;
  }
  EXPECT_TRUE(PasswordMatches(good, "pliant"));
}

TEST(Passwords, EachNewHashHasItsOwnSalt) {
  const std::string a = HashPassword("bemuto");
  const std::string b = HashPassword("bemuto");
  EXPECT_NE(a, b);
  EXPECT_TRUE(PasswordMatches(a, "bemuto"));
  EXPECT_TRUE(PasswordMatches(b, "bemuto"));
  // With the salt given explicitly the hash is the same every time; only the one-argument form
  // draws a fresh salt.
  EXPECT_EQ(HashPassword("x", "salt"), HashPassword("x", "salt"));
}

}  // namespace
}  // namespace tarn
