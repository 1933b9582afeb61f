// The downloads against the simulated board through the link session: the real
// poll machine, frame receiver, decoders and waits, with the board in this
// process on a virtual clock (25 ms a tick, no wait for the wall clock): a
// history ending in early January (40 days across a new year, the newest in
// slot 13 of the board's ring), a day with bad check bytes, a hang-up in the
// middle of a day, and the event window stopped after the last stored event.
// One plain day goes end to end over a pseudo-terminal to tarn-sim, through
// the serial port, as the proof that the real path works.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "LinkRig.h"
#include "TestFiles.h"
#include "common/HistoryFile.h"
#include "platform/RequestWaiter.h"
#include "platform/testing/FakeMessages.h"
#include "records/EventDownload.h"
#include "records/HistoryDownload.h"
#include "records/frmDownLEvenement.h"
#include "support/Watchdog.h"

namespace tarn {
namespace {

using test::CrLfLines;
using test::ReadBytes;

constexpr std::int16_t kNumber = 1234;
const ClockTime kNow{2027, 1, 5, 9, 8, 7};

sim::BoardConfig Config() {
  sim::BoardConfig c;
  c.number = kNumber;
  c.historyEnd = {2027, 1, 5};
  return c;
}

class RecordsAgainstSim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = std::filesystem::path(dir.path().toStdString());
  }

  // tarn-sim over a pseudo-terminal. A request takes 9 ticks: its frame, the
  // tick that finds the reply, and 7 through the machine's idle states; at
  // the panel's 25 ms a day would take 16 s. The rig keeps the 25 ms only
  // while a frame waits for its reply (a try gives the simulator 400 ms);
  // the idle ticks run on every pass of the event loop.
  bool start() {
    const std::vector<std::string> args{"--number", std::to_string(kNumber), "--history-end", "2027-01-05"};
    std::string error;
    if (!rig.start(args, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    rig.paceTicksByTheLine();
    return connect();
  }
  // The board of `config` in this process, lost at virtual time `hangupAtMs`.
  bool startInProcess(const sim::BoardConfig& config = Config(), std::int64_t hangupAtMs = -1) {
    rig.startInProcess(config, hangupAtMs);
    return connect();
  }
  bool connect() {
    rig.shared.ControllerAddress = kNumber;
    rig.shared.ControllerVersion = 2;
    return rig.connect();
  }

  // Asks as a window does, through the real RequestWaiter on the rig's link
  // session (which ticks by itself); on a dead link it fails at once.
  Outcome ask(Request r) {
    const testing::Watchdog dog(std::chrono::seconds(10), "a request to the board");
    return waiter.ask(rig.shared, r);
  }
  DownloadAsker asker() {
    return [this](Request r) { return ask(r); };
  }

  // The day of list item `item` as the board's model gives it.
  std::string modelFile(int item) const {
    const sim::Board model(Config(), [] { return std::int64_t{0}; });
    const DayEntry& e = rig.shared.DayTable[static_cast<std::size_t>(item)];
    return test::ModelLogFile(model, kNumber, e.Day, e.Month, e.Year + 2000, e.Slot, 2);
  }
  std::filesystem::path fileOf(int item) const {
    const DayEntry& e = rig.shared.DayTable[static_cast<std::size_t>(item)];
    return HistoryFileName(folder, kNumber, e.Year + 2000, e.Month, e.Day);
  }

  QTemporaryDir dir;
  std::filesystem::path folder;
  sim::LinkRig rig;
  RequestWaiter waiter{rig.session.events()};
};

TEST_F(RecordsAgainstSim, FirstMiddleAndLastDaysEqualTheBoardsModel) {
  ASSERT_TRUE(startInProcess());
  Shared& s = rig.shared;
  ASSERT_TRUE(ReadDayTable(s, asker()));
  SortDayTable(s.DayTable);
  const DateLists lists = BuildDateLists(s.DayTable);
  ASSERT_EQ(lists.items.size(), 40u);
  EXPECT_EQ(lists.items.front(), "27/11/2026");
  EXPECT_EQ(lists.items[35], "01/01/2027");
  EXPECT_EQ(lists.items.back(), "05/01/2027");
  EXPECT_EQ(s.DayTable[39].Slot, 13);  // the newest day is not in slot 39 nor 0

  HistoryDownload run(s, asker());
  for (int item : {0, 20, 39}) {
    ASSERT_EQ(run.run(item, item, 40, folder, true, kNow), HistoryDownload::End::Done) << run.details();
    EXPECT_EQ(ReadBytes(fileOf(item)), modelFile(item)) << "item " << item;
  }
}

// The real path: serial port, pseudo-terminal, simulator process.
TEST_F(RecordsAgainstSim, OneDayOverAPseudoTerminalEqualsTheBoardsModel) {
  ASSERT_TRUE(start());
  Shared& s = rig.shared;
  s.DayTable.fill(EmptyDayEntry());
  s.DayTable[0] = DayEntry{13, 5, 1, 27, 0};  // the board's newest day
  HistoryDownload run(s, asker());
  ASSERT_EQ(run.run(0, 0, 1, folder, true, kNow), HistoryDownload::End::Done) << run.details();
  EXPECT_EQ(ReadBytes(fileOf(0)), modelFile(0));
  EXPECT_TRUE(rig.linkErrors.empty());
}

TEST_F(RecordsAgainstSim, BadCheckBytesGiveTheSameFile) {
  sim::BoardConfig config = Config();
  config.badLrcEvery = 5;
  ASSERT_TRUE(startInProcess(config));
  Shared& s = rig.shared;
  s.DayTable.fill(EmptyDayEntry());
  s.DayTable[0] = DayEntry{13, 5, 1, 27, 0};  // the board's newest day
  const std::size_t before = rig.written.size();
  HistoryDownload run(s, asker());
  ASSERT_EQ(run.run(0, 0, 1, folder, true, kNow), HistoryDownload::End::Done) << run.details();
  EXPECT_EQ(ReadBytes(fileOf(0)), modelFile(0));
  // Every fifth reply was refused and asked again.
  EXPECT_GE(rig.written.size() - before, 72u + 72u / 5);
}

TEST_F(RecordsAgainstSim, HangUpMidDayLeavesAShortFileAndASecondRunFailsAtOnce) {
  ASSERT_TRUE(startInProcess(Config(), 4000));
  Shared& s = rig.shared;
  s.DayTable.fill(EmptyDayEntry());
  s.DayTable[0] = DayEntry{13, 5, 1, 27, 0};
  HistoryDownload run(s, asker());
  std::vector<std::string> boxes;
  run.onFailure = [&](const std::string& t) { boxes.push_back(t); };
  EXPECT_EQ(run.run(0, 0, 1, folder, true, kNow), HistoryDownload::End::CommFailed);
  const std::string bytes = ReadBytes(fileOf(0));
  const auto lines = CrLfLines(bytes);
  EXPECT_GT(lines.size(), 1u);
  EXPECT_LT(lines.size(), 721u);
  EXPECT_EQ((lines.size() - 1) % 10, 0u);
  EXPECT_EQ(bytes, modelFile(0).substr(0, bytes.size()));  // what came is right
  EXPECT_EQ(boxes, (std::vector<std::string>{"Echec communication : " + fileOf(0).string()}));

  const std::size_t written = rig.written.size();
  const int ticks = rig.ticks;
  EXPECT_EQ(run.run(0, 0, 1, folder, true, kNow), HistoryDownload::End::CommFailed);
  EXPECT_EQ(rig.written.size(), written);
  EXPECT_EQ(rig.ticks, ticks);
  EXPECT_EQ(ReadBytes(fileOf(0)), bytes);  // the short file of the first run stays
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(RecordsAgainstSim, EventWindowStoppedAfterTheLastStoredEvent) {
  ASSERT_TRUE(startInProcess());
  Shared& s = rig.shared;
  FakeMessages messages;
  s.EventFileName = (folder / "board.evn").string();
  // The window waits on the rig's own link session, which ticks by itself.
  frmDownLEvenement w(s, rig.session.events(), messages, nullptr, [] { return kNow; });
  // The click comes after a tick, as a user's would between two ticks.
  QObject watch;
  QObject::connect(&rig.session, &LinkSession::ticked, &watch, [&] {
    if (s.EventRequest == kPending && s.EventIndex == sim::kStoredEvents + 1)
      QTest::mouseClick(w.findChild<QPushButton*>("cmdAnnulla"), Qt::LeftButton);
  });
  const testing::Watchdog dog(std::chrono::seconds(60), "the event download window");
  w.exec();
  EXPECT_EQ(w.lastEnd(), EventDownload::End::Stopped);
  EXPECT_TRUE(messages.boxes.empty());
  const auto lines = CrLfLines(ReadBytes(folder / "board.evn"));
  ASSERT_EQ(lines.size(), 1u + sim::kStoredEvents);
  EXPECT_EQ(lines[0], "05/01/2027  09.08.07  Tarn Control2 N\xB0 1234");
  const sim::Board model(Config(), [] { return std::int64_t{0}; });
  for (int n = 0; n < sim::kStoredEvents; ++n) {
    const sim::Bytes d = model.eventData(n);
    auto w16 = [&](std::size_t at) { return static_cast<std::int16_t>(d[at] | d[at + 1] << 8); };
    EventRecord e;
    e.S1 = w16(0); e.SP = w16(2); e.S3 = w16(4); e.S4 = w16(6); e.S5 = w16(8);
    e.Consumption = w16(10);
    e.Phase = d[12]; e.Day = d[13]; e.Month = d[14]; e.Year = d[15]; e.Hour = d[16]; e.Minute = d[17];
    e.Fault1 = d[18]; e.Fault2 = d[19]; e.Fault3 = d[20]; e.Code = d[21];
    EXPECT_EQ(lines[static_cast<std::size_t>(n) + 1], EventLine(n, e)) << n;
  }
  EXPECT_EQ(w.findChild<QLabel*>("Label2")->text().left(4).toStdString(), "047 ");
}

}  // namespace
}  // namespace tarn
