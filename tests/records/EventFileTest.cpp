/*
 * Tests reading an event file back: LoadEventFile takes the first line as the header and each
 * later line as a record through ReadEventLine, which splits on blanks, rounds and clamps numbers
 * and fills in missing fields. Each load replaces whatever the EventFile held and keeps at most
 * 1001 records. The path overload turns a missing, overlong, irregular or empty file into a French
 * message and leaves the EventFile empty.
 */
#include "records/EventFile.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include "support/TempDir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The header as the download writes it, with the degree sign as the Latin-1 byte \xB0.
const char* kEventHeader = "15/12/2026  10.20.30  Tarn Control2 N\xB0 12";

// Loads from memory and fails the test if LoadEventFile reports false.
EventFile Load(const std::string& bytes) {
  std::istringstream in(bytes);
  EventFile f;
  EXPECT_TRUE(LoadEventFile(in, f));
  return f;
}

TEST(EventFile, ReadsTheHeaderAndEveryField) {
  const EventFile f = Load(std::string(kEventHeader) + "\r\n"
                           "007 20/05/07 15:33 52 61 -05 999 40 01 04 128 001234 03 12 \r\n"
                           "008 21/05/07 01:02 -5 998 997 07 00 255 00 00 -00005 16 17 \r\n");
  // The Latin-1 degree byte comes back as the character U+00B0, and the CR LF line end is dropped.
  EXPECT_EQ(f.header, "15/12/2026  10.20.30  Tarn Control2 N\u00B0 12");
  ASSERT_EQ(f.records.size(), 2u);
  const EventFileRecord& a = f.records[0];
  EXPECT_EQ(a.Number, 7);
  EXPECT_EQ(a.Date, "20/05/07");
  EXPECT_EQ(a.Time, "15:33");
  EXPECT_EQ((std::vector<int>{a.S1, a.SP, a.S3, a.S4, a.S5}), (std::vector<int>{52, 61, -5, 999, 40}));
  // Fault fields keep values above 127, such as 128.
  EXPECT_EQ((std::vector<int>{a.Fault1, a.Fault2, a.Fault3}), (std::vector<int>{1, 4, 128}));
  EXPECT_EQ(a.Consumption, 1234);
  EXPECT_EQ(a.Phase, 3);
  EXPECT_EQ(a.Code, 12);
  const EventFileRecord& b = f.records[1];
  EXPECT_EQ((std::vector<int>{b.S1, b.SP, b.S3, b.S4, b.S5}), (std::vector<int>{-5, 998, 997, 7, 0}));
  EXPECT_EQ(b.Fault1, 255);
  // "-00005" reads as -5, so zero padding after the sign is accepted.
  EXPECT_EQ(b.Consumption, -5);
  EXPECT_EQ(b.Phase, 16);
  EXPECT_EQ(b.Code, 17);
}

TEST(EventFile, OddFieldsAndShortLines) {
  // In the rounding case 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, "x" gives 0 and "7abc" gives
  // 7 from its leading digits; in the huge case 300 stays in Fault1 and is not cut to 255.
  struct Case {
    const char* name;
    std::string line;
    EventFileRecord want;
  } const cases[] = {
      // last field without a blank after it: the lenient reader takes it to the end
      {"no final blank", "001 a b 1 2 3 4 5 6 7 8 9 10 11", {1, "a", "b", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"numbers rounded half to even, no number gives 0", "2.5 d t 3.5 -2.5 x 7abc 0 0 0 0 0 0 0 ",
       {2, "d", "t", 4, -2, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
      {"huge numbers clamped to 32 bits", "99999999999 d t -99999999999 0 0 0 0 300 0 0 99999999999 0 0 ",
       {2147483647, "d", "t", -2147483648, 0, 0, 0, 0, 300, 0, 0, 2147483647, 0, 0}},
      {"short line: missing fields empty or 0", "003 20/05/07 15:33 52", {3, "20/05/07", "15:33", 52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"empty line", "", {0, "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Each case compares all fourteen fields, Date and Time as text and the rest as numbers.
    const EventFileRecord r = ReadEventLine(c.line);
    const auto& w = c.want;
    EXPECT_EQ(r.Number, w.Number) << c.name;
    EXPECT_EQ(r.Date, w.Date) << c.name;
    EXPECT_EQ(r.Time, w.Time) << c.name;
    EXPECT_EQ((std::vector<int>{r.S1, r.SP, r.S3, r.S4, r.S5, r.Fault1, r.Fault2, r.Fault3, r.Consumption, r.Phase, r.Code}),
              (std::vector<int>{w.S1, w.SP, w.S3, w.S4, w.S5, w.Fault1, w.Fault2, w.Fault3, w.Consumption, w.Phase, w.Code}))
        << c.name;
  }
}

// A second load into the same EventFile drops its records; a header ending in a bare LF is read
// without it, and an empty stream still succeeds with an empty header.
TEST(EventFile, EachLoadStartsAfresh) {
  std::istringstream full(std::string(kEventHeader) + "\r\n001 a b 1 1 1 1 1 1 1 1 1 1 1 \r\n002 a b 2 2 2 2 2 2 2 2 2 2 2 \r\n");
  EventFile f;
  ASSERT_TRUE(LoadEventFile(full, f));
  ASSERT_EQ(f.records.size(), 2u);
  std::istringstream headerOnly("other header\n");
  ASSERT_TRUE(LoadEventFile(headerOnly, f));
  EXPECT_EQ(f.header, "other header");
  EXPECT_TRUE(f.records.empty());
  std::istringstream empty("");
  ASSERT_TRUE(LoadEventFile(empty, f));
  EXPECT_EQ(f.header, "");
  EXPECT_TRUE(f.records.empty());
}

// Of 1005 record lines only the first 1001 are kept, numbered 0 to 1000.
TEST(EventFile, AtMost1001Records) {
  std::string text = std::string(kEventHeader) + "\r\n";
  for (int i = 0; i < 1005; ++i) text += std::to_string(i) + " d t 0 0 0 0 0 0 0 0 0 0 0 \r\n";
  const EventFile f = Load(text);
  ASSERT_EQ(f.records.size(), 1001u);
  EXPECT_EQ(f.records.back().Number, 1000);
}

TEST(EventFile, UnreadableFiles) {
  const fs::path dir = ::tarn::testing::ProgramTempDir() / "evn-bad";
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.evn");
  {
    std::ofstream(dir / "long.evn", std::ios::binary) << "header\r\n" << std::string(10000, '1') << "\r\n";
    std::ofstream(dir / "empty.evn", std::ios::binary);
  }
  // A FIFO without a writer would block a reader that opened it as a file.
  ASSERT_EQ(::mkfifo((dir / "fifo.evn").c_str(), 0600), 0);
  // A missing file and one with a 10000-character line give the bare message; a folder and a FIFO
  // give "not a regular file" and a zero-byte file "empty file".
  const struct {
    const char* name;
    std::string reason;  // after the path
  } cases[] = {
      {"missing.evn", ""},
      {"long.evn", ""},
      {"folder.evn", " : ce n'est pas un fichier ordinaire"},
      {"fifo.evn", " : ce n'est pas un fichier ordinaire"},
      {"empty.evn", " : fichier vide"},
  };
  for (const auto& c : cases) {
    EventFile f;
    // Stale contents that every failed load must clear.
    f.header = "stale";
    f.records.resize(3);
    std::string error;
    EXPECT_FALSE(LoadEventFile(dir / c.name, f, error)) << c.name;
    EXPECT_EQ(error, "Impossible de lire le fichier " + (dir / c.name).string() + c.reason);
    EXPECT_EQ(f.header, "");
    EXPECT_TRUE(f.records.empty());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tarn
