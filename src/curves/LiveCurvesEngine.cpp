/*
 * Drives the live curves without any widget. preload() pauses the synoptic and walks the day table
 * through askInPreload() to find today's entry. It then asks history pages and appends one point
 * per two-minute sample, up to the count due at the clock's time, and resumes the synoptic. After
 * that, tick() appends the board's current values at their time of day, or sets them aside while
 * held, and toggleHold() appends what was kept. Points leave only through hooks_.append and
 * requests only through hooks_.ask, while preloading_, held_, finished_ and linkLost_ decide what
 * tick() may still do.
 */
#include "curves/LiveCurvesEngine.h"

#include <chrono>

namespace tarn {
namespace {

// Day count from the calendar's epoch. Only differences of two results are used, so the epoch
// itself never matters: 2026-03-01 minus 2026-02-28 gives 1.
long long DayNumber(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days(year_month_day(year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))))
      .time_since_epoch()
      .count();
}

}  // namespace

// Two-minute samples elapsed since midnight, with a fraction. At 10:05 this is (600 + 5) / 2 =
// 302.5, so samples 1..302 are due and the 303rd is not.
double LiveSamplesDue(const ClockReading& t) { return (t.hour * 60.0 + t.minute) / 2.0; }

LiveCurvesEngine::LiveCurvesEngine(Shared& shared, Hooks hooks) : shared_(shared), hooks_(std::move(hooks)) {
  // The hold grows to kLiveHoldLimit + 1 entries before tick() releases it, so reserving that many
  // keeps push_back from reallocating during a hold.
  hold_.reserve(kLiveHoldLimit + 1);
}

double LiveCurvesEngine::daysSincePreloadMidnight(const ClockReading& t) const {
  // Whole days between the reading and the preload day, so points after midnight keep climbing
  // instead of restarting at 0. For example, 06:00 on the next day gives 1 + 21600 / 86400 = 1.25.
  long long days = DayNumber(t.year, t.month, t.day) - DayNumber(day_.year, day_.month, day_.day);
  return static_cast<double>(days) + (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
}

LiveRow LiveCurvesEngine::liveRow() const {
  const LiveSample& v = shared_.LiveValues;
  // Consumption is forced to 0 on a first-generation controller.
  return {v.S1, v.SP, v.S3, v.S4, v.S5, v.Flow, generation() >= 2 ? v.Consumption : 0.0};
}

LiveRow LiveCurvesEngine::sampleRow(const LogSample& s, std::uint8_t day) const {
  LiveRow row{};
  // A sample whose Day differs from today's entry becomes an all-zero row.
  if (s.Day != day) return row;
  const std::int16_t temps[kProbeCount] = {s.S1, s.SP, s.S3, s.S4, s.S5};
  // Temperatures outside the open range become 0 rather than being dropped, so every sample still
  // yields a point at its own x.
  for (int k = 0; k < kProbeCount; ++k) row[k] = (temps[k] > kLiveTempAbove && temps[k] < kLiveTempBelow) ? temps[k] : 0;
  auto tenths = [](std::int16_t v) {
    // The stored value is in tenths, so 125 gives 12.5. A negative quotient or one above
    // kLiveFlowMax becomes 0.
    double q = v / 10.0;
    return (q > kLiveFlowMax || q < 0) ? 0.0 : q;
  };
  row[5] = tenths(s.Flow);
  if (generation() >= 2) row[6] = tenths(s.Consumption);
  return row;
}

void LiveCurvesEngine::appendPoint(double x, const LiveRow& row) {
  // With no append hook the point is discarded, yet preload() still counts it in historyPoints_.
  if (hooks_.append) hooks_.append(x, row);
}

LiveCurvesEngine::PreloadEnd LiveCurvesEngine::preload() {
  preloading_ = true;
  // The preload day is fixed here. Every later x, including tick()'s, is measured from this date's
  // midnight.
  day_ = hooks_.now();
  if (hooks_.setSynopticRefresh) hooks_.setSynopticRefresh(false);
  synopticPaused_ = true;

  // Today's entry: the first that carries today's date.
  found_ = -1;
  DayEntry today{};
  for (int i = 0; i < kDayTableEntries; ++i) {
    // The index is written into Shared before the request, which takes it from there; the reply
    // arrives in shared_.DayTableReply.
    shared_.DayTableIndex = static_cast<std::int16_t>(i);
    const Asked a = askInPreload(Request::DayTable);
    if (a.stop) return *a.stop;
    if (a.outcome != Outcome::Ok) continue;  // a failed entry matches nothing
    const DayEntry& e = shared_.DayTableReply;
    // The table stores the year as an offset from 2000.
    if (e.Day == day_.day && e.Month == day_.month && e.Year + 2000 == day_.year) {
      // An entry with today's date whose slot FirstSampleOfSlot cannot map ends the search with no
      // find, which leads to the flat-zero branch below.
      if (FirstSampleOfSlot(e.Slot)) {
        found_ = i;
        today = e;
      }
      break;
    }
  }

  int c = 0;
  if (found_ >= 0) {
    const int first = *FirstSampleOfSlot(today.Slot);
    // Pages run from the slot's first sample to kLastPageOffset past it, one page of kPageSamples
    // per request.
    const int last = first + kLastPageOffset;
    bool done = false;
    for (int index = first; index <= last && !done; index += kPageSamples) {
      shared_.LogSampleIndex = static_cast<std::int16_t>(index);
      const Asked a = askInPreload(Request::LogPage);
      ++pagesAsked_;
      if (a.stop) return *a.stop;
      const Outcome o = a.outcome;
      for (int j = 0; j < kPageSamples; ++j) {
        ++c;
        // c counts samples from midnight across all pages. The clock is read again for each
        // sample, so the limit moves forward while the preload runs.
        if (c > LiveSamplesDue(hooks_.now())) {
          done = true;
          break;
        }
        // A failed page gives zero samples.
        LiveRow row = o == Outcome::Ok ? sampleRow(shared_.LogSamples[static_cast<std::size_t>(j)], today.Day)
                                       : LiveRow{};
        // Sample c sits (c - 1) two-minute steps after midnight: the first at 0, the 31st at 30 *
        // kLiveSampleDays, which is 01:00.
        appendPoint((c - 1) * kLiveSampleDays, row);
        ++historyPoints_;
      }
    }
  } else {
    // No entry of today: flat at 0 from midnight to now.
    while (true) {
      ++c;
      // At 00:01 LiveSamplesDue is 0.5, so c = 1 already exceeds it and no point is appended.
      if (c > LiveSamplesDue(hooks_.now())) break;
      appendPoint((c - 1) * kLiveSampleDays, LiveRow{});
      ++historyPoints_;
    }
  }

  // Reached only when no request stopped the preload; the stop paths wind up inside askInPreload()
  // instead.
  endPreload();
  return PreloadEnd::Completed;
}

LiveCurvesEngine::Asked LiveCurvesEngine::askInPreload(Request r) {
  const Outcome o = hooks_.ask(r);
  // Only an ask that did not end well looks at the link: a lost link ends the
  // preload with the points so far, before a cancel (the window closing) does.
  if (o != Outcome::Ok && linkDown()) {
    // linkLost_ stays set after endPreload(), so tick() never appends afterwards.
    linkLost_ = true;
    endPreload();
    return {o, PreloadEnd::LinkLost};
  }
  if (o == Outcome::Cancelled) {
    // finish() also drops any kept samples and sets finished_, so later ticks return at once.
    finish();
    return {o, PreloadEnd::Closed};
  }
  // Any other failed outcome lets the caller go on: a day-table entry is skipped, and a page
  // yields zero rows.
  return {o, std::nullopt};
}

void LiveCurvesEngine::endPreload() {
  preloading_ = false;
  // Undoes the refresh switch-off made at the start of preload().
  if (hooks_.setSynopticRefresh) hooks_.setSynopticRefresh(true);
  synopticPaused_ = false;
}

bool LiveCurvesEngine::tick() {
  // A tick during the preload, after finish() or after the link was lost appends nothing.
  if (finished_ || preloading_ || linkLost_) return false;
  if (linkDown()) {
    linkLost_ = true;  // the values would only repeat the last ones the board sent
    return false;
  }
  // x is the clock's time now, measured from the preload day's midnight, not a time carried by the
  // sample.
  const double x = daysSincePreloadMidnight(hooks_.now());
  bool released = false;
  if (shared_.LiveValuesNew) {
    if (!held_) {
      appendPoint(x, liveRow());
    } else if (holdCount() > kLiveHoldLimit) {
      toggleHold();
      appendPoint(x, liveRow());
      released = true;
    } else {
      hold_.push_back({x, liveRow()});
    }
    // Cleared so the same values are not taken as new on the next tick.
    shared_.LiveValuesNew = false;
  } else if (!held_) {
    appendPoint(x, liveRow());
  }
  return released;
}

void LiveCurvesEngine::toggleHold() {
  if (held_) {
    // Release appends the kept points in the order stored, each at its own x, before the flag
    // flips.
    for (const Kept& k : hold_) appendPoint(k.x, k.values);
    hold_.clear();
  }
  held_ = !held_;
}

void LiveCurvesEngine::finish() {
  // Guarded so the destructor and each close path can all call it.
  if (finished_) return;
  finished_ = true;
  preloading_ = false;
  // Kept samples are discarded, not appended, when the engine finishes.
  hold_.clear();
  if (hooks_.setSynopticRefresh) hooks_.setSynopticRefresh(true);
  synopticPaused_ = false;
}

}  // namespace tarn
