/*
 * Parses message tables, where each line gives a two-character index and a text starting at the
 * fourth character, into a fixed-size list of texts, and checks lookups by index. Each format case
 * is read from an in-memory stream through Read, which also requires the reader to report success.
 * The loader is then run on the program folder, where the shipped fault, phase and event tables
 * must all read back without problems. A last test runs it on a folder where two tables are
 * missing or are directories, and expects one French problem line for each missing table, with
 * those tables left at full size but empty.
 */
#include "records/MessageTables.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/ProgramFolder.h"
#include "support/TempDir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

MessageTable Read(const std::string& bytes, std::size_t size) {
  std::istringstream in(bytes);
  // failed starts as true, so the check after the call shows that ReadMessageTable cleared it and
  // did not just leave it alone.
  bool failed = true;
  MessageTable t = ReadMessageTable(in, size, failed);
  EXPECT_FALSE(failed);
  return t;
}

// The size argument fixes how many texts a table gets, whatever the file holds. Indices outside 0
// to size − 1 are dropped, a later line with the same index wins, and an unquoted comma splits one
// line into two items.
TEST(MessageTables, ItemFormat) {
  struct Case {
    const char* name;
    std::string file;
    std::size_t size;
    std::vector<std::string> texts;
  } const cases[] = {
      {"two-digit index, text from character 4", "00 Zero\r\n02 Deux\r\n", 3, {"Zero", "", "Deux"}},
      {"quoted comma", "\"01 a, b\"\r\n", 2, {"", "a, b"}},
      {"unquoted comma: two items", "01 a, 00 b\r\n", 2, {"b", "a"}},
      {"leading blanks", "   01 a\r\n", 2, {"", "a"}},
      {"blank line: an empty item at index 0", "00 x\r\n\r\n01 y\r\n", 3, {"", "y", ""}},
      {"one-digit index: the third character is the separator", "5 Texte\r\n", 6, {"", "", "", "", "", "exte"}},
      {"repeated index: the later one", "01 a\r\n01 b\r\n", 2, {"", "b"}},
      {"indices outside the table skipped", "09 x\r\n-1 y\r\nab z\r\n", 3, {"z", "", ""}},
      {"more items than the table: the rest unread", "00 a\r\n01 b\r\n00 c\r\n", 2, {"a", "b"}},
      {"LF only", "00 a\n01 b\n", 2, {"a", "b"}},
      {"Windows-1252 accents", "00 D\xE9" "faut \xB0" "C\r\n", 1, {"D\u00E9faut \u00B0C"}},
      {"short items", "01\r\n02 \r\n", 3, {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.file, c.size).texts, c.texts) << c.name;
}

TEST(MessageTables, LookupsOutsideATableAreEmpty) {
  const MessageTable t = Read("00 a\r\n", 1);
  EXPECT_EQ(t.text(0), "a");
  EXPECT_EQ(t.text(1), "");
  EXPECT_EQ(t.text(-1), "");
  // An index far beyond both the table and the int range still gives an empty text, not an
  // out-of-range read.
  EXPECT_EQ(t.text(1LL << 40), "");
}

// The shipped tables have 25 fault texts (0 to 24) and 17 phase and event texts (0 to 16). The
// texts keep their accents after the Windows-1252 bytes are converted.
TEST(MessageTables, ShippedTablesReadBack) {
  std::vector<std::string> problems;
  const MessageTables t = LoadMessageTables(ProgramFolder(), problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(t.faults.texts.size(), 25u);
  EXPECT_EQ(t.faults.texts[0], "-");
  for (int i = 1; i <= 24; ++i) EXPECT_EQ(t.faults.text(i), "D\u00E9faut " + std::to_string(i));
  ASSERT_EQ(t.phases.texts.size(), 17u);
  ASSERT_EQ(t.events.texts.size(), 17u);
  for (int i = 0; i <= 16; ++i) {
    EXPECT_EQ(t.phases.text(i), "Phase " + std::to_string(i));
    EXPECT_EQ(t.events.text(i), "Ev\u00E8nement " + std::to_string(i));
  }
}

TEST(MessageTables, MissingTablesAreReportedOnceEachAndStayEmpty) {
  const fs::path dir = ::tarn::testing::ProgramTempDir() / "imt-missing";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Only the phase table exists as a regular file, so it is the only one that gets read.
  std::ofstream(dir / kPhaseTableFile, std::ios::binary) << "03 Chauffe\r\n";
  // A folder with the event table's name must count as missing, just like an absent file.
  fs::create_directories(dir / kEventTableFile);  // a folder, not a file
  std::vector<std::string> problems;
  const MessageTables t = LoadMessageTables(dir, problems);
  EXPECT_EQ(problems, (std::vector<std::string>{"Fichier mesgx.imt introuvable", "Fichier msgeven.imt introuvable"}));
  // The missing tables still get their full sizes of 25 and 17, so any index in range gives an
  // empty text.
  EXPECT_EQ(t.faults.texts, std::vector<std::string>(25));
  EXPECT_EQ(t.phases.text(3), "Chauffe");
  EXPECT_EQ(t.events.texts, std::vector<std::string>(17));
}

}  // namespace
}  // namespace tarn
