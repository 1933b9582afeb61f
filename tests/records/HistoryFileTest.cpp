// The history file of one day: sample lines, the golden files of both
// generations, file names, the progress percentage; the day table's sort and
// date lists.

#include <gtest/gtest.h>

#include <cmath>

#include "TestFiles.h"
#include "common/AtomicFile.h"
#include "common/HistoryFile.h"
#include "records/HistoryDownload.h"

namespace tarn {
namespace {

using test::ReadBytes;

// Builds a LogSample field by field, taking the fields in the order S1, SP, S3, S4, S5, Flow,
// Consumption, Extra1, Extra2, Day, so each case below can be written on one line.
LogSample Sample(std::int16_t s1, std::int16_t sp, std::int16_t s3, std::int16_t s4, std::int16_t s5,
                 std::int16_t flow, std::int16_t cons, std::uint8_t e1, std::uint8_t e2, std::uint8_t day) {
  LogSample x;
  x.S1 = s1; x.SP = sp; x.S3 = s3; x.S4 = s4; x.S5 = s5;
  x.Flow = flow; x.Consumption = cons; x.Extra1 = e1; x.Extra2 = e2; x.Day = day;
  return x;
}

TEST(LogLinesTest, SampleLinesOfBothGenerations) {
  // The samples regular and other differ only in their day (13 against 12). The sample
  // negativeFirst puts negative values into the first field and into flow and consumption, and
  // puts the byte extremes 255 and 128 into the extras.
  const LogSample regular = Sample(52, 61, -3, 45, 40, 12, 345, 0, 1, 13);
  const LogSample other = Sample(52, 61, -3, 45, 40, 12, 345, 0, 1, 12);
  const LogSample negativeFirst = Sample(-7, -1, 0, 999, 998, -12, -345, 255, 128, 13);
  struct Case {
    LogSample sample;
    bool gen2;
    const char* line;
  } cases[] = {
      {regular, true, " 52  61 -3  45  40  12  345  0  1  13"},
      {other, true, " 0  0  0  0  0  0  0  0  0  12"},
      {regular, false, " 52  61 -3  45  40  12  0  1  13"},
      {other, false, " 0  0  0  0  0  0  0  0  12"},
      {negativeFirst, true, "-7 -1  0  999  998 -12 -345  255  128  13"},
  };
  // In the expected lines, a value that is not negative gets a blank where a minus sign would go,
  // and values are joined by one space, so " 52  61 -3" is " 52" + " " + " 61" + " " + "-3". A
  // sample whose Day is not the file's day 13 prints zeros in every field except its own day. The
  // second-generation lines hold consumption between flow and the extras, and the first-generation
  // lines leave it out.
  for (const auto& c : cases) EXPECT_EQ(LogSampleLine(c.sample, 13, c.gen2), c.line);
  // The address is padded with zeros to four digits (12 gives "0012"), a wider one such as 11111
  // is kept whole, and four blanks come before the date text.
  EXPECT_EQ(LogHeaderLine(12, "13/05/2010"), "0012    13/05/2010");
  EXPECT_EQ(LogHeaderLine(11111, "01/01/2027"), "11111    01/01/2027");
}

// A name is the address padded to four digits, an underscore, the date as yyyymmdd and ".log". A
// separator is added to the folder only when it lacks one.
TEST(LogLinesTest, FileNamesComeFromTheNumbersJoinedToTheFolder) {
  struct Case {
    const char* folder;
    int address, year, month, day;
    const char* name;
  } cases[] = {
      {"/data/logs/", 12, 2010, 5, 13, "/data/logs/0012_20100513.log"},
      {"/data/logs", 12, 2010, 5, 13, "/data/logs/0012_20100513.log"},  // typed without its separator
      {"/h/", 1234, 2011, 3, 7, "/h/1234_20110307.log"},
      {"/h/", 11111, 2027, 1, 2, "/h/11111_20270102.log"},
      {"/h/", 12, 2255, 12, 31, "/h/0012_22551231.log"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HistoryFileName(c.folder, c.address, c.year, c.month, c.day).string(), c.name);
}

TEST(LogLinesTest, PercentOfPageIsTheNearestWholeNumber) {
  for (int k = 0; k < 72; ++k) {
    // A day is 72 pages of 10 samples, so page k reports round(k × 100 / 71). For example, k = 1
    // gives 1.41, which rounds to 1, and k = 36 gives 50.7, which rounds to 51.
    const int expected = static_cast<int>(std::lround(k * 100.0 / 71.0));
    EXPECT_EQ(PagePercent(k * 10), expected) << "page " << k;
  }
  EXPECT_EQ(PagePercent(0), 0);
  EXPECT_EQ(PagePercent(710), 100);
}

// Every expected first sample is the slot times 720: 13 × 720 = 9360 and 44 × 720 = 31680. Slots
// from 45 up and negative slots have no first sample at all.
TEST(LogLinesTest, SlotsOutsideTheSixteenBitRangeHaveNoFirstSample) {
  EXPECT_EQ(FirstSampleOfSlot(0), std::optional<std::int16_t>(0));
  EXPECT_EQ(FirstSampleOfSlot(13), std::optional<std::int16_t>(9360));
  EXPECT_EQ(FirstSampleOfSlot(44), std::optional<std::int16_t>(31680));
  for (std::int16_t bad : {45, 46, 99, 32767, -1, -32768}) EXPECT_FALSE(FirstSampleOfSlot(bad)) << bad;
}

// The golden files were written by hand (see the formula below) for
// controller 12, 13/05/2010; in the "other day" files the first page carries day 12.
LogSample FixtureSample(int k, bool otherFirstPage) {
  // The formula for sample k. For example, k = 100 gives S1 50, SP 50, S3 -3, S4 999 (every
  // hundredth sample), S5 -1, Flow 100, Consumption 310, Extra1 100 and Extra2 188, with day 13.
  return Sample(static_cast<std::int16_t>(50 + k % 20), static_cast<std::int16_t>(60 - k % 15),
                static_cast<std::int16_t>(k % 9 - 4), static_cast<std::int16_t>(k % 100 == 0 ? 999 : 45),
                static_cast<std::int16_t>(-(k % 3)), static_cast<std::int16_t>(k % 130),
                static_cast<std::int16_t>(300 + k / 10), static_cast<std::uint8_t>(k % 256),
                static_cast<std::uint8_t>(k * 7 % 256), static_cast<std::uint8_t>(otherFirstPage && k < 10 ? 12 : 13));
}

// Each case downloads one day of controller 12 and compares the written file byte for byte with
// its golden file.
TEST(LogLinesTest, DayFilesEqualTheGoldenFiles) {
  struct Case {
    int generation;
    bool otherDay;
    const char* fixture;
  } cases[] = {
      {2, false, "gen2_ownday.log"}, {2, true, "gen2_otherday.log"},
      {1, false, "gen1_ownday.log"}, {1, true, "gen1_otherday.log"},
  };
  const auto folder = test::FreshFolder("golden");
  for (const auto& c : cases) {
    Shared s;
    s.ControllerAddress = 12;
    // The generation decides whether the lines carry the consumption column.
    s.ControllerVersion = static_cast<std::int16_t>(c.generation);
    s.DayTable.fill(EmptyDayEntry());
    // The fields are slot 3, day 13, month 5, year 10, so the day is 13/05/2010 and the file is
    // 0012_20100513.log.
    s.DayTable[0] = DayEntry{3, 13, 5, 10, 0};
    std::vector<int> asked;
    HistoryDownload run(s, [&](Request r) {
      EXPECT_EQ(r, Request::LogPage);
      asked.push_back(s.LogSampleIndex);
      // Slot 3 starts at sample 3 × 720 = 2160, so offset turns the asked index into k = 0 … 719
      // within the day.
      const int offset = s.LogSampleIndex - 3 * 720;
      // Each page fills the ten sample buffers from the fixture formula, which mimics the board's
      // answer to one LogPage request.
      for (int k = 0; k < 10; ++k) s.LogSamples[static_cast<std::size_t>(k)] = FixtureSample(offset + k, c.otherDay);
      return Outcome::Ok;
    });
    ASSERT_EQ(run.run(0, 0, 1, folder, true, ClockTime{}), HistoryDownload::End::Done);
    const auto path = folder / "0012_20100513.log";
    EXPECT_EQ(ReadBytes(path), ReadBytes(std::filesystem::path(TARN_FIXTURES_DIR) / "records" / c.fixture))
        << c.fixture;
    // Exactly 72 page requests are expected, at 2160, 2170, … up to 2870, which are ten samples
    // apart.
    ASSERT_EQ(asked.size(), 72u);
    for (int p = 0; p < 72; ++p) EXPECT_EQ(asked[static_cast<std::size_t>(p)], 2160 + 10 * p);
  }
}

// ---------------------------------------------------------------- sort --

DayEntry D(int day, int month, int year, int slot = 0) {
  // The argument order is day, month, year (two digits), slot, but DayEntry itself takes the slot
  // first.
  return DayEntry{static_cast<std::int16_t>(slot), static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                  static_cast<std::uint8_t>(year), 0};
}

// One case for the sort test: the entries as read, the dates expected in the list, and the slot
// each list item must point at.
struct SortCase {
  const char* name;
  std::vector<DayEntry> entries;           // entries 0.. as read; the rest empty
  std::vector<std::string> items;          // the list texts after the sort
  std::vector<int> slots;                  // the slot each item stands for
};

// After SortDayTable the table is oldest first, entries with equal dates keep their read order,
// and empty entries go last and get no list item.
TEST(DayTableSortTest, OldestFirstStableAndEmptiesLast) {
  const SortCase cases[] = {
      {"any order", {D(3, 1, 27, 5), D(31, 12, 26, 6), D(1, 1, 27, 7)},
       {"31/12/2026", "01/01/2027", "03/01/2027"}, {6, 7, 5}},
      {"equal dates keep their order", {D(5, 5, 10, 1), D(4, 5, 10, 2), D(5, 5, 10, 3)},
       {"04/05/2010", "05/05/2010", "05/05/2010"}, {2, 1, 3}},
      {"empties mixed in", {EmptyDayEntry(), D(2, 2, 20, 8), EmptyDayEntry(), D(1, 2, 20, 9)},
       {"01/02/2020", "02/02/2020"}, {9, 8}},
      {"year beats month beats day", {D(1, 1, 21, 1), D(31, 12, 20, 2), D(1, 2, 20, 3), D(2, 1, 20, 4)},
       {"02/01/2020", "01/02/2020", "31/12/2020", "01/01/2021"}, {4, 3, 2, 1}},
      // Bytes of 128 and more compare unsigned: year 2130 after 2098.
      {"bytes of 128 and more", {D(1, 1, 130, 1), D(1, 1, 98, 2)}, {"01/01/2098"}, {2}},
      {"nothing stored", {}, {}, {}},
  };
  for (const auto& c : cases) {
    DayTableArray table;
    table.fill(EmptyDayEntry());
    // Only the first entries of the table are set; every other entry keeps the empty marker.
    for (std::size_t i = 0; i < c.entries.size(); ++i) table[i] = c.entries[i];
    SortDayTable(table);
    const DateLists lists = BuildDateLists(table);
    EXPECT_EQ(lists.items, c.items) << c.name;
    // The slots are checked on the table itself, which shows that the sort moves whole entries and
    // not only the texts.
    for (std::size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(table[i].Slot, c.slots[i]) << c.name << " item " << i;
    // The from-selection is the first item, or -1 when there is none; the to-selection is the last
    // item, so an empty table gives -1 for both.
    EXPECT_EQ(lists.fromIndex, c.items.empty() ? -1 : 0) << c.name;
    EXPECT_EQ(lists.toIndex, static_cast<int>(c.items.size()) - 1) << c.name;
  }
}

TEST(DayTableSortTest, FortyDaysSelectTheLastItem) {
  DayTableArray table;
  table.fill(EmptyDayEntry());
  // Entry i gets day 1 + (39 − i) % 28 and month 1 + (39 − i) / 28 of 2026. Entry 39 is 01/01/2026
  // and entry 0 is 12/02/2026, so the sort reverses the order of the slots.
  for (int i = 0; i < 40; ++i) table[static_cast<std::size_t>(i)] = D(1 + (39 - i) % 28, 1 + (39 - i) / 28, 26, i);
  SortDayTable(table);
  const DateLists lists = BuildDateLists(table);
  ASSERT_EQ(lists.items.size(), 40u);
  EXPECT_EQ(lists.toIndex, 39);
  EXPECT_EQ(lists.items.front(), "01/01/2026");
  EXPECT_EQ(table[0].Slot, 39);
  // This entry keeps the empty marker's day of 99 after the sort.
  EXPECT_EQ(table[40].Day, 99);  // entry 40 is never used
}

}  // namespace
}  // namespace tarn
