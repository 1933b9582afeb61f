/*
 * Checks ReadDayFile on text streams and on real paths. It covers how many rows are kept, when a
 * file counts as incomplete, which generation is chosen, and which error number comes back. It
 * also covers how out-of-range values become 0, how halves round, and how DayFile::Hour and
 * DayFile::Day turn a sample index into a time.
 */
#include "curves/DayFile.h"

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>

#include "support/TempDir.h"

namespace tarn {
namespace {

// Builds one header line and then `count` copies of one sample line, each ending with `end`; a
// count of 0 gives the header alone.
std::string Lines(const std::string& header, int count, const std::string& sample, const char* end = "\r\n") {
  std::string s = header + end;
  for (int i = 0; i < count; ++i) s += sample + end;
  return s;
}

// A generation 2 sample line has ten fields and a generation 1 line has nine.
const std::string kGen2 = " 52  61 -3  45  40  12  345  0  1  13";
const std::string kGen1 = " 52  61 -3  45  40  12  0  1  13";

TEST(DayFile, ReadsFilesOfEveryShape) {
  // The generation comes from the file's field count, not from controllerVersion: a full gen 2
  // file read with version 1 still gives generation 2. With no sample line at all, the version
  // asked is used. Files with more than 720 lines are cut to 720 and are not incomplete, while
  // fewer than 720 rows are. Eight fields are still read as gen 2, but six are refused.
  struct Case {
    const char* name;
    std::string text;
    int controllerVersion;
    bool ok;
    std::size_t rows;
    bool incomplete;
    int generation;
    int errorNumber;
  } cases[] = {
      {"full gen 2", Lines("0012    13/05/2010", 720, kGen2), 1, true, 720, false, 2, 0},
      {"full gen 1", Lines("0012    13/05/2010", 720, kGen1), 2, true, 720, false, 1, 0},
      {"LF only", Lines("0012    13/05/2010", 720, kGen2, "\n"), 2, true, 720, false, 2, 0},
      {"short", Lines("0012    13/05/2010", 100, kGen2), 2, true, 100, true, 2, 0},
      {"header only", Lines("0012    13/05/2010", 0, kGen2), 1, true, 0, true, 1, 0},
      {"over 720 lines", Lines("0012    13/05/2010", 730, kGen2), 2, true, 720, false, 2, 0},
      {"empty", "", 2, false, 0, false, 0, 62},
      {"five fields", Lines("h", 3, " 52  61 -3  45  40"), 2, false, 0, false, 0, 5},
      {"eight fields, gen 2 asked", Lines("h", 3, " 52  61 -3  45  40  12  0  13"), 2, true, 3, true, 2, 0},
      {"six fields, gen 2 asked", Lines("h", 3, " 52  61 -3  45  40  12"), 2, false, 0, false, 0, 5},
      {"outside 16 bits", Lines("h", 3, " 52  40000 -3  45  40  12  0  1  13"), 2, false, 0, false, 0, 6},
      {"line over 4 KiB", "h\r\n" + std::string(5000, '1') + "\r\n", 2, false, 0, false, 0, 5},
      {"binary", std::string("\x01\x02\x00\xff\r\n\x00\x00\x00", 9), 2, false, 0, false, 0, 5},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    DayFileResult r = ReadDayFile(in, c.controllerVersion);
    // A refused file is checked only for its error number and a non-empty error text.
    ASSERT_EQ(r.file.has_value(), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(r.error.number, c.errorNumber) << c.name;
      EXPECT_FALSE(r.error.text.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(r.file->rows.size(), c.rows) << c.name;
    EXPECT_EQ(r.file->incomplete, c.incomplete) << c.name;
    EXPECT_EQ(r.file->generation, c.generation) << c.name;
  }
}

TEST(DayFile, ValuesAndRanges) {
  // Temperatures: -30 < v < 200 kept; flow and consumption: 0 <= v < 9999 tenths.
  std::string text = "0012    13/05/2010\r\n"
                     " 199 -29  200 -30  995  9998  9999  0  1  13\r\n"
                     " 12.5  13.5 -3  0  1 -1  0  0  1  13\r\n";
  std::istringstream in(text);
  DayFileResult r = ReadDayFile(in, 2);
  ASSERT_TRUE(r.file);
  EXPECT_EQ(r.file->header, "0012    13/05/2010");
  // Values at or past the temperature bounds read as 0, so 200 and -30 become 0. Flow is read in
  // tenths, so 9998 gives 999.8 while 9999 gives 0.
  const auto& a = r.file->rows[0];
  EXPECT_EQ(a[0], 199);
  EXPECT_EQ(a[1], -29);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a[3], 0);
  EXPECT_EQ(a[4], 0);  // a probe reported absent
  EXPECT_DOUBLE_EQ(a[5], 999.8);
  EXPECT_EQ(a[6], 0);
  const auto& b = r.file->rows[1];
  EXPECT_EQ(b[0], 12);  // halves to even
  EXPECT_EQ(b[1], 14);
  EXPECT_EQ(b[5], 0);   // negative flow
}

// A day has 720 samples over 24 hours, so Hour(i) is i / 30 and Day(i) is i / 720; for example,
// 360 / 30 = 12.
TEST(DayFile, HoursAndDaysOfRows) {
  EXPECT_DOUBLE_EQ(DayFile::Hour(360), 12.0);  // sample 360 is 12:00
  EXPECT_DOUBLE_EQ(DayFile::Hour(719), 719.0 / 30);
  EXPECT_DOUBLE_EQ(DayFile::Day(719), 719.0 / 720);
}

// A two-field line matches neither shape, so the generation falls back to the version asked.
TEST(DayFile, GenerationFromTheFirstSampleLine) {
  EXPECT_EQ(DayFileGeneration(kGen2, 1), 2);
  EXPECT_EQ(DayFileGeneration(kGen1, 2), 1);
  EXPECT_EQ(DayFileGeneration(" 1  2", 1), 1);
  EXPECT_EQ(DayFileGeneration(" 1  2", 2), 2);
}

TEST(DayFile, MissingFileAndFixture) {
  // A missing path gives error 53, and a folder is refused. The fixture read with version 1 is
  // still found to be generation 2.
  DayFileResult missing = ReadDayFile(std::filesystem::path(TARN_FIXTURES_DIR) / "curves" / "none.log", 2);
  ASSERT_FALSE(missing.file);
  EXPECT_EQ(missing.error.number, 53);
  DayFileResult folder = ReadDayFile(std::filesystem::path(TARN_FIXTURES_DIR) / "curves", 2);
  EXPECT_FALSE(folder.file);
  DayFileResult full = ReadDayFile(std::filesystem::path(TARN_FIXTURES_DIR) / "curves" / "day_gen2_full.log", 1);
  ASSERT_TRUE(full.file);
  EXPECT_EQ(full.file->rows.size(), 720u);
  EXPECT_EQ(full.file->generation, 2);
  EXPECT_EQ(full.file->rows[719][0], 91);
  EXPECT_EQ(full.file->rows[719][6], 71.9);
}

// A path that is not read names its file and says why, as the monthly windows
// do; a missing file is error 53 alone.
TEST(DayFile, RefusedPathsSayWhy) {
  // A FIFO in a temporary folder gives a path that exists but is not a regular file; the test
  // stops if mkfifo fails.
  testing::TempDir dir;
  const std::filesystem::path fifo = dir.path() / "0012_20100513.log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    int number;
    std::string text;
  } cases[] = {
      {dir.path() / "none.log", 53, "Fichier introuvable"},
      {dir.path(), 75, "Erreur d'acc\u00E8s au chemin/fichier: \"" + dir.path().string() + "\" (ce n'est pas un fichier ordinaire)"},
      {fifo, 75, "Erreur d'acc\u00E8s au chemin/fichier: \"" + fifo.string() + "\" (ce n'est pas un fichier ordinaire)"},
  };
  // A folder and a FIFO both give error 75, with a text that quotes the path, while a missing file
  // gives 53 with a text alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const DayFileResult r = ReadDayFile(c.path, 2);
    EXPECT_FALSE(r.file);
    EXPECT_EQ(r.error.number, c.number);
    EXPECT_EQ(r.error.text, c.text);
  }
}

}  // namespace
}  // namespace tarn
