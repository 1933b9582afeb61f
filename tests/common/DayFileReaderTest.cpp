// The one reader of the day files: what it refuses to read, and the bound on
// what it holds for an over-long line.

#include "common/DayFileReader.h"
#include "common/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tarn {
namespace {

class DayFileReaderTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  ::tarn::testing::TempDir temp_{"tarn-dayreader"};
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(DayFileReaderTest, OnlyRegularFilesAreOpenedAndNothingElseIsWaitedFor) {
  const auto fifo = dir_ / "fifo.log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ / "folder.log");
  struct Case {
    std::filesystem::path path;
    DayFileReader::Open expected;
    std::string reason;  // of the refusal, as the error boxes show it
  };
  const std::string notRegular = "ce n'est pas un fichier ordinaire";
  const Case cases[] = {
      {fifo, DayFileReader::Open::NotRegular, notRegular},  // no writer: opening or reading would wait
      {dir_ / "folder.log", DayFileReader::Open::NotRegular, notRegular},
      {"/dev/zero", DayFileReader::Open::NotRegular, notRegular},          // a device: bytes without end
      {"/proc/self/status", DayFileReader::Open::NotRegular, notRegular},  // "regular", but made as it is read
      {dir_ / "none.log", DayFileReader::Open::Missing, SystemErrorText(ENOENT)},
      {dir_ / "none" / "none.log", DayFileReader::Open::Missing, SystemErrorText(ENOENT)},
      {Write("day.log", "h\r\n 1  2\r\n"), DayFileReader::Open::Ok, ""},
      {fifo, DayFileReader::Open::NotRegular, notRegular},  // the reason is the last open's
  };
  DayFileReader reader;  // one reader for all: each open sets its own verdict
  for (const Case& c : cases) {
    EXPECT_EQ(reader.open(c.path), c.expected) << c.path;
    EXPECT_EQ(reader.reason(), c.reason) << c.path;
  }
}

TEST_F(DayFileReaderTest, LinesFollowTheLineReadersRules) {
  DayFileReader reader;
  ASSERT_EQ(reader.open(Write("day.log", "h\r\n 1  2\n\r\nlast")), DayFileReader::Open::Ok);
  std::vector<std::string> got;
  std::string line;
  while (reader.lines().next(line)) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"h", " 1  2", "", "last"}));
  EXPECT_FALSE(reader.lines().failed());
  EXPECT_FALSE(reader.lines().tooLong());
  // An empty file: no line at all, and no error.
  ASSERT_EQ(reader.open(Write("empty.log", "")), DayFileReader::Open::Ok);
  EXPECT_FALSE(reader.lines().next(line));
  EXPECT_FALSE(reader.lines().failed());
}

TEST_F(DayFileReaderTest, ATenMegabyteLineWithoutLineEndsIsRefusedWhileReadingIt) {
  const std::size_t tenMegabytes = 10u << 20;
  const auto path = Write("long.log", "h\r\n 1  2  3\r\n" + std::string(tenMegabytes, '7'));
  constexpr std::size_t kBound = 4096;
  DayFileReader reader(kBound);
  ASSERT_EQ(reader.open(path), DayFileReader::Open::Ok);
  std::string_view line;
  ASSERT_TRUE(reader.lines().next(line));
  ASSERT_TRUE(reader.lines().next(line));
  EXPECT_EQ(line, " 1  2  3");
  EXPECT_FALSE(reader.lines().next(line));
  EXPECT_TRUE(reader.lines().tooLong());
  EXPECT_FALSE(reader.lines().failed());
  EXPECT_EQ(reader.lines().lineNumber(), 2u);
  // The reader holds its bound (plus a CR and a NUL) and one block, and it
  // stopped reading soon after the bound: the rest of the line was never read.
  EXPECT_LE(reader.lines().bufferCapacity(), kBound + 64);
  EXPECT_LE(reader.bufferBytes(), kBound + 64 + 16 * 1024);
  EXPECT_LT(reader.bytesRead(), std::size_t{64 * 1024});
}

TEST(LineReaderBound, ALineOfExactlyTheBoundIsALineAndOneMoreIsNot) {
  struct Case {
    std::string text;
    bool line;
  };
  const Case cases[] = {
      {std::string(8, 'x') + "\r\n", true},
      {std::string(8, 'x') + "\n", true},
      {std::string(8, 'x'), true},
      {std::string(8, 'x') + "\r", true},
      {std::string(9, 'x') + "\n", false},
      {std::string(9, 'x'), false},
      {std::string(9, 'x') + "\r\n", false},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    LineReader reader(in, 8);
    std::string line;
    EXPECT_EQ(reader.next(line), c.line) << c.text.size();
    EXPECT_EQ(reader.tooLong(), !c.line) << c.text.size();
    if (c.line) {
      EXPECT_EQ(line, std::string(8, 'x'));
    }
  }
}

}  // namespace
}  // namespace tarn
