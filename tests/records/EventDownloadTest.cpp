// The event file and the event download: the golden file, the line edge
// cases, stops and failures, through a fake asker and through the real poll
// machine against the board model.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "TestFiles.h"
#include "common/SystemErrorText.h"
#include "common/AtomicFile.h"
#include "records/EventDownload.h"

namespace tarn {
namespace {

using test::CrLfLines;
using test::ReadBytes;

// Builds an EventRecord from plain ints, narrowing each to its field's width; t fills S1, SP, S3,
// S4 and S5 in that order and f fills Fault1 to Fault3, so a whole record fits on one line of a
// test.
EventRecord Ev(int day, int month, int year, int hour, int minute, std::array<int, 5> t, std::array<int, 3> f,
               int cons, int phase, int code) {
  EventRecord e;
  e.Day = static_cast<std::uint8_t>(day);
  e.Month = static_cast<std::uint8_t>(month);
  e.Year = static_cast<std::uint8_t>(year);
  e.Hour = static_cast<std::uint8_t>(hour);
  e.Minute = static_cast<std::uint8_t>(minute);
  e.S1 = static_cast<std::int16_t>(t[0]);
  e.SP = static_cast<std::int16_t>(t[1]);
  e.S3 = static_cast<std::int16_t>(t[2]);
  e.S4 = static_cast<std::int16_t>(t[3]);
  e.S5 = static_cast<std::int16_t>(t[4]);
  e.Fault1 = static_cast<std::uint8_t>(f[0]);
  e.Fault2 = static_cast<std::uint8_t>(f[1]);
  e.Fault3 = static_cast<std::uint8_t>(f[2]);
  e.Consumption = static_cast<std::int16_t>(cons);
  e.Phase = static_cast<std::uint8_t>(phase);
  e.Code = static_cast<std::uint8_t>(code);
  return e;
}

// The download's clock reading; the header tests expect it printed day first as "05/01/2027
// 09.08.07".
const ClockTime kDownloadTime{2027, 1, 5, 9, 8, 7};

// The board of the golden file: events 0, 7 and 999 stored; 1, 2 and 3 carry
// days 0, 32 and 99; every other slot is empty (day 255).
std::map<int, EventRecord> GoldenEvents() {
  return {
      {0, Ev(31, 12, 26, 23, 59, {7, -5, 999, 123, 0}, {0, 4, 255}, 0, 3, 12)},
      {1, Ev(0, 5, 7, 1, 1, {1, 1, 1, 1, 1}, {0, 0, 0}, 1, 1, 1)},
      {2, Ev(32, 5, 7, 1, 1, {1, 1, 1, 1, 1}, {0, 0, 0}, 1, 1, 1)},
      {3, Ev(99, 99, 99, 1, 1, {1, 1, 1, 1, 1}, {0, 0, 0}, 1, 1, 1)},
      {7, Ev(20, 5, 7, 15, 33, {52, 61, -5, 999, 40}, {0, 4, 0}, 1234, 3, 12)},
      {999, Ev(1, 1, 27, 0, 0, {-40, -1, 0, 1, 10}, {1, 2, 3}, -12, 255, 0)},
  };
}

// Stands in for the asker that EventDownload calls: on each request it records the index the
// download put in Shared::EventIndex, lets hook fail or stop that index, and otherwise writes the
// stored record, or one with every byte 255 and every word -1, into Shared::Event, which is where
// the download reads it.
struct FakeEventBoard {
  explicit FakeEventBoard(Shared& s) : s(s), events(GoldenEvents()) {}
  Outcome operator()(Request r) {
    EXPECT_EQ(r, Request::Event);
    asked.push_back(s.EventIndex);
    if (hook) {
      const Outcome o = hook(s.EventIndex);
      if (o != Outcome::Ok) return o;
    }
    const auto it = events.find(s.EventIndex);
    // A slot missing from the map gets day 255, which the download leaves out of the file, as the
    // golden test's count of three written events shows.
    s.Event = it != events.end() ? it->second : Ev(255, 255, 255, 255, 255, {-1, -1, -1, -1, -1}, {255, 255, 255}, -1, 255, 255);
    return Outcome::Ok;
  }
  Shared& s;
  std::map<int, EventRecord> events;
  std::vector<int> asked;
  std::function<Outcome(int)> hook;  // may fail or stop the request of an event
};

class EventDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder named after the test, removed again in TearDown.
    folder = test::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    s.ControllerAddress = 12;
  }
  void TearDown() override {
    // Clears any fault injected into AtomicFile so that a failing test cannot carry it into the
    // next one.
    AtomicFile::faultForTests() = nullptr;
    std::filesystem::remove_all(folder);
  }
  Shared s;
  std::filesystem::path folder;
};

TEST_F(EventDownloadTest, FileEqualsTheGoldenFile) {
  FakeEventBoard board(s);
  EventDownload run(s, std::ref(board));
  std::vector<std::string> labels;
  run.onLabel = [&](const std::string& l) { labels.push_back(l); };
  EXPECT_EQ(run.run(folder / "a.evn", kDownloadTime), EventDownload::End::Done);
  EXPECT_EQ(ReadBytes(folder / "a.evn"), ReadBytes(std::filesystem::path(TARN_FIXTURES_DIR) / "records/events.evn"));
  // All 1000 slots are asked, 0 through 999, though only three are written; the last label still
  // carries event 999's number, date and time.
  EXPECT_EQ(board.asked.size(), 1000u);
  EXPECT_EQ(board.asked.back(), 999);
  EXPECT_EQ(run.eventsWritten(), 3);
  EXPECT_EQ(labels.back(), "999 01/01/27 00:00\r\n");
}

TEST_F(EventDownloadTest, LineEdgeCases) {
  struct Case {
    int number;
    EventRecord e;
    const char* line;
  } cases[] = {
      {7, Ev(20, 5, 7, 15, 33, {52, 61, -5, 999, 40}, {0, 4, 0}, 1234, 3, 12),
       "007 20/05/07 15:33 52 61 -05 999 40 00 04 00 001234 03 12 "},
      {5, Ev(31, 1, 0, 0, 5, {5, 123, 0, -123, 998}, {255, 0, 9}, 0, 0, 255),
       "005 31/01/00 00:05 05 123 00 -123 998 255 00 09 000000 00 255 "},
      {123, Ev(9, 9, 99, 9, 9, {-32768, 32767, 997, 10, -10}, {1, 1, 1}, 32767, 10, 100),
       "123 09/09/99 09:09 -32768 32767 997 10 -10 01 01 01 032767 10 100 "},
  };
  // Values are padded to two digits with the sign before the padding ("-05"), wider values are
  // printed whole, the event number takes three digits and the consumption six ("001234",
  // "000000"), and every line ends with a blank.
  for (const auto& c : cases) EXPECT_EQ(EventLine(c.number, c.e), c.line);
  // The header gives the date day first with a four-digit year, the time with dots, and the
  // address after the Latin-1 degree byte; a positive address has a blank before it and -3 has
  // none.
  EXPECT_EQ(EventHeaderLine(kDownloadTime, 12), "05/01/2027  09.08.07  Tarn Control2 N\xB0 12");
  EXPECT_EQ(EventHeaderLine(ClockTime{2026, 12, 31, 23, 0, 5}, -3), "31/12/2026  23.00.05  Tarn Control2 N\xB0-3");
  // Only the day decides whether a slot is stored: 1 and 31 count even with month and year 0,
  // while 0 and 32 do not.
  EXPECT_TRUE(IsStoredEvent(Ev(31, 0, 0, 0, 0, {}, {}, 0, 0, 0)));
  EXPECT_TRUE(IsStoredEvent(Ev(1, 0, 0, 0, 0, {}, {}, 0, 0, 0)));
  EXPECT_FALSE(IsStoredEvent(Ev(0, 1, 1, 0, 0, {}, {}, 0, 0, 0)));
  EXPECT_FALSE(IsStoredEvent(Ev(32, 1, 1, 0, 0, {}, {}, 0, 0, 0)));
}

TEST_F(EventDownloadTest, StopWhileWaitingForEventTen) {
  FakeEventBoard board(s);
  // Twelve stored events with days 1 to 12, so each one yields a line.
  for (int n = 0; n < 12; ++n) board.events[n] = Ev(1 + n, 1, 27, 0, n, {n, n, n, n, n}, {0, 0, 0}, n, 0, 0);
  EventDownload run(s, std::ref(board));
  board.hook = [&](int n) {
    if (n != 10) return Outcome::Ok;
    // The stop is requested from inside the request of event 10, which then reports Cancelled as a
    // waiter ending on a stop would.
    run.requestStop();  // "&Fermer" during the wait; the waiter ends it as cancelled
    return Outcome::Cancelled;
  };
  EXPECT_EQ(run.run(folder / "a.evn", kDownloadTime), EventDownload::End::Stopped);
  const auto lines = CrLfLines(ReadBytes(folder / "a.evn"));
  // The header plus events 0 to 9: event 10 was asked but never written, and nothing after it was
  // asked.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[10].substr(0, 4), "009 ");
  EXPECT_EQ(board.asked.back(), 10);
}

TEST_F(EventDownloadTest, FailureAtEventThreeWritesNoRepeatedLine) {
  FakeEventBoard board(s);
  for (int n = 0; n < 5; ++n) board.events[n] = Ev(1 + n, 1, 27, 0, n, {n, n, n, n, n}, {0, 0, 0}, n, 0, 0);
  // The hook fails before the fake sets Shared::Event, so it still holds event 2's record; the
  // download must not write that again as event 3.
  board.hook = [](int n) { return n == 3 ? Outcome::Failed : Outcome::Ok; };
  EventDownload run(s, std::ref(board));
  std::vector<std::string> boxes;
  run.onFailure = [&](const std::string& t) { boxes.push_back(t); };
  EXPECT_EQ(run.run(folder / "a.evn", kDownloadTime), EventDownload::End::CommFailed);
  const auto lines = CrLfLines(ReadBytes(folder / "a.evn"));
  ASSERT_EQ(lines.size(), 4u);  // header, events 0, 1 and 2: event 2's values are not written again
  EXPECT_EQ(lines[3].substr(0, 4), "002 ");
  // The box gives the failing event's number padded to three digits, as in the file's lines.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Echec communication (\u00E9v\u00E8nement 003)"}));
  EXPECT_EQ(board.asked.back(), 3);
}

TEST_F(EventDownloadTest, FilesThatCannotBeWrittenLeaveTheOlderOne) {
  FakeEventBoard board(s);
  EventDownload run(s, std::ref(board));
  std::vector<std::string> boxes;
  run.onFailure = [&](const std::string& t) { boxes.push_back(t); };
  // The folder does not exist, so the file cannot be created: the box gives the system's reason
  // and the advice, and not one event is asked.
  EXPECT_EQ(run.run(folder / "missing" / "a.evn", kDownloadTime), EventDownload::End::FileFailed);
  EXPECT_EQ(boxes.at(0), "Impossible de cr\u00E9er le fichier " + (folder / "missing" / "a.evn").string() +
                            " : aucun fichier ou dossier de ce nom ; choisissez un autre nom ou un autre dossier");
  EXPECT_TRUE(board.asked.empty());

  test::WriteBytes(folder / "a.evn", "older\r\n");
  int writes = 0;
  // Fails the third write call; the older file must stay untouched and no temporary file may be
  // left beside it, so the folder holds exactly one entry.
  AtomicFile::faultForTests() = [&](AtomicFile::Step step) { return step == AtomicFile::Step::Write && ++writes == 3; };
  EXPECT_EQ(run.run(folder / "a.evn", kDownloadTime), EventDownload::End::FileFailed);
  EXPECT_EQ(ReadBytes(folder / "a.evn"), "older\r\n");
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// A write that fails in the middle of the file, the flush to the disk and the
// rename into place: the box and the file's line give the writer's own reason,
// which names the file and the system's words, and the older file stays.
TEST_F(EventDownloadTest, AFailedWriteSaysWhyInItsBoxAndItsLine) {
  const std::filesystem::path path = folder / "a.evn";
  const struct {
    AtomicFile::Step step;
    int nth;           // the step's call that fails
    const char* what;  // the writer's words
    int error;         // the system's reason
  } cases[] = {
      {AtomicFile::Step::Write, 3, "Ecriture impossible dans le fichier", ENOSPC},
      {AtomicFile::Step::Sync, 1, "Ecriture impossible dans le fichier", EIO},
      {AtomicFile::Step::Rename, 1, "Impossible de remplacer le fichier", EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what + std::string(" #") + std::to_string(c.nth));
    test::WriteBytes(path, "older\r\n");
    FakeEventBoard board(s);
    EventDownload run(s, std::ref(board));
    std::vector<std::string> boxes;
    run.onFailure = [&](const std::string& t) { boxes.push_back(t); };
    int calls = 0;
    // Each case fails the nth call of one step, and the fault is cleared right after the run so it
    // touches only that run.
    AtomicFile::faultForTests() = [&](AtomicFile::Step step) { return step == c.step && ++calls == c.nth; };
    EXPECT_EQ(run.run(path, kDownloadTime), EventDownload::End::FileFailed);
    AtomicFile::faultForTests() = nullptr;
    // The expected reason is the writer's words, the path and the system's message for the errno
    // in brackets; the same text appears in the box and, after "échec écriture : ", as a line of
    // details().
    const std::string why = std::string(c.what) + " " + path.string() + " (" + SystemErrorText(c.error) + ")";
    EXPECT_EQ(boxes, std::vector<std::string>{why});
    EXPECT_NE(run.details().find("\u00E9chec \u00E9criture : " + why + "\r\n"), std::string::npos) << run.details();
    EXPECT_EQ(ReadBytes(path), "older\r\n");
    // Only the older a.evn remains after each of the three failures.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

TEST_F(EventDownloadTest, LinesEqualTheBoardsRecordsThroughThePollMachine) {
  // Runs the download against the board model through the poll machine instead of the fake; board
  // number 12 equals the controller address set in SetUp.
  sim::BoardConfig config;
  config.number = 12;
  config.historyEnd = {2027, 1, 5};
  test::BoardRig rig(s, config);
  EventDownload run(s, rig.asker());
  ASSERT_EQ(run.run(folder / "a.evn", kDownloadTime), EventDownload::End::Done);
  const auto lines = CrLfLines(ReadBytes(folder / "a.evn"));
  // The header plus one line per stored event, slots 0 to kStoredEvents - 1 in order.
  ASSERT_EQ(lines.size(), 1u + sim::kStoredEvents);
  for (int n = 0; n < sim::kStoredEvents; ++n) {
    // The record decoded from the board's bytes by the test itself.
    const sim::Bytes d = rig.board.eventData(n);
    // Reads a little-endian signed 16-bit word at byte offset at; bytes 0xFB 0xFF give 0xFFFB,
    // which is -5 as int16_t.
    auto w = [&](std::size_t at) { return static_cast<std::int16_t>(d[at] | d[at + 1] << 8); };
    // The byte layout as the test reads it: words at offsets 0 to 8 for S1 to S5, the consumption
    // word at 10, phase at 12, date and time at 13 to 17, the three faults at 18 to 20 and the
    // code at 21.
    const EventRecord e = Ev(d[13], d[14], d[15], d[16], d[17], {w(0), w(2), w(4), w(6), w(8)}, {d[18], d[19], d[20]},
                             w(10), d[12], d[21]);
    EXPECT_EQ(lines[static_cast<std::size_t>(n) + 1], EventLine(n, e));
  }
  // One ask per slot, 1000 in all, as with the fake.
  EXPECT_EQ(rig.asks, 1000);
}

}  // namespace
}  // namespace tarn
