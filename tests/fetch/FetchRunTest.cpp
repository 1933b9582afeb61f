// One controller fetched by tarn-fetch's run against the board in this
// process, on a virtual clock: the event file of the day, beside the day
// files, is the panel's event download byte for byte; a past day is fetched
// again unless its file is complete; the statuses of a board that never
// answers and of a folder that fails after the first day.

#include "fetch/FetchRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "LinkRig.h"
#include "common/AtomicFile.h"
#include "common/HistoryFile.h"
#include "fetch/FetchCommandLine.h"
#include "platform/ControllerDatabase.h"
#include "panel/Registry.h"
#include "platform/RequestWaiter.h"
#include "records/EventDownload.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

constexpr std::int16_t kNumber = 1234;

std::string Slurp(const fs::path& p) {
  return ::tarn::testing::FileBytes(p);
}

sim::BoardConfig Config() {
  sim::BoardConfig c;
  c.number = kNumber;
  c.freeze = true;
  c.historyEnd = sim::Date{2027, 1, 5};
  return c;
}

constexpr const char* kExists = "  existe d\u00E9j\u00E0";

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A site: the controller database with board 1234 on COM 1, and what one
// fetch of it said.
class FetchSite {
 public:
  FetchSite() {
    fs::create_directories(logs);
    EXPECT_TRUE(db.open(dir / "TarnControl.db"));
    ControllerRow row;
    row.NTARN = kNumber;
    row.COM = "COM 1";
    row.MODEM = false;
    row.VERSIONE = 2;
    EXPECT_TRUE(db.add(row));
  }

  // The newest `days` days of the board of `config`, on 5 January 2027 at
  // 03:10 (its newest day: "today"); `onLine` sees each line as it is said.
  int fetch(const sim::BoardConfig& config, int days, const std::function<void(const std::string&)>& onLine = {}) {
    lines.clear();
    failures.clear();
    sim::LinkRig rig;
    rig.startInProcess(config);
    FetchRun run(rig.shared, rig.session, db,
                 {[&](const std::string& l) {
                    lines.push_back(l);
                    if (onLine) onLine(l);
                  },
                  [&](const std::string& f) { failures.push_back(f); }, {}});
    FetchSetup setup;
    setup.folder = logs;
    setup.lastDays = days;
    setup.now = ClockTime{2027, 1, 5, 3, 10, 0};
    const int status = run.fetch(kNumber, setup);
    EXPECT_FALSE(rig.session.isPortOpen()) << "the port stays open after the fetch";
    return status;
  }

  testing::TempDir dir{"tarn-fetch-run"};
  fs::path logs = dir / "logs";
  ControllerDatabase db;
  std::vector<std::string> lines, failures;
};

// The day before "today", fetched by the panel's rules: its complete file.
std::string CompletePastDay() {
  static const std::string bytes = [] {
    FetchSite site;
    if (site.fetch(Config(), 2) != kFetchOk) return std::string();
    return Slurp(HistoryFileName(site.logs, kNumber, 2027, 1, 4));
  }();
  return bytes;
}

// A past day is asked for again unless its file holds exactly the header and
// the 720 sample lines, the last one ended: a day of 720 lines, or of 721
// whose last line lost its line end, would otherwise never be completed.
TEST(FetchRunTest, APastDayIsFetchedAgainUnlessItsFileIsComplete) {
  const testing::Watchdog dog(std::chrono::seconds(120), "the fetches");
  const std::string complete = CompletePastDay();
  ASSERT_EQ(std::count(complete.begin(), complete.end(), '\n'), kDayFileLines);
  ASSERT_TRUE(complete.ends_with("\r\n"));
  const std::string withoutLast = complete.substr(0, complete.rfind('\n', complete.size() - 2) + 1);
  const struct {
    const char* what;
    std::string older;  // the file in the folder before the run
    bool fetched;       // the day is asked for again (and then the complete file)
  } cases[] = {
      {"the complete file", complete, false},
      {"720 lines: the last sample line missing", withoutLast, true},
      {"721 lines, the last one without its line end", complete.substr(0, complete.size() - 2), true},
      {"721 lines, the last one without its LF", complete.substr(0, complete.size() - 1), true},
      {"722 lines", complete + "0 0 0 0 0 0 0 0 0 4\r\n", true},
      {"an empty file", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FetchSite site;
    const fs::path day = HistoryFileName(site.logs, kNumber, 2027, 1, 4);
    WriteBytes(day, c.older);
    EXPECT_EQ(site.fetch(Config(), 2), kFetchOk);
    EXPECT_TRUE(site.failures.empty()) << site.failures.front();
    ASSERT_EQ(site.lines.size(), 3u);
    EXPECT_EQ(site.lines[1], day.string() + (c.fetched ? "  ok" : kExists));
    EXPECT_TRUE(Slurp(day) == complete) << "the day's file is not the complete one";
  }
}

// The statuses of the manual's table for two ends after the port opened: a
// board that never answers the handshake could not be reached (3, nothing
// fetched); a folder that fails after the first day is the folder's status
// (4), the day before it kept.
TEST(FetchRunTest, ABoardThatNeverAnswersAndAFolderThatFailsMidRunEndWithTheirStatuses) {
  const testing::Watchdog dog(std::chrono::seconds(120), "the fetches");
  {
    FetchSite site;
    sim::BoardConfig silent = Config();
    silent.silent = true;
    EXPECT_EQ(site.fetch(silent, 2), kFetchUnreachable);
    EXPECT_EQ(site.failures, std::vector<std::string>{kMsgConnectFailed});
    EXPECT_TRUE(site.lines.empty());
    EXPECT_TRUE(fs::is_empty(site.logs));
  }
  {
    FetchSite site;
    const fs::path first = HistoryFileName(site.logs, kNumber, 2027, 1, 4);
    const fs::path moved = site.dir / "moved";
    // Once the first day is written, the folder goes and a file takes its name.
    const int status = site.fetch(Config(), 2, [&](const std::string& line) {
      if (line != first.string() + "  ok") return;
      fs::rename(site.logs, moved);
      WriteBytes(site.logs, "x");
    });
    EXPECT_EQ(status, kFetchFolder);
    ASSERT_EQ(site.lines.size(), 3u);
    EXPECT_EQ(site.lines[1], first.string() + "  ok");
    ASSERT_FALSE(site.failures.empty());
    EXPECT_EQ(site.failures.front().rfind(kCannotCreatePrefix, 0), 0u) << site.failures.front();
    EXPECT_TRUE(Slurp(moved / first.filename()) == CompletePastDay()) << "the first day's file is not complete";
  }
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
