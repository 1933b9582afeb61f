// The one reader of the day files: what it refuses to read, the bound on
// what it holds for an over-long line, that it reads only what the file held
// when it was opened, and the complete-day rule.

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

#include "common/HistoryFile.h"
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

// A file that grows while it is read (the panel's own download writing the
// day being recorded, another program appending) is read only as far as it
// reached when it was opened: the size taken at the opening bounds every
// read after it, however the growth falls between the reads.
TEST_F(DayFileReaderTest, AFileThatGrowsBetweenReadsIsReadAsFarAsItReachedAtItsOpening) {
  // {lines at the opening, after how many lines read the file grows (each
  // time: 0 before the first read), how many times}: small files are read in
  // one block, the larger ones in several (16 KiB a block).
  const struct {
    int lines;
    int growEvery;
    int times;
  } cases[] = {{3, 0, 1}, {3, 1, 3}, {2000, 0, 1}, {2000, 1, 5}, {2000, 600, 3}, {2000, 1, 2000}};
  const std::string appended = " 9  9  9  9  9  9  9  9  9 13\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, growing after every " + std::to_string(c.growEvery) +
                 " lines read, " + std::to_string(c.times) + " times");
    std::string start = "0012    13/05/2010\r\n";
    for (int i = 1; i < c.lines; ++i) start += " " + std::to_string(i) + "  2  3\r\n";
    const auto path = Write("growing.log", start);
    DayFileReader reader;
    ASSERT_EQ(reader.open(path), DayFileReader::Open::Ok);
    int grown = 0;
    auto grow = [&] {
      std::ofstream(path, std::ios::binary | std::ios::app) << appended;
      ++grown;
    };
    if (c.growEvery == 0) grow();
    int read = 0;
    std::string_view line;
    while (reader.lines().next(line)) {
      ++read;
      EXPECT_NE(line, " 9  9  9  9  9  9  9  9  9 13") << "line " << read << " was appended after the opening";
      if (c.growEvery > 0 && read % c.growEvery == 0 && grown < c.times) grow();
    }
    EXPECT_EQ(read, c.lines);
    EXPECT_EQ(reader.bytesRead(), start.size());
    EXPECT_FALSE(reader.lines().failed());
    EXPECT_EQ(grown, c.times);
    EXPECT_EQ(std::filesystem::file_size(path), start.size() + grown * appended.size());  // it did grow
  }
}

// Complete: exactly the header and 720 sample lines, the last one ended, no
// line over the readers' bound. Anything else is fetched again.
TEST(CompleteDay, ExactlyTheHeaderAndEverySampleLineTheLastOneEnded) {
  std::string complete = "0012    13/05/2010\r\n";
  for (int i = 0; i < kDaySamples; ++i) complete += " 55  60  40  30  20  0  0  0  0 13\r\n";
  const std::string lastLine = " 55  60  40  30  20  0  0  0  0 13\r\n";
  std::string withLf = complete;
  for (std::size_t at; (at = withLf.find("\r\n")) != std::string::npos;) withLf.replace(at, 2, "\n");
  std::string longLine = complete;
  longLine.insert(longLine.find('\n') + 1, std::string(kDayLineLimit + 1, '7'));
  longLine.erase(longLine.size() - lastLine.size());
  const struct {
    const char* what;
    std::string text;
    bool complete;
  } cases[] = {
      {"721 lines, CR LF", complete, true},
      {"721 lines, LF alone", withLf, true},
      {"720 lines", complete.substr(0, complete.size() - lastLine.size()), false},
      {"721 lines, the last one without its CR LF", complete.substr(0, complete.size() - 2), false},
      {"721 lines, the last one without its LF", complete.substr(0, complete.size() - 1), false},
      {"722 lines", complete + lastLine, false},
      {"721 lines and an empty line", complete + "\r\n", false},
      {"721 lines, one over the readers' bound", longLine, false},
      {"the header alone", "0012    13/05/2010\r\n", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCompleteDayText(c.text), c.complete) << c.what;

  ::tarn::testing::TempDir dir("tarn-completeday");
  std::ofstream(dir / "day.log", std::ios::binary) << complete;
  std::ofstream(dir / "short.log", std::ios::binary) << complete.substr(0, complete.size() - 1);
  ASSERT_EQ(::mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  EXPECT_TRUE(IsCompleteDayFile(dir / "day.log"));
  EXPECT_FALSE(IsCompleteDayFile(dir / "short.log"));
  EXPECT_FALSE(IsCompleteDayFile(dir / "none.log"));
  EXPECT_FALSE(IsCompleteDayFile(dir / "fifo.log"));  // never opened: it would wait for a writer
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
