/*
 * Tests how ShowConfiguration turns a tab-separated description file and a 201-byte configuration
 * into report text, and how SplitParamLine splits one line of that file. Each test writes its
 * description into a temporary parlist folder with Write, calls ShowConfiguration with a board
 * number, the path, the bytes and a decimal separator, and checks the error string and the text.
 * Expected text is built from the header, Section and Parameter pieces. Values reduces the text to
 * "name=value" pairs so that byte-mapping cases can ignore column layout. Other tests cover
 * missing, short and unreadable files and the shipped description.
 */
#include "records/ConfigDisplay.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include <fstream>

#include "platform/ProgramFolder.h"
#include "support/TempDir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Each shown row starts after this line of 45 dashes; Values uses it to find rows.
const std::string kDashes = std::string(45, '-') + "\r\n";
// The board number is printed with four digits: 12 gives n.0012, and 7 later gives n.0007.
const std::string kHeader = "\r\n      VELMOR -  Tarn Control2 n.0012\r\n\r\n";

std::string Parameter(const std::string& row) { return kDashes + row + "\r\n"; }
std::string Section(const std::string& row) { return kDashes + "\r\n" + row + "\r\n\r\n"; }

// Writes in binary so the CR LF pairs reach the reader unchanged; trunc lets tests reuse a name.
fs::path Write(const std::string& name, const std::string& bytes) {
  const fs::path dir = ::tarn::testing::ProgramTempDir() / "parlist";
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
  return dir / name;
}

// Bytes past `head` stay zero.
std::array<std::uint8_t, 201> Bytes(std::initializer_list<std::uint8_t> head) {
  std::array<std::uint8_t, 201> b{};
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

TEST(ConfigDisplay, SplitParamLine) {
  using F = std::array<std::string, 11>;
  // Every result has exactly 11 fields: missing fields 1 to 9 become a single blank, the last
  // becomes empty, and fields given empty stay empty.
  EXPECT_EQ(SplitParamLine("Nom\tINT"), (F{"Nom", "INT", " ", " ", " ", " ", " ", " ", " ", " ", ""}));
  EXPECT_EQ(SplitParamLine("a\t\tc\t"), (F{"a", "", "c", "", " ", " ", " ", " ", " ", " ", ""}));
  EXPECT_EQ(SplitParamLine(""), (F{"", " ", " ", " ", " ", " ", " ", " ", " ", " ", ""}));
  // Fields past the eleventh are dropped.
  EXPECT_EQ(SplitParamLine("0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12"),
            (F{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

// Every rule of the description file in one file.
TEST(ConfigDisplay, Golden) {
  // The first line is a header and is never shown; lines starting with "*" become sections.
  const std::string file =
      "Nom\tType\tEchelle\tFaux\tVrai\tUnite\r\n"
      "*\tReglages\r\n"
      "*\tTitre\t\t\t\tU5 un texte trop long\r\n"
      "Consigne\tINT\t10\t\t\t\xB0" "C\r\n"       // bytes 0-1, tenths
      "Brut\tINT\t\t\t\tL\r\n"                    // bytes 2-3
      "Octet\tCHAR\r\n"                           // byte 4
      "B0\tBOOL\tx\tNon\tOui\r\n"                 // byte 5 bit 0
      "NU\tBOOL\r\n"                              // bit 1, not shown
      "B2\tBOOL\t\tNon\tOui\tu\r\n"               // bit 2
      "Apres\tCHAR\r\n"                           // byte 5 again, bit position back to 0
      "NU\tINT\r\n"                               // bytes 6-7, not shown
      "Inconnu\tFLOAT\t\t\t\tz\r\n"               // nothing consumed
      "Nom tres long de plus de vingt\tCHAR\r\n"  // byte 8, field 5 a blank
      "Nom tres long de plus de vingt\tCHAR\t\t\t\t\r\n"  // byte 9, field 5 given empty
      "Extra\tCHAR\t\t\t\tu\t6\t7\t8\t9\t10\t11\t12\r\n"  // byte 10, fields past 11 ignored
      "Dernier\tCHAR\r\n";                        // the last line ends the list
  // Consigne reads 0x8F | 0x02<<8 = 655, scaled by 10 to 65.5. Brut reads 0xFF05 = 65285 unsigned.
  // Byte 5 is 0x34, so bit 0 is 0 (Non) and bit 2 is 1 (Oui).
  const auto bytes = Bytes({0x8F, 0x02, 0x05, 0xFF, 7, 0x34, 0xAA, 0xBB, 200, 201, 202});
  // 12 is the board number and '.' is the decimal separator.
  const ConfigResult r = ShowConfiguration(12, Write("golden.txt", file), bytes, '.');
  EXPECT_EQ(r.error, "");
  const std::string want = kHeader +
      Section("Reglages                                ") +
      Section("Titre                        U5 un texte") +
      Parameter("    Consigne            65.5   \u00B0C       ") +
      Parameter("    Brut                 65285 L        ") +
      Parameter("    Octet                7              ") +
      Parameter("    B0                   Non            ") +
      Parameter("    B2                   Oui   u        ") +
      Parameter("    Apres                52             ") +
      Parameter("    Inconnu                    z        ") +
      Parameter("    Nom tres long de plu 200 vi gt      ") +
      Parameter("    Nom tres long de plu 201 vingt      ") +
      Parameter("    Extra                202   u        ");
  EXPECT_EQ(r.text, want);

  // The scale uses the separator it is given.
  const ConfigResult comma = ShowConfiguration(12, Write("golden.txt", file), bytes, ',');
  EXPECT_NE(comma.text.find("Consigne            65,5"), std::string::npos);
}

// The value column of each shown parameter row.
std::vector<std::string> Values(const std::string& text) {
  std::vector<std::string> v;
  std::size_t at = 0;
  while ((at = text.find(kDashes, at)) != std::string::npos) {
    at += kDashes.size();
    // The name is columns 4 to 6 and the value is columns 24 to 30 of a 40-character row. The name
    // keeps its padding, which gives "B0 ".
    const std::string row = text.substr(at, 40);
    std::string value = row.substr(24, 7);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    v.push_back(row.substr(4, 3) + "=" + value);
  }
  return v;
}

TEST(ConfigDisplay, ByteMapping) {
  std::array<std::uint8_t, 201> bytes{};
  // Byte i holds i, so a shown value names the byte it came from.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // 0xFF makes every BOOL that is mapped to byte 0 show 1.
  bytes[0] = 0xFF;  // bits for the BOOL entries
  const std::string head = "Nom\tType\r\n";
  const std::string tail = "FIN\r\n";
  auto bools = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "B" + std::to_string(i) + " \tBOOL\t\t0\t1\r\n";
    return s;
  };
  // In a case, the eight BOOLs fill byte 0, so the INT reads bytes 1 and 2: 1 | 2<<8 = 513. After
  // only three BOOLs the INT starts at byte 0: 0xFF | 1<<8 = 511.
  struct Case {
    const char* name;
    std::string entries;
    std::vector<std::string> values;
  } const cases[] = {
      {"eight BOOL then INT: bytes 1 and 2", bools(8) + "INT\tINT\r\n",
       {"B0 =1", "B1 =1", "B2 =1", "B3 =1", "B4 =1", "B5 =1", "B6 =1", "B7 =1", "INT=513"}},
      {"three BOOL then INT: bytes 0 and 1", bools(3) + "INT\tINT\r\n", {"B0 =1", "B1 =1", "B2 =1", "INT=511"}},
      {"NU INT moves the next entry two bytes on", "NU\tINT\r\nCHR\tCHAR\r\n", {"CHR=2"}},
      {"CHAR then INT", "CHR\tCHAR\r\nINT\tINT\r\n", {"CHR=255", "INT=513"}},
      {"entries past byte 99 show their name only",
       [] {
         // With bytes 0 to 97 taken, I98 reads 98 | 99<<8 = 25442. Every entry after it lies past
         // byte 99 and shows an empty value.
         std::string s;
         for (int i = 0; i < 49; ++i) s += "NU\tINT\r\n";  // bytes 0..97
         return s;
       }() +
           "I98\tINT\r\nC99\tCHAR\r\nOUT\tCHAR\r\nBOO\tBOOL\t\tnon\toui\r\nINT\tINT\r\n",
       {"I98=25442", "C99=", "OUT=", "BOO=", "INT="}},
  };
  for (const auto& c : cases) {
    const ConfigResult r = ShowConfiguration(0, Write("map.txt", head + c.entries + tail), bytes, '.');
    EXPECT_EQ(r.error, "") << c.name;
    EXPECT_EQ(Values(r.text), c.values) << c.name;
  }
}

TEST(ConfigDisplay, ShortAndMissingFiles) {
  // A file needs a line beyond its header. With two lines the second is shown; with more, the last
  // line is not.
  const auto bytes = Bytes({5});
  const std::string header = "\r\n      VELMOR -  Tarn Control2 n.0007\r\n\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    std::string error;
    std::size_t rows;
  } const cases[] = {
      {"missing", std::nullopt, "Fichier Parlist.txt introuvable", 0},
      {"empty", "", "Fichier Parlist.txt incomplet", 0},
      {"header only", "Nom\tType\r\n", "Fichier Parlist.txt incomplet", 0},
      {"two lines: line 2 shown", "Nom\tType\r\nA\tCHAR\r\n", "", 1},
      {"three lines: the last one not shown", "Nom\tType\r\nA\tCHAR\r\nB\tCHAR", "", 1},
      {"LF only", "Nom\tType\nA\tCHAR\nB\tCHAR\nFIN\n", "", 2},
  };
  for (const auto& c : cases) {
    const fs::path path = ::tarn::testing::ProgramTempDir() / "parlist" / "short.txt";
    // Removes the file first, because the path is shared across cases and the "missing" case needs
    // it absent.
    fs::remove(path);
    if (c.file) Write("short.txt", *c.file);
    const ConfigResult r = ShowConfiguration(7, path, bytes, '.');
    EXPECT_EQ(r.error, c.error) << c.name;
    // The header is written even when the file is missing or incomplete.
    EXPECT_EQ(r.text.substr(0, header.size()), header) << c.name;
    EXPECT_EQ(Values(r.text).size(), c.rows) << c.name;
  }
  // unreadable: a folder in its place
  const fs::path folder = ::tarn::testing::ProgramTempDir() / "parlist" / "folder.txt";
  fs::create_directories(folder);
  // A directory at the path gives the "not an ordinary file" message, and the text holds the
  // header alone.
  const ConfigResult r = ShowConfiguration(7, folder, bytes, '.');
  EXPECT_EQ(r.error, "Impossible de lire le fichier " + folder.string() + " : ce n'est pas un fichier ordinaire");
  EXPECT_EQ(r.text, header);
}

TEST(ConfigDisplay, ShippedDescriptionShowsTheHundredBytes) {
  std::array<std::uint8_t, 201> bytes{};
  // Byte i holds 2i, so "Octet 99" must show 198.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 2);
  const ConfigResult r = ShowConfiguration(1234, ProgramFolder() / kParlistFile, bytes, '.');
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.text.substr(0, 40), "\r\n      VELMOR -  Tarn Control2 n.1234\r\n");
  EXPECT_NE(r.text.find("\r\nConfiguration (octets bruts)"), std::string::npos);
  EXPECT_NE(r.text.find("    Octet 00             0"), std::string::npos);
  EXPECT_NE(r.text.find("    Octet 99             198"), std::string::npos);
  // The shipped file's last line, FIN, is not shown.
  EXPECT_EQ(r.text.find("FIN"), std::string::npos);
}

}  // namespace
}  // namespace tarn
