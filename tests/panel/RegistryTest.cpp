/*
 * Tests the registry's text helpers (controller number, lenient number reading and rounding, port
 * list, phone check) and then the Registry steps over a real controller database in a temporary
 * folder. Registry reports every problem through one notice callback, which the fixture collects
 * and drains between steps. Most cases are tables run in order, so a later case can depend on what
 * an earlier one stored.
 */
#include "panel/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "support/TempDir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The table shows the rule for a typed number: at most five characters (counted as characters, not
// bytes), a leading integer read past spaces, a plus sign or trailing junk, and a value from 1000
// to 32767. "001234" fails on length though its value is in range.
TEST(ControllerNumber, ValidityTable) {
  struct Case {
    const char* typed;
    std::optional<std::int32_t> number;
  };
  const Case cases[] = {
      {"999", std::nullopt},      {"0999", std::nullopt},  // addresses below 1000
      {"1000", 1000},             {"32767", 32767},
      {"32768", std::nullopt},    {"99999", std::nullopt},
      {"01234", 1234},            // five characters, stored as the number read
      {"1234a", 1234},            {" 1234", 1234},
      {"1234 ", 1234},            {"+1234", 1234},
      {"1234.", 1234},            {"123456", std::nullopt},  // six characters
      {"001234", std::nullopt},   {"", std::nullopt},
      {"abcd", std::nullopt},     {"-1234", std::nullopt},
      {"1234\xC3\xA9", 1234},     // five characters, six bytes
      {"12\xC3\xA9", std::nullopt},
      {"1'--", std::nullopt},     {"1234'", 1234},
  };
  // The typed text is quoted in the failure message, so cases that differ only by a leading or
  // trailing space can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseControllerNumber(c.typed), c.number) << '"' << c.typed << '"';
  }
}

// LeadingNumber reads the number at the front after skipping spaces and gives 0 when none is
// there. RoundHalfEven sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
// -2.
TEST(LenientNumbers, LeadingNumberAndRounding) {
  EXPECT_EQ(LeadingNumber("  42abc"), 42);
  EXPECT_EQ(LeadingNumber("-7"), -7);
  EXPECT_EQ(LeadingNumber("x12"), 0);
  EXPECT_EQ(LeadingNumber("2.5"), 2.5);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  // inRange is written on every call. "40000" clamps to 32767 and clears it, and "12345" sets it
  // back to true, so the flag is not only touched on overflow.
  bool inRange = true;
  EXPECT_EQ(LeadingInt16("40000", inRange), 32767);
  EXPECT_FALSE(inRange);
  EXPECT_EQ(LeadingInt16("12345", inRange), 12345);
  EXPECT_TRUE(inRange);
}

// The probe is asked about every port from 0 to 32, as the first and last members of the set show.
// Only ports that are not Absent enter the list; Busy and Denied ones get their suffix after two
// spaces.
TEST(PortList, ListsPresentPortsUpTo32WithBusyOnesMarked) {
  std::set<int> probed;
  const auto list = BuildPortList([&](int n) {
    probed.insert(n);
    switch (n) {
      case 1: return PortState::Free;
      case 3: return PortState::Busy;
      case 5: return PortState::Denied;
      case 32: return PortState::Free;
      default: return PortState::Absent;
    }
  });
  EXPECT_EQ(list, (std::vector<std::string>{"COM 1", "COM 3  non disponible", "COM 5  accès refusé", "COM 32"}));
  // The suffix is ignored when the number is read back, so the third entry gives 5.
  EXPECT_EQ(PortNumberOfEntry(list[2]), 5);
  EXPECT_EQ(*probed.begin(), 0);
  EXPECT_EQ(*probed.rbegin(), 32);
}

// An entry with no digits, such as "" or "COM", yields 0 rather than no value, while 300, too big
// for a byte, yields none.
TEST(PortList, PortNumberOfAnEntry) {
  struct Case {
    const char* entry;
    std::optional<std::uint8_t> port;
  };
  const Case cases[] = {
      {"COM 3", 3},  {"COM 3  non disponible", 3}, {"COM 17", 17},
      {"COM1", 1},   {"", 0},                      {"COM", 0},
      {"COM 300", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PortNumberOfEntry(c.entry), c.port) << c.entry;
}

// Digits may be mixed with spaces, + ( ) - . and comma, and with W, T, P, * and #. Text without a
// digit, or with a carriage return, a semicolon or another letter, is refused.
TEST(Telephone, OnlyDigitsAndDialCharactersAreDialled) {
  struct Case {
    const char* phone;
    bool ok;
  };
  const Case cases[] = {
      {"0561234567", true},       {" 05 61 23 45 67 ", true}, {"+33 (0)5-61.23,45", true},
      {"0W0561234567", true},     {"T*31#0561", true},        {"", false},
      {"  ", false},              {"P,,", false},             {"0561\r", false},
      {"0561;ATH", false},        {"0561\rATZ", false},       {"05612A", false},
      {"0561\xC3\xA9", false},
      // what one dial line of a modem takes ("AT" + "DT" + 38), and past it
      {"00331234567890123456789012345678901234", true},
      {"003312345678901234567890123456789012345", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDialableNumber(c.phone), c.ok) << '"' << c.phone << '"';
  // A 5000-digit string is refused too, so the length bound holds far past the 39-character edge.
  EXPECT_FALSE(IsDialableNumber(std::string(5000, '7')));
}

// The registry steps over a database in a folder of its own.
class RegistryTest : public ::testing::Test {
 protected:
  // Each test opens a fresh database file in its own folder, so rows from one test never reach
  // another.
  void SetUp() override {
    folder_ = temp_.path();
    ASSERT_TRUE(db_.open(ControllerDatabase::fileIn(folder_))) << db_.error().text();
  }

  // exchange hands back the gathered messages and empties the list, so each check sees only what
  // the last steps produced.
  std::vector<std::string> takeMessages() { return std::exchange(messages_, {}); }

  // Builds a form as the dialog would fill it. The stored rows show newer as VERSIONE 2 and its
  // absence as 1.
  static RegistryForm form(std::string number, ConnectionKind kind, std::string port,
                           std::string phone = "", bool newer = false) {
    RegistryForm f;
    f.NumberText = std::move(number);
    f.Kind = kind;
    f.PortText = std::move(port);
    f.Phone = std::move(phone);
    f.NewerFirmware = newer;
    return f;
  }
  // A failing find fails the test; an empty result only means no row has that number.
  std::optional<ControllerRow> row(std::int32_t n) {
    std::optional<ControllerRow> r;
    EXPECT_TRUE(db_.find(n, r));
    return r;
  }

  testing::TempDir temp_{"tarn-registry"};
  fs::path folder_;
  ControllerDatabase db_;
  std::vector<std::string> messages_;
  // Database errors, whose text starts with "Error Number:", must come with the Information icon,
  // and every other message with Critical.
  Registry registry_{db_, [this](NoticeIcon icon, const std::string& text) {
                       EXPECT_EQ(icon, text.rfind("Error Number:", 0) == 0 ? NoticeIcon::Information
                                                                            : NoticeIcon::Critical);
                       messages_.push_back(text);
                     }};
};

// The cases share one database. The fifth, "1234", is a duplicate of the fourth, "01234", which
// was stored as 1234. The last shows a port entry stored with its busy suffix as typed.
TEST_F(RegistryTest, CreateRefusesBadInputAndDuplicatesAndKeepsTheTypedText) {
  struct Case {
    RegistryForm f;
    std::vector<std::string> messages;
  };
  Case cases[] = {
      {form("999", ConnectionKind::Usb, "COM 1"), {kMsgNumberInvalid}},
      {form("32768", ConnectionKind::Usb, "COM 1"), {kMsgNumberInvalid}},
      {form("1234", ConnectionKind::None, "COM 1"), {kMsgChooseConnection}},
      {form("01234", ConnectionKind::Modem, "COM 2", "  0561 ", true), {}},
      {form("1234", ConnectionKind::Usb, "COM 1"), {kMsgNumberExists}},
      {form("32767", ConnectionKind::Rs232, "COM 4  non disponible"), {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.f.NumberText);
    const std::string typed = c.f.NumberText;
    registry_.Create(c.f, "");
    EXPECT_EQ(takeMessages(), c.messages);
    EXPECT_EQ(c.f.NumberText, typed);  // put back after the list was reloaded
  }
  RegistryForm f;
  registry_.LoadControllerList(f, "");
  EXPECT_EQ(f.Numbers, (std::vector<std::string>{"1234", "32767"}));
  const auto modem = row(1234);
  ASSERT_TRUE(modem);
  EXPECT_EQ(modem->TELEFONO, "0561");  // trimmed
  EXPECT_EQ(modem->COM, "COM 2");
  EXPECT_EQ(modem->MODEM, true);
  EXPECT_EQ(modem->VERSIONE, 2);
  const auto rs232 = row(32767);
  ASSERT_TRUE(rs232);
  EXPECT_EQ(rs232->MODEM, false);  // RS-232 on the modem slot is a direct line
  EXPECT_EQ(rs232->VERSIONE, 1);
  EXPECT_EQ(rs232->COM, "COM 4  non disponible");
}

// Apply refuses a number with no row and writes nothing. After Create, the same number is updated
// with the new port and kind.
TEST_F(RegistryTest, ApplyUpdatesOnlyExistingRows) {
  RegistryForm f = form("4000", ConnectionKind::Usb, "COM 1");
  EXPECT_FALSE(registry_.Apply(f));
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{kMsgNumberMissing}));
  EXPECT_FALSE(row(4000));

  registry_.Create(f, "");
  f = form("4000", ConnectionKind::Modem, "COM 5", "0612", true);
  EXPECT_TRUE(registry_.Apply(f));
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(row(4000)->COM, "COM 5");
  EXPECT_EQ(row(4000)->MODEM, true);
}

// The last number is compared as text with the listed entries. Only "1234", as the list shows it,
// selects the row and fills kind, phone, port and firmware; any other text leaves the form empty.
TEST_F(RegistryTest, LastNumberUsedIsSelectedOnlyWhenItMatchesAnEntryExactly) {
  RegistryForm f = form("01234", ConnectionKind::Modem, "COM 2", "0561", true);
  registry_.Create(f, "");
  struct Case {
    const char* last;
    bool selected;
  };
  const Case cases[] = {{"1234", true}, {"01234", false}, {" 1234", false}, {"", false}, {"9999", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    RegistryForm shown;
    registry_.LoadControllerList(shown, c.last);
    EXPECT_TRUE(takeMessages().empty());
    if (c.selected) {
      EXPECT_EQ(shown.NumberText, "1234");
      EXPECT_EQ(shown.Kind, ConnectionKind::Modem);
      EXPECT_EQ(shown.Phone, "0561");
      EXPECT_EQ(shown.PortText, "COM 2");
      EXPECT_TRUE(shown.NewerFirmware);
    } else {
      EXPECT_EQ(shown.NumberText, "");
      EXPECT_EQ(shown.Kind, ConnectionKind::None);
      EXPECT_EQ(shown.PortText, "");
    }
  }
}

// Loading 2002, whose phone is empty, leaves the phone loaded from 2001 in the form. The following
// Apply then writes "0561" into row 2002.
TEST_F(RegistryTest, LoadingADirectRowKeepsThePhoneWhichTheNextSaveStores) {
  RegistryForm a = form("2001", ConnectionKind::Modem, "COM 2", "0561", false);
  RegistryForm b = form("2002", ConnectionKind::Rs232, "COM 3", "", true);
  registry_.Create(a, "");
  registry_.Create(b, "");
  RegistryForm f;
  registry_.LoadControllerRecord(f, 2001);
  registry_.LoadControllerRecord(f, 2002);
  EXPECT_EQ(f.Kind, ConnectionKind::Usb);  // RS-232 reads back as USB
  EXPECT_EQ(f.Phone, "0561");
  EXPECT_EQ(f.PortText, "COM 3");
  EXPECT_TRUE(f.NewerFirmware);
  f.NumberText = "2002";
  EXPECT_TRUE(registry_.Apply(f));
  EXPECT_EQ(row(2002)->TELEFONO, "0561");
}

// Numbers outside 1000 to 32767 are refused before any lookup, and an absent one gives the missing
// message. A row holding only number, phone and CAS loads as USB with an empty port, with the
// form's phone untouched and the firmware box clear.
TEST_F(RegistryTest, RowLoadChecksTheNumberAndToleratesAChooserRow) {
  ControllerRow chooser;
  chooser.NTARN = 3000;
  chooser.TELEFONO = " 0";
  chooser.CAS = 2;
  ASSERT_TRUE(db_.add(chooser));
  RegistryForm f;
  f.Phone = "kept";
  registry_.LoadControllerRecord(f, 999);
  registry_.LoadControllerRecord(f, 32768);
  registry_.LoadControllerRecord(f, 3001);
  EXPECT_EQ(takeMessages(),
            (std::vector<std::string>{kMsgNumberInvalid, kMsgNumberInvalid, kMsgNumberMissing}));
  EXPECT_EQ(f.Kind, ConnectionKind::None);
  registry_.LoadControllerRecord(f, 3000);
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(f.Kind, ConnectionKind::Usb);
  EXPECT_EQ(f.PortText, "");
  EXPECT_EQ(f.Phone, "kept");
  EXPECT_FALSE(f.NewerFirmware);
}

// Delete removes the typed number and reloads the list, selecting the last-used number passed in.
// Afterwards, a number already gone, non-numeric text and text shaped like SQL each give only the
// missing message and leave 5002 in place.
TEST_F(RegistryTest, DeleteRemovesTheRowAndReloadsTheList) {
  RegistryForm a = form("5001", ConnectionKind::Usb, "COM 1");
  RegistryForm b = form("5002", ConnectionKind::Usb, "COM 1");
  registry_.Create(a, "");
  registry_.Create(b, "");
  RegistryForm f;
  f.NumberText = "5001";
  registry_.Delete(f, "5002");
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_FALSE(row(5001));
  EXPECT_EQ(f.Numbers, (std::vector<std::string>{"5002"}));
  EXPECT_EQ(f.NumberText, "5002");  // the last number used is still there

  for (const char* typed : {"5001", "not a number", "'; DELETE FROM TARN; --"}) {
    f.NumberText = typed;
    registry_.Delete(f, "");
    EXPECT_EQ(takeMessages(), (std::vector<std::string>{kMsgNumberMissing})) << typed;
  }
  EXPECT_TRUE(row(5002));
}

// With the database closed, both a save and a list load report error 21 and the list stays empty.
// Reopening the file shows the earlier row and no trace of the failed save.
TEST_F(RegistryTest, DatabaseFailuresAreShownAndChangeNothing) {
  RegistryForm a = form("6001", ConnectionKind::Usb, "COM 1");
  registry_.Create(a, "");
  db_.close();  // what a database that failed to open leaves behind
  RegistryForm f = form("6002", ConnectionKind::Usb, "COM 1");
  EXPECT_FALSE(registry_.SaveControllerRecord(f, true));
  registry_.LoadControllerList(f, "6001");
  EXPECT_TRUE(f.Numbers.empty());
  const auto messages = takeMessages();
  ASSERT_EQ(messages.size(), 2u);
  for (const auto& m : messages) EXPECT_EQ(m.rfind("Error Number: 21; Description: ", 0), 0u) << m;

  ASSERT_TRUE(db_.open(ControllerDatabase::fileIn(folder_)));
  EXPECT_TRUE(row(6001));
  EXPECT_FALSE(row(6002));
}

}  // namespace
}  // namespace tarn
