#include "curves/LiveCurvesEngine.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

namespace tarn {
namespace {

// A board behind a fake ask: a day table and a history memory of samples, an
// outcome per request when a test wants one, and a clock tests move.
struct Rig {
  Shared shared;
  ClockReading clock{2026, 12, 15, 10, 15, 0};
  std::array<DayEntry, 40> table{};
  std::map<int, Outcome> dayOutcome;   // by table index
  std::map<int, Outcome> pageOutcome;  // by first sample
  std::vector<int> pages;              // first samples asked
  std::vector<std::string> trace;      // synoptic switches and asks, in order
  bool live = true;                    // the link serves requests
  struct Appended { double x; LiveRow row; };
  std::vector<Appended> points;
  std::function<LogSample(int)> memory = [](int n) {
    LogSample s;
    s.S1 = static_cast<std::int16_t>(n % 200);
    s.SP = 61;
    s.Flow = 123;
    s.Consumption = 45;
    s.Day = 15;
    return s;
  };

  Rig() {
    for (auto& e : table) e = DayEntry{0, 99, 99, 99, 0};
    shared.ControllerVersion = 2;
  }

  LiveCurvesEngine engine() {
    LiveCurvesEngine::Hooks h;
    h.ask = [this](Request r) {
      if (r == Request::DayTable) {
        trace.push_back("day");
        int i = shared.DayTableIndex;
        shared.DayTableReply = table.at(static_cast<std::size_t>(i));
        auto it = dayOutcome.find(i);
        return it == dayOutcome.end() ? Outcome::Ok : it->second;
      }
      trace.push_back("page");
      int first = shared.LogSampleIndex;
      pages.push_back(first);
      auto it = pageOutcome.find(first);
      Outcome o = it == pageOutcome.end() ? Outcome::Ok : it->second;
      if (o == Outcome::Ok)
        for (int j = 0; j < 10; ++j) shared.LogSamples[static_cast<std::size_t>(j)] = memory(first + j);
      return o;
    };
    h.now = [this] { return clock; };
    h.setSynopticRefresh = [this](bool on) { trace.push_back(on ? "synoptic on" : "synoptic off"); };
    h.append = [this](double x, const LiveRow& row) { points.push_back({x, row}); };
    h.linkLive = [this] { return live; };
    return LiveCurvesEngine(shared, h);
  }
  void today(int index, std::int16_t slot) { table.at(static_cast<std::size_t>(index)) = DayEntry{slot, 15, 12, 26, 0}; }
};

TEST(LiveCurvesEngine, PreloadFollowsTheClock) {
  struct Case { int hour, minute; int points; std::size_t pages; } cases[] = {
      {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 20, 10, 2}, {10, 15, 307, 31}, {23, 59, 719, 72}};
  for (const Case& c : cases) {
    Rig rig;
    rig.clock.hour = c.hour;
    rig.clock.minute = c.minute;
    rig.today(3, 17);
    LiveCurvesEngine e = rig.engine();
    ASSERT_EQ(e.preload(), LiveCurvesEngine::PreloadEnd::Completed);
    EXPECT_EQ(e.foundEntry(), 3);
    ASSERT_EQ(rig.points.size(), static_cast<std::size_t>(c.points)) << c.hour << ":" << c.minute;
    ASSERT_EQ(rig.pages.size(), c.pages) << c.hour << ":" << c.minute;
    // Pages from Slot * 720, in steps of 10.
    for (std::size_t p = 0; p < rig.pages.size(); ++p) EXPECT_EQ(rig.pages[p], 17 * 720 + 10 * static_cast<int>(p));
    // Sample n at n / 720, with its own values.
    for (std::size_t n = 0; n < rig.points.size(); ++n) {
      EXPECT_DOUBLE_EQ(rig.points[n].x, static_cast<double>(n) / 720);
      EXPECT_EQ(rig.points[n].row[0], (17 * 720 + static_cast<int>(n)) % 200);
    }
    // The synoptic is paused from before the first ask to the end of the preload.
    EXPECT_EQ(rig.trace.front(), "synoptic off");
    EXPECT_EQ(rig.trace.back(), "synoptic on");
  }
}

TEST(LiveCurvesEngine, PreloadRanges) {
  Rig rig;
  rig.clock = {2026, 12, 15, 0, 20, 0};
  rig.today(0, 2);
  rig.memory = [](int n) {
    LogSample s;
    s.Day = 15;
    switch (n % 10) {
      case 0: s.S1 = -40; s.SP = 250; s.S3 = -39; s.S4 = 249; s.Flow = 9999; s.Consumption = 10000; break;
      case 1: s.Flow = -1; s.Consumption = 0; break;
      case 2: s.Day = 14; s.S1 = 50; s.Flow = 100; s.Consumption = 100; break;
    }
    return s;
  };
  LiveCurvesEngine e = rig.engine();
  e.preload();
  ASSERT_EQ(rig.points.size(), 10u);
  const LiveRow& a = rig.points[0].row;
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], -39);
  EXPECT_EQ(a[3], 249);
  EXPECT_DOUBLE_EQ(a[5], 999.9);
  EXPECT_EQ(a[6], 0);
  EXPECT_EQ(rig.points[1].row[5], 0);
  for (double v : rig.points[2].row) EXPECT_EQ(v, 0);  // another day's sample
  // Generation 1: no consumption.
  Rig one;
  one.shared.ControllerVersion = 1;
  one.clock = {2026, 12, 15, 0, 20, 0};
  one.today(0, 2);
  LiveCurvesEngine e1 = one.engine();
  e1.preload();
  EXPECT_EQ(one.points[0].row[6], 0);
  EXPECT_EQ(e1.generation(), 1);
}

TEST(LiveCurvesEngine, FailedRequestsAndEntriesNotFound) {
  // A failed entry does not match even when the reply still holds today.
  Rig rig;
  rig.clock = {2026, 12, 15, 0, 40, 0};
  rig.today(0, 5);
  rig.today(1, 6);
  rig.dayOutcome[0] = Outcome::Failed;
  rig.pageOutcome[6 * 720 + 10] = Outcome::Failed;
  LiveCurvesEngine e = rig.engine();
  e.preload();
  EXPECT_EQ(e.foundEntry(), 1);
  ASSERT_EQ(rig.points.size(), 20u);
  EXPECT_NE(rig.points[9].row[1], 0);
  for (std::size_t n = 10; n < 20; ++n)
    for (double v : rig.points[n].row) EXPECT_EQ(v, 0);  // the failed page
  // No entry of today, or a slot outside 0..44: flat at 0 up to now, no page asked.
  for (std::int16_t slot : {std::int16_t(-1), std::int16_t(45), std::int16_t(99)}) {
    Rig none;
    none.clock = {2026, 12, 15, 1, 0, 0};
    if (slot != 99) none.today(7, slot);
    LiveCurvesEngine en = none.engine();
    en.preload();
    EXPECT_EQ(en.foundEntry(), -1);
    EXPECT_TRUE(none.pages.empty());
    ASSERT_EQ(none.points.size(), 30u);
    EXPECT_DOUBLE_EQ(none.points[29].x, 29.0 / 720);
  }
}

TEST(LiveCurvesEngine, CloseDuringThePreloadStopsEverything) {
  for (bool duringSearch : {true, false}) {
    Rig rig;
    rig.clock = {2026, 12, 15, 10, 0, 0};
    rig.today(4, 3);
    if (duringSearch) rig.dayOutcome[2] = Outcome::Cancelled;
    else rig.pageOutcome[3 * 720 + 20] = Outcome::Cancelled;
    LiveCurvesEngine e = rig.engine();
    rig.shared.LogPageRequest = kPending;
    EXPECT_EQ(e.preload(), LiveCurvesEngine::PreloadEnd::Closed);
    EXPECT_TRUE(e.finished());
    // The flag is its asker's: the wait that gave it up withdraws it.
    EXPECT_EQ(rig.shared.LogPageRequest, kPending);
    EXPECT_EQ(rig.trace.back(), "synoptic on");
    EXPECT_EQ(rig.points.size(), duringSearch ? 0u : 20u);
    // Nothing runs after the close.
    rig.shared.LiveValuesNew = true;
    e.tick();
    EXPECT_EQ(rig.points.size(), duringSearch ? 0u : 20u);
    std::size_t traced = rig.trace.size();
    e.finish();
    EXPECT_EQ(rig.trace.size(), traced);
  }
}

// The link goes down (a lost port, "&Stop") during the search, during the
// pages or while running: the preload ends at once with what it has, nothing
// more is asked, and the ticks append nothing.
TEST(LiveCurvesEngine, ALostLinkEndsThePreloadAtOnceAndStopsTheTicks) {
  struct Case { const char* name; int dayAt; int pageAt; Outcome o; std::size_t points; std::size_t asks; } cases[] = {
      {"search, cancelled", 2, -1, Outcome::Cancelled, 0, 3},
      {"search, failed at once", 2, -1, Outcome::Failed, 0, 3},
      {"page, cancelled", -1, 3 * 720 + 20, Outcome::Cancelled, 20, 5 + 3},
      {"page, failed at once", -1, 3 * 720 + 20, Outcome::Failed, 20, 5 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.clock = {2026, 12, 15, 10, 0, 0};
    rig.today(4, 3);
    if (c.dayAt >= 0) rig.dayOutcome[c.dayAt] = c.o;
    if (c.pageAt >= 0) rig.pageOutcome[c.pageAt] = c.o;
    LiveCurvesEngine e = rig.engine();
    rig.live = false;  // looked at only after an ask that did not end well
    EXPECT_EQ(e.preload(), LiveCurvesEngine::PreloadEnd::LinkLost);
    EXPECT_TRUE(e.linkLost());
    EXPECT_FALSE(e.finished());
    EXPECT_FALSE(e.preloading());
    EXPECT_EQ(rig.trace.size() - 2, c.asks);  // no ask after the one that failed
    EXPECT_EQ(rig.trace.front(), "synoptic off");
    EXPECT_EQ(rig.trace.back(), "synoptic on");
    EXPECT_EQ(rig.points.size(), c.points);
    rig.shared.LiveValuesNew = true;
    e.tick();
    EXPECT_EQ(rig.points.size(), c.points);
  }
  // While running: the first tick after the drop appends nothing.
  Rig rig;
  rig.clock = {2026, 12, 15, 0, 0, 0};
  LiveCurvesEngine e = rig.engine();
  ASSERT_EQ(e.preload(), LiveCurvesEngine::PreloadEnd::Completed);
  e.tick();
  ASSERT_EQ(rig.points.size(), 1u);
  rig.live = false;
  rig.shared.LiveValuesNew = true;
  e.tick();
  EXPECT_TRUE(e.linkLost());
  EXPECT_EQ(rig.points.size(), 1u);
}

struct Running : Rig {
  LiveCurvesEngine e = engine();
  Running() {
    clock = {2026, 12, 15, 0, 0, 0};
    e.preload();
    points.clear();
  }
  // One 2 s tick with a new sample whose S1 is `s1`.
  bool sample(double s1) {
    clock.second += 2;
    shared.LiveValues.S1 = s1;
    shared.LiveValuesNew = true;
    return e.tick();
  }
};

TEST(LiveCurvesEngine, TicksAppendAtTheClockTime) {
  Running r;
  r.clock = {2026, 12, 15, 12, 0, 0};
  r.shared.LiveValues.S1 = 40;
  r.shared.LiveValues.Consumption = 3.5;
  r.shared.LiveValuesNew = true;
  r.e.tick();
  EXPECT_FALSE(r.shared.LiveValuesNew);
  // No new sample: the last one again.
  r.clock.second = 2;
  r.e.tick();
  ASSERT_EQ(r.points.size(), 2u);
  EXPECT_DOUBLE_EQ(r.points[0].x, 0.5);
  EXPECT_DOUBLE_EQ(r.points[1].x, 0.5 + 2.0 / 86400);
  EXPECT_EQ(r.points[1].row[0], 40);
  EXPECT_EQ(r.points[1].row[6], 3.5);
  // Past midnight the time goes on beyond one day.
  r.clock = {2026, 12, 16, 0, 30, 0};
  r.e.tick();
  EXPECT_DOUBLE_EQ(r.points.back().x, 1 + 30.0 / 1440);
}

TEST(LiveCurvesEngine, HoldKeepsSamplesAndReleaseAppendsThemAtTheirTimes) {
  Running r;
  r.e.toggleHold();
  EXPECT_TRUE(r.e.held());
  for (int i = 0; i < 5; ++i) r.sample(i);
  // Held, no new sample: nothing.
  r.e.tick();
  EXPECT_TRUE(r.points.empty());
  EXPECT_EQ(r.e.holdCount(), 5);
  r.e.toggleHold();
  EXPECT_EQ(r.e.holdCount(), 0);
  ASSERT_EQ(r.points.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.points[static_cast<std::size_t>(i)].row[0], i);
    EXPECT_DOUBLE_EQ(r.points[static_cast<std::size_t>(i)].x, (i + 1) * 2.0 / 86400);
  }
  // A new hold right after the release keeps only its own samples.
  r.e.toggleHold();
  r.sample(100);
  r.e.toggleHold();
  ASSERT_EQ(r.points.size(), 6u);
  EXPECT_EQ(r.points.back().row[0], 100);
}

TEST(LiveCurvesEngine, TheSampleAfter721KeptReleasesAndIsAppended) {
  Running r;
  r.e.toggleHold();
  for (int i = 0; i < 721; ++i) EXPECT_FALSE(r.sample(i));
  EXPECT_TRUE(r.points.empty());
  EXPECT_EQ(r.e.holdCount(), 721);
  EXPECT_TRUE(r.sample(721));
  EXPECT_FALSE(r.e.held());
  ASSERT_EQ(r.points.size(), 722u);
  for (std::size_t i = 0; i < 722; ++i) EXPECT_EQ(r.points[i].row[0], static_cast<double>(i));
  // Running again: the next sample is appended at once.
  r.sample(999);
  EXPECT_EQ(r.points.size(), 723u);
}

}  // namespace
}  // namespace tarn
