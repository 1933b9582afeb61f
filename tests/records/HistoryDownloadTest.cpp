// The day-table read and the download run through the real poll machine,
// against the simulator's board model in the test's own process: what goes on
// the wire, the files, the details text, stops and failures.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "TestFiles.h"
#include "common/SystemErrorText.h"
#include "common/AtomicFile.h"
#include "common/HistoryFile.h"
#include "records/HistoryDownload.h"

namespace tarn {
namespace {

using test::BoardRig;
using test::CrLfLines;
using test::ReadBytes;

constexpr std::int16_t kAddress = 12;

sim::BoardConfig Config(int generation = 2) {
  sim::BoardConfig c;
  c.number = kAddress;
  c.generation = generation;
  c.historyEnd = {2027, 1, 5};  // 40 days back to 27/11/2026, across a new year
  return c;
}

const ClockTime kNow{2027, 1, 5, 9, 8, 7};

class HistoryDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = test::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
  void TearDown() override {
    AtomicFile::faultForTests() = nullptr;
    std::filesystem::remove_all(folder);
  }

  // Reads the table and sorts it as the two windows do.
  void readTable(BoardRig& rig) {
    ASSERT_TRUE(ReadDayTable(s, rig.asker()));
    SortDayTable(s.DayTable);
  }

  Shared s;
  std::filesystem::path folder;
};

TEST_F(HistoryDownloadTest, DayTableIsFortyRequestsInOrder) {
  BoardRig rig(s, Config());
  std::vector<int> progress;
  ASSERT_TRUE(ReadDayTable(s, rig.asker(), [&](int i) { progress.push_back(i); }));
  std::vector<int> expected(40);
  for (int i = 0; i < 40; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(rig.values('T'), expected);
  EXPECT_EQ(progress, expected);
  // Entry 0 is the newest day and lies in slot 13 of the board's ring.
  EXPECT_EQ(s.DayTable[0].Slot, 13);
  EXPECT_EQ(DayText(s.DayTable[0]), "05/01/2027");
  EXPECT_EQ(DayText(s.DayTable[39]), "27/11/2026");
  EXPECT_EQ(s.DayTable[40].Day, kEmptyDay);
}

TEST_F(HistoryDownloadTest, DayTableStopsAtTheFirstFailedEntry) {
  BoardRig rig(s, Config());
  s.DayTable.fill(DayEntry{7, 1, 1, 20, 0});  // a previous read
  rig.drop = [](const sim::RequestFrame& f) { return f.function == 'T' && test::RequestValue(f) == 5; };
  EXPECT_FALSE(ReadDayTable(s, rig.asker()));
  EXPECT_EQ(rig.values('T'), (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5}));  // three tries of entry 5, then no more
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsStoredDay(s.DayTable[static_cast<std::size_t>(i)]));
  for (int i = 5; i < 41; ++i) EXPECT_EQ(s.DayTable[static_cast<std::size_t>(i)].Day, kEmptyDay) << i;
}

TEST_F(HistoryDownloadTest, EntriesWithImpossibleDatesAreNotStored) {
  const DayEntry replies[] = {{1, 0, 5, 10, 0}, {2, 32, 5, 10, 0}, {3, 99, 99, 99, 0},
                              {4, 5, 0, 10, 0}, {5, 5, 13, 10, 0}, {6, 31, 12, 10, 0}};
  int i = 0;
  ReadDayTable(s, [&](Request) {
    s.DayTableReply = replies[std::min(i++, 5)];
    return Outcome::Ok;
  });
  for (int k = 0; k < 5; ++k) EXPECT_EQ(s.DayTable[static_cast<std::size_t>(k)].Day, kEmptyDay) << k;
  EXPECT_EQ(DayText(s.DayTable[5]), "31/12/2010");
}

TEST_F(HistoryDownloadTest, FirstMiddleAndLastDaysAreAskedByTheirSlot) {
  for (int generation : {2, 1}) {
    Shared fresh;
    s = fresh;
    BoardRig rig(s, Config(generation));
    readTable(rig);
    HistoryDownload run(s, rig.asker());
    for (int item : {0, 20, 39}) {
      rig.requests.clear();
      ASSERT_EQ(run.run(item, item, 40, folder, true, kNow), HistoryDownload::End::Done);
      const DayEntry& e = s.DayTable[static_cast<std::size_t>(item)];
      std::vector<int> pages;
      for (int p = 0; p < 72; ++p) pages.push_back(e.Slot * 720 + 10 * p);
      EXPECT_EQ(rig.values('L'), pages) << "item " << item;
      const auto path = folder / HistoryFileName({}, kAddress, e.Year + 2000, e.Month, e.Day);
      EXPECT_EQ(ReadBytes(path), test::ModelLogFile(rig.board, kAddress, e.Day, e.Month, e.Year + 2000, e.Slot,
                                                    generation))
          << "generation " << generation << " item " << item;
    }
  }
}

TEST_F(HistoryDownloadTest, DetailsReportEveryFile) {
  BoardRig rig(s, Config());
  readTable(rig);
  HistoryDownload run(s, rig.asker());
  std::vector<std::string> shown;
  run.onDetails = [&](const std::string& d) { shown.push_back(d); };
  ASSERT_EQ(run.run(38, 39, 40, folder, true, kNow), HistoryDownload::End::Done);
  const std::string a = (folder / "0012_20270104.log").string(), b = (folder / "0012_20270105.log").string();
  EXPECT_EQ(run.details(), "Tarn Contro2 n.0012\r\n01-05-2027  09:08:07\r\n\r\n" + a + "\r\n  ok \r\n" + b +
                               "\r\n  ok \r\n");
  // While a day runs its last line is the progress field, overwritten in place.
  const std::string head = "Tarn Contro2 n.0012\r\n01-05-2027  09:08:07\r\n\r\n" + a + "\r\n";
  std::vector<std::string> fields;
  for (const auto& d : shown)
    if (d.size() == head.size() + 5 && d.compare(0, head.size(), head) == 0) fields.push_back(d.substr(head.size()));
  ASSERT_GE(fields.size(), 72u);
  EXPECT_EQ(fields[0], " 0  %");
  EXPECT_EQ(fields[10], " 14 %");  // page 10
  EXPECT_EQ(fields[71], " 100%");
  EXPECT_EQ(fields.back(), "  ok ");
}

TEST_F(HistoryDownloadTest, StopDuringAPageKeepsThatPage) {
  struct Case {
    int stopAtPage;  // 0-based page during whose wait "&Terminer" is pressed
    std::size_t lines;
  } cases[] = {{0, 11}, {35, 361}, {71, 721}};
  for (const auto& c : cases) {
    Shared fresh;
    s = fresh;
    BoardRig rig(s, Config());
    readTable(rig);
    HistoryDownload run(s, rig.asker());
    rig.everyTick = [&] {
      if (s.LogPageRequest == kPending && s.LogSampleIndex == s.DayTable[0].Slot * 720 + 10 * c.stopAtPage)
        run.requestStop();
    };
    EXPECT_EQ(run.run(0, 2, 40, folder, true, kNow), HistoryDownload::End::Stopped);
    const DayEntry& e = s.DayTable[0];
    const auto lines = CrLfLines(ReadBytes(HistoryFileName(folder, kAddress, e.Year + 2000, e.Month, e.Day)));
    EXPECT_EQ(lines.size(), c.lines) << "stop at page " << c.stopAtPage;
    EXPECT_EQ(rig.values('L').size(), static_cast<std::size_t>(c.stopAtPage + 1));
    // The field still reads ok, then the stop; the next days are not downloaded.
    EXPECT_NE(run.details().find("\r\n  ok \r\nannul\u00E9 !\r\n"), std::string::npos) << run.details();
    const DayEntry& next = s.DayTable[1];
    EXPECT_FALSE(std::filesystem::exists(HistoryFileName(folder, kAddress, next.Year + 2000, next.Month, next.Day)));
  }
}

TEST_F(HistoryDownloadTest, StopBetweenTwoDaysIsKept) {
  BoardRig rig(s, Config());
  readTable(rig);
  HistoryDownload run(s, rig.asker());
  int days = 0;
  run.betweenDays = [&] {
    if (++days == 1) run.requestStop();  // pressed while the interface runs after the first day
  };
  EXPECT_EQ(run.run(0, 3, 40, folder, true, kNow), HistoryDownload::End::Stopped);
  EXPECT_EQ(rig.values('L').size(), 72u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  EXPECT_TRUE(run.details().ends_with("  ok \r\nannul\u00E9 !\r\n"));
}

TEST_F(HistoryDownloadTest, FailedPageEndsTheRunWithThePartialFile) {
  BoardRig rig(s, Config());
  readTable(rig);
  const DayEntry e = s.DayTable[0];
  rig.drop = [&](const sim::RequestFrame& f) { return f.function == 'L' && test::RequestValue(f) == e.Slot * 720 + 30; };
  HistoryDownload run(s, rig.asker());
  std::vector<std::string> boxes;
  run.onFailure = [&](const std::string& t) { boxes.push_back(t); };
  EXPECT_EQ(run.run(0, 1, 40, folder, true, kNow), HistoryDownload::End::CommFailed);
  const auto path = HistoryFileName(folder, kAddress, e.Year + 2000, e.Month, e.Day);
  const auto lines = CrLfLines(ReadBytes(path));
  EXPECT_EQ(lines.size(), 31u);  // header and three pages: the failed page is not written
  // The third page's samples are not repeated in place of the fourth.
  const std::string model = test::ModelLogFile(rig.board, kAddress, e.Day, e.Month, e.Year + 2000, e.Slot, 2);
  EXPECT_EQ(ReadBytes(path), model.substr(0, ReadBytes(path).size()));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Echec communication : " + path.string()}));
  EXPECT_TRUE(run.details().ends_with(path.string() + "\r\n  \u00E9chec communication\r\n")) << run.details();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  EXPECT_FALSE(run.busy());

  // A failure at the first page keeps an older file of that name as it was,
  // and the details say so.
  rig.drop = [&](const sim::RequestFrame& f) { return f.function == 'L'; };
  boxes.clear();
  EXPECT_EQ(run.run(0, 0, 40, folder, true, kNow), HistoryDownload::End::CommFailed);
  EXPECT_EQ(CrLfLines(ReadBytes(path)).size(), 31u);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Echec communication : " + path.string()}));
  EXPECT_TRUE(run.details().ends_with("  \u00E9chec communication\r\n  fichier existant conserv\u00E9 (31 lignes)\r\n"))
      << run.details();
}

TEST_F(HistoryDownloadTest, AFailedPageReplacesOnlyAShorterOlderFile) {
  BoardRig rig(s, Config());
  readTable(rig);
  const DayEntry e = s.DayTable[0];
  const auto path = HistoryFileName(folder, kAddress, e.Year + 2000, e.Month, e.Day);
  HistoryDownload run(s, rig.asker());
  std::vector<std::string> boxes;
  run.onFailure = [&](const std::string& t) { boxes.push_back(t); };
  auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
  };

  // A complete day first, then the same day again with its sixth page not
  // served: the complete file stays, the details say so.
  ASSERT_EQ(run.run(0, 0, 40, folder, true, kNow), HistoryDownload::End::Done);
  const std::string complete = ReadBytes(path);
  ASSERT_EQ(CrLfLines(complete).size(), 721u);
  rig.drop = [&](const sim::RequestFrame& f) { return f.function == 'L' && test::RequestValue(f) == e.Slot * 720 + 50; };
  EXPECT_EQ(run.run(0, 1, 40, folder, true, kNow), HistoryDownload::End::CommFailed);
  EXPECT_EQ(ReadBytes(path), complete);
  EXPECT_TRUE(run.details().ends_with(path.string() + "\r\n  \u00E9chec communication\r\n"
                                      "  fichier existant conserv\u00E9 (721 lignes)\r\n"))
      << run.details();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Echec communication : " + path.string()}));
  EXPECT_EQ(entries(), 1);  // no temporary left beside it

  // The cut day holds 51 lines: an older file of as many is kept, a shorter
  // one (or none) is replaced by the 51 lines received.
  const struct {
    int olderLines;  // -1: no older file
    bool kept;
  } cases[] = {{51, true}, {50, false}, {1, false}, {-1, false}};
  for (const auto& c : cases) {
    std::filesystem::remove(path);
    std::string older;
    for (int k = 0; k < c.olderLines; ++k) older += "older " + std::to_string(k) + "\r\n";
    if (c.olderLines >= 0) test::WriteBytes(path, older);
    boxes.clear();
    EXPECT_EQ(run.run(0, 0, 40, folder, true, kNow), HistoryDownload::End::CommFailed) << c.olderLines;
    const std::string now = ReadBytes(path);
    if (c.kept) {
      EXPECT_EQ(now, older) << c.olderLines;
    } else {
      const auto lines = CrLfLines(now);
      ASSERT_EQ(lines.size(), 51u) << c.olderLines;
      EXPECT_EQ(now, complete.substr(0, now.size())) << c.olderLines;
      EXPECT_TRUE(run.details().ends_with("  \u00E9chec communication\r\n")) << run.details();
    }
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(entries(), 1);
  }
}

TEST_F(HistoryDownloadTest, SlotsOutsideTheMemoryGetALineAndNoFile) {
  BoardRig rig(s, Config());
  s.DayTable.fill(EmptyDayEntry());
  s.DayTable[0] = DayEntry{45, 1, 1, 27, 0};
  s.DayTable[1] = DayEntry{-1, 2, 1, 27, 0};
  s.DayTable[2] = DayEntry{44, 3, 1, 27, 0};
  HistoryDownload run(s, rig.asker());
  EXPECT_EQ(run.run(0, 2, 3, folder, true, kNow), HistoryDownload::End::Done);
  EXPECT_FALSE(std::filesystem::exists(folder / "0012_20270101.log"));
  EXPECT_FALSE(std::filesystem::exists(folder / "0012_20270102.log"));
  EXPECT_TRUE(std::filesystem::exists(folder / "0012_20270103.log"));
  const auto pages = rig.values('L');
  ASSERT_EQ(pages.size(), 72u);
  EXPECT_EQ(pages.front(), 31680);
  EXPECT_EQ(pages.back(), 32390);  // slot 44's last page is the highest 16-bit one
  EXPECT_NE(run.details().find("emplacement 45 "), std::string::npos);
  EXPECT_NE(run.details().find("emplacement -1 "), std::string::npos);
}

TEST_F(HistoryDownloadTest, WithoutOverwriteAnExistingFileIsKept) {
  BoardRig rig(s, Config());
  readTable(rig);
  const DayEntry e = s.DayTable[39];
  const auto path = HistoryFileName(folder, kAddress, e.Year + 2000, e.Month, e.Day);
  test::WriteBytes(path, "older\r\n");
  HistoryDownload run(s, rig.asker());
  EXPECT_EQ(run.run(39, 39, 40, folder, false, kNow), HistoryDownload::End::Done);
  EXPECT_EQ(ReadBytes(path), "older\r\n");
  EXPECT_TRUE(rig.values('L').empty());
  EXPECT_TRUE(run.details().ends_with(path.string() + "\r\n  existe d\u00E9j\u00E0\r\n"));
  EXPECT_EQ(run.run(39, 39, 40, folder, true, kNow), HistoryDownload::End::Done);
  EXPECT_EQ(CrLfLines(ReadBytes(path)).size(), 721u);
}

TEST_F(HistoryDownloadTest, FilesThatCannotBeWrittenEndTheRun) {
  BoardRig rig(s, Config());
  readTable(rig);
  const DayEntry e = s.DayTable[39];
  const auto path = HistoryFileName(folder, kAddress, e.Year + 2000, e.Month, e.Day);
  HistoryDownload run(s, rig.asker());
  std::vector<std::string> boxes;
  run.onFailure = [&](const std::string& t) { boxes.push_back(t); };

  // A folder that does not exist.
  const auto missing = folder / "missing";
  EXPECT_EQ(run.run(38, 39, 40, missing, true, kNow), HistoryDownload::End::FileFailed);
  const auto missingPath = HistoryFileName(missing, kAddress, 2027, 1, 4);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Impossible de cr\u00E9er le fichier " + missingPath.string() + " : aucun fichier ou dossier de ce nom ; choisissez un autre nom ou un autre dossier");
  EXPECT_NE(run.details().find("  " + boxes[0] + "\r\n"), std::string::npos) << run.details();
  EXPECT_TRUE(rig.values('L').empty());
  EXPECT_EQ(run.details().find(" ok "), std::string::npos);
  EXPECT_FALSE(run.busy());

  // A full disk in the middle of the day: the older file of that name stays.
  test::WriteBytes(path, "older\r\n");
  int writes = 0;
  AtomicFile::faultForTests() = [&](AtomicFile::Step step) { return step == AtomicFile::Step::Write && ++writes == 300; };
  boxes.clear();
  EXPECT_EQ(run.run(39, 39, 40, folder, true, kNow), HistoryDownload::End::FileFailed);
  EXPECT_EQ(ReadBytes(path), "older\r\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].empty());
  EXPECT_EQ(run.details().find(" ok "), std::string::npos) << run.details();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// The writer's failures: a write in the middle of the day, the flush to the
// disk, the rename into place. The box of the download and of the one-day
// loader, and the download's details, give the writer's own reason, naming
// the file and the system's words; the older file stays.
struct WriteFault {
  AtomicFile::Step step;
  int nth;           // the step's call that fails
  const char* what;  // the writer's words
  int error;         // the system's reason
};
constexpr WriteFault kWriteFaults[] = {
    {AtomicFile::Step::Write, 300, "Ecriture impossible dans le fichier", ENOSPC},
    {AtomicFile::Step::Sync, 1, "Ecriture impossible dans le fichier", EIO},
    {AtomicFile::Step::Rename, 1, "Impossible de remplacer le fichier", EACCES},
};

std::string WriteFaultText(const WriteFault& c, const std::filesystem::path& file) {
  return std::string(c.what) + " " + file.string() + " (" + SystemErrorText(c.error) + ")";
}

void InjectWriteFault(const WriteFault& c) {
  AtomicFile::faultForTests() = [c, calls = 0](AtomicFile::Step step) mutable {
    return step == c.step && ++calls == c.nth;
  };
}

TEST_F(HistoryDownloadTest, AFailedWriteSaysWhyInItsBoxAndTheDetails) {
  BoardRig rig(s, Config());
  readTable(rig);
  const DayEntry e = s.DayTable[39];
  const auto path = HistoryFileName(folder, kAddress, e.Year + 2000, e.Month, e.Day);
  for (const WriteFault& c : kWriteFaults) {
    SCOPED_TRACE(c.what + std::string(" #") + std::to_string(c.nth));
    test::WriteBytes(path, "older\r\n");
    HistoryDownload run(s, rig.asker());
    std::vector<std::string> boxes;
    run.onFailure = [&](const std::string& t) { boxes.push_back(t); };
    InjectWriteFault(c);
    EXPECT_EQ(run.run(39, 39, 40, folder, true, kNow), HistoryDownload::End::FileFailed);
    AtomicFile::faultForTests() = nullptr;
    const std::string why = WriteFaultText(c, path);
    EXPECT_EQ(boxes, std::vector<std::string>{why});
    EXPECT_NE(run.details().find("  " + why + "\r\n"), std::string::npos) << run.details();
    EXPECT_EQ(ReadBytes(path), "older\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

TEST_F(HistoryDownloadTest, AFailedWriteOfTheOneDayLoaderSaysWhyInItsBox) {
  BoardRig rig(s, Config());
  s.LogStartSample = 13 * 720;
  s.LogHeaderText = "05/01/2027";
  s.LogDay = 5;
  const auto path = folder / "day.log";
  for (const WriteFault& c : kWriteFaults) {
    SCOPED_TRACE(c.what + std::string(" #") + std::to_string(c.nth));
    test::WriteBytes(path, "older\r\n");
    OneDayLoader loader(s, rig.asker());
    std::vector<std::string> boxes;
    loader.onFailure = [&](const std::string& t) { boxes.push_back(t); };
    InjectWriteFault(c);
    EXPECT_EQ(loader.run(path), OneDayLoader::End::FileFailed);
    AtomicFile::faultForTests() = nullptr;
    EXPECT_EQ(boxes, std::vector<std::string>{WriteFaultText(c, path)});
    EXPECT_EQ(ReadBytes(path), "older\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

TEST_F(HistoryDownloadTest, EmptyListsAndReversedRangesDownloadNothing) {
  BoardRig rig(s, Config());
  HistoryDownload run(s, rig.asker());
  EXPECT_EQ(run.run(-1, -1, 0, folder, true, kNow), HistoryDownload::End::NoDays);
  readTable(rig);
  EXPECT_EQ(run.run(5, 4, 40, folder, true, kNow), HistoryDownload::End::BadRange);
  EXPECT_TRUE(rig.values('L').empty());
  EXPECT_TRUE(run.details().empty());
}

TEST_F(HistoryDownloadTest, EqualDatesShareOneFileTheLaterWins) {
  BoardRig rig(s, Config());
  s.DayTable.fill(EmptyDayEntry());
  s.DayTable[0] = DayEntry{13, 5, 1, 27, 0};
  s.DayTable[1] = DayEntry{12, 5, 1, 27, 0};  // the same date in another slot
  HistoryDownload run(s, rig.asker());
  EXPECT_EQ(run.run(0, 1, 2, folder, true, kNow), HistoryDownload::End::Done);
  EXPECT_EQ(rig.values('L').size(), 144u);
  EXPECT_EQ(rig.values('L')[72], 12 * 720);
  // Slot 12 holds 04/01/2027 on this board: every sample carries day 4, so
  // the file of the 5th holds only zero lines with that marker.
  const auto lines = CrLfLines(ReadBytes(folder / "0012_20270105.log"));
  ASSERT_EQ(lines.size(), 721u);
  EXPECT_EQ(lines[1], " 0  0  0  0  0  0  0  0  0  4");
}

// A day the board's table holds twice is decided by its later entry in every
// mode: the panel's (with and without "Sovrascrivi") and tarn-fetch's, which
// keeps a complete day. The earlier entry's file, written by the same run, is
// no file "already there" for the later one.
TEST_F(HistoryDownloadTest, ADayHeldTwiceIsDecidedByItsLaterEntryInEveryMode) {
  const DayEntry earlier{13, 4, 1, 27, 0}, later{12, 4, 1, 27, 0};  // 04/01/2027, not today
  const DayEntry after{14, 6, 1, 27, 0};                           // the newest day, not asked for
  // The later entry alone: the file the day must hold.
  std::string wanted;
  {
    BoardRig rig(s, Config());
    s.DayTable.fill(EmptyDayEntry());
    s.DayTable[0] = later;
    s.DayTable[1] = after;
    const auto alone = test::FreshFolder("twice-alone");
    HistoryDownload run(s, rig.asker());
    ASSERT_EQ(run.run(0, 0, 2, alone, true, kNow), HistoryDownload::End::Done);
    wanted = ReadBytes(alone / "0012_20270104.log");
    ASSERT_EQ(CrLfLines(wanted).size(), 721u);
  }
  const struct {
    const char* mode;
    HistoryDownload::Existing existing;
  } modes[] = {{"Keep", HistoryDownload::Existing::Keep},
               {"Replace", HistoryDownload::Existing::Replace},
               {"KeepComplete", HistoryDownload::Existing::KeepComplete}};
  for (const auto& m : modes) {
    BoardRig rig(s, Config());
    s.DayTable.fill(EmptyDayEntry());
    s.DayTable[0] = earlier;
    s.DayTable[1] = later;
    s.DayTable[2] = after;
    const auto twice = test::FreshFolder(std::string("twice-") + m.mode);
    HistoryDownload run(s, rig.asker());
    EXPECT_EQ(run.run(0, 1, 3, twice, m.existing, kNow), HistoryDownload::End::Done) << m.mode;
    EXPECT_EQ(rig.values('L').size(), 144u) << m.mode;
    EXPECT_TRUE(ReadBytes(twice / "0012_20270104.log") == wanted) << m.mode << ": the earlier entry decided the day";
  }
}

TEST(OneDayLoaderTest, WritesTheDayWithoutConsumptionAfterTheDate) {
  Shared s;
  BoardRig rig(s, Config());
  const auto folder = test::FreshFolder("rdlog");
  s.LogStartSample = 13 * 720;
  s.LogHeaderText = "05/01/2027";
  s.LogDay = 5;
  OneDayLoader loader(s, rig.asker());
  std::vector<std::string> echoed;
  loader.onLine = [&](const std::string& l) { echoed.push_back(l); };
  EXPECT_EQ(loader.run(folder / "day.log"), OneDayLoader::End::Done);
  const auto lines = CrLfLines(ReadBytes(folder / "day.log"));
  ASSERT_EQ(lines.size(), 721u);
  EXPECT_EQ(lines[0], "05/01/2027");
  EXPECT_EQ(echoed, lines);
  const auto model = CrLfLines(test::ModelLogFile(rig.board, 12, 5, 1, 2027, 13, 2, false));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            std::vector<std::string>(model.begin() + 1, model.end()));

  // A stop ends it after the current page; a start beyond the 16-bit range asks nothing.
  rig.everyTick = [&] {
    if (s.LogSampleIndex == 13 * 720 + 20) loader.requestStop();
  };
  EXPECT_EQ(loader.run(folder / "day.log"), OneDayLoader::End::Stopped);
  EXPECT_EQ(CrLfLines(ReadBytes(folder / "day.log")).size(), 31u);
  // A failed page does not replace a file that holds more: the stopped one of 31 lines stays.
  rig.everyTick = nullptr;
  rig.drop = [](const sim::RequestFrame& f) { return f.function == 'L' && test::RequestValue(f) == 13 * 720 + 10; };
  std::vector<std::string> boxes;
  loader.onFailure = [&](const std::string& t) { boxes.push_back(t); };
  const std::string stopped = ReadBytes(folder / "day.log");
  EXPECT_EQ(loader.run(folder / "day.log"), OneDayLoader::End::CommFailed);
  EXPECT_EQ(ReadBytes(folder / "day.log"), stopped);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Echec communication : " + (folder / "day.log").string() +
                                             "\nfichier existant conserv\u00E9 (31 lignes)"}));
  rig.drop = nullptr;
  rig.requests.clear();
  s.LogStartSample = 32767 - 700;
  EXPECT_EQ(loader.run(folder / "day.log"), OneDayLoader::End::BadStart);
  EXPECT_TRUE(rig.requests.empty());
  std::filesystem::remove_all(folder);
}

TEST(FindEntryOfDayTest, FindsTodayOrFails) {
  Shared s;
  BoardRig rig(s, Config());
  EXPECT_EQ(FindEntryOfDay(s, rig.asker(), ClockTime{2027, 1, 3}), std::optional<int>(2));
  EXPECT_EQ(rig.values('T'), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FindEntryOfDay(s, rig.asker(), ClockTime{2025, 1, 3}), std::optional<int>(-1));
  rig.drop = [](const sim::RequestFrame&) { return true; };
  EXPECT_EQ(FindEntryOfDay(s, rig.asker(), ClockTime{2027, 1, 3}), std::nullopt);
}

}  // namespace
}  // namespace tarn
