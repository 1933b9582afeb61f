// One controller fetched by tarn-fetch's run against the board in this
// process, on a virtual clock: the event file of the day, beside the day
// files, is the panel's event download byte for byte.

#include "fetch/FetchRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LinkRig.h"
#include "common/HistoryFile.h"
#include "fetch/FetchCommandLine.h"
#include "platform/ControllerDatabase.h"
#include "platform/RequestWaiter.h"
#include "records/EventDownload.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

constexpr std::int16_t kNumber = 1234;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

sim::BoardConfig Config() {
  sim::BoardConfig c;
  c.number = kNumber;
  c.freeze = true;
  c.historyEnd = sim::Date{2027, 1, 5};
  return c;
}

TEST(FetchRunTest, TheEventsOfTheDayAreThePanelsEventFile) {
  const testing::Watchdog dog(std::chrono::seconds(60), "the fetch");
  testing::TempDir dir("tarn-fetch-run");
  const fs::path logs = dir / "logs";
  fs::create_directories(logs);
  ControllerDatabase db;
  ASSERT_TRUE(db.open(dir / "TarnControl.db"));
  ControllerRow row;
  row.NTARN = kNumber;
  row.COM = "COM 1";
  row.MODEM = false;
  row.VERSIONE = 2;
  ASSERT_TRUE(db.add(row));

  const ClockTime now{2027, 1, 5, 3, 10, 0};
  std::vector<std::string> lines, failures;
  sim::LinkRig rig;
  rig.startInProcess(Config());
  FetchRun run(rig.shared, rig.session, db,
               {[&](const std::string& l) { lines.push_back(l); },
                [&](const std::string& f) { failures.push_back(f); }, {}});
  FetchSetup setup;
  setup.folder = logs;
  setup.lastDays = 1;
  setup.events = true;
  setup.now = now;
  EXPECT_EQ(run.fetch(kNumber, setup), kFetchOk);
  EXPECT_TRUE(failures.empty()) << failures.front();

  // The panel's event download of the same board, at the same moment.
  sim::LinkRig panel;
  panel.startInProcess(Config());
  panel.shared.ControllerAddress = kNumber;
  panel.shared.ControllerVersion = 2;
  ASSERT_TRUE(panel.connect());
  RequestWaiter waiter(panel.session.events());
  EventDownload events(panel.shared, [&](Request r) { return waiter.ask(panel.shared, r); });
  ASSERT_EQ(events.run(dir / "panel.evn", now), EventDownload::End::Done);

  const fs::path file = logs / "1234_20270105.evn";
  EXPECT_EQ(EventFileName(logs, kNumber, now), file);
  EXPECT_EQ(Slurp(file), Slurp(dir / "panel.evn"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], HistoryFileName(logs, kNumber, 2027, 1, 5).string() + "  ok");
  EXPECT_EQ(lines[2], file.string() + "  ok");
  EXPECT_FALSE(rig.session.isPortOpen()) << "the port stays open after the fetch";
}

}  // namespace
}  // namespace tarn
