#pragma once
// The rules of the live curves, without a window: today's preload from the
// controller's history (day-table search, then page by page up to the clock's
// time), the live tick every 2 s, and the hold that sets new samples aside.
// The window injects how to ask the board (RequestWaiter::ask), the clock, the
// switch of the synoptic's refresh and where points go; tests inject fakes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/HistoryFile.h"  // kDayTableEntries, kPageSamples, FirstSampleOfSlot
#include "link/Shared.h"

namespace tarn {

// Seven values of one point: S1, SP, S3, S4, S5 (°C), flow (m3/h), consumption (m3).
using LiveRow = std::array<double, 7>;

// Local wall-clock time.
struct ClockReading {
  int year = 2026, month = 1, day = 1;
  int hour = 0, minute = 0;
  double second = 0;  // with its fraction
};

inline constexpr int kLiveHoldLimit = 720;       // a hold keeps up to 721 samples
inline constexpr double kLiveSampleDays = 1.0 / kDaySamples;  // two minutes, in days
inline constexpr std::size_t kLiveChartLength = 86400;  // points kept per curve
// Preload ranges: a temperature counts when -40 < v < 250, flow and consumption
// (tenths) when 0 <= v / 10 <= 999.9.
inline constexpr int kLiveTempAbove = -40, kLiveTempBelow = 250;
inline constexpr double kLiveFlowMax = 999.9;

class LiveCurvesEngine {
 public:
  struct Hooks {
    std::function<Outcome(Request)> ask;                 // raise a request and wait for it
    std::function<ClockReading()> now;                    // the local clock
    std::function<void(bool)> setSynopticRefresh;         // the synoptic's 500 ms refresh on/off
    std::function<void(double x, const LiveRow&)> append;  // a point for every curve, x in days
    std::function<bool()> linkLive;                       // the link serves requests; unset: always
  };

  LiveCurvesEngine(Shared& shared, Hooks hooks);

  enum class PreloadEnd { Completed, Closed, LinkLost };
  // Pauses the synoptic, finds today's entry, appends today's samples up to
  // now, and resumes the synoptic. Closed when a wait was cancelled (the
  // window closed): the engine has then finished (see finish()). LinkLost
  // when the link stopped serving (a lost port, "&Stop"): the preload ends at
  // once with the points so far, and nothing more is asked or appended.
  PreloadEnd preload();

  // The 2 s tick. Returns true when the tick released a full hold by itself
  // (the window then shows its hold button released). Once the link is down
  // it appends nothing more and linkLost() turns true.
  bool tick();

  // The hold button: release appends the kept samples at the times they were
  // stored; hold starts keeping.
  void toggleHold();

  // The window closes: resume the synoptic, drop the kept samples. Runs once;
  // later calls do nothing. (A wait given up withdraws its own request.)
  void finish();

  bool held() const { return held_; }
  bool preloading() const { return preloading_; }
  bool finished() const { return finished_; }
  bool linkLost() const { return linkLost_; }
  int holdCount() const { return static_cast<int>(hold_.size()); }
  int foundEntry() const { return found_; }      // table index of today, -1 when none
  int historyPoints() const { return historyPoints_; }
  int pagesAsked() const { return pagesAsked_; }
  ClockReading preloadDay() const { return day_; }
  // Time of a clock reading in days from the preload day's midnight.
  double daysSincePreloadMidnight(const ClockReading& t) const;
  int generation() const { return shared_.ControllerVersion >= 2 ? 2 : 1; }

 private:
  struct Kept {
    double x;
    LiveRow values;
  };
  // One request of the preload; `stop` is set when the preload ends there (the
  // link stopped serving, or the wait was cancelled), already wound up.
  struct Asked {
    Outcome outcome;
    std::optional<PreloadEnd> stop;
  };
  Asked askInPreload(Request r);
  LiveRow liveRow() const;
  LiveRow sampleRow(const LogSample& s, std::uint8_t day) const;
  void appendPoint(double x, const LiveRow& row);
  bool linkDown() const { return hooks_.linkLive && !hooks_.linkLive(); }
  void endPreload();

  Shared& shared_;
  Hooks hooks_;
  ClockReading day_;
  bool preloading_ = false;
  bool held_ = false;
  bool finished_ = false;
  bool linkLost_ = false;
  bool synopticPaused_ = false;
  int found_ = -1;
  int historyPoints_ = 0;
  int pagesAsked_ = 0;
  std::vector<Kept> hold_;
};

// The count of history points at a clock time: (hour * 60 + minute) / 2.
double LiveSamplesDue(const ClockReading& t);

}  // namespace tarn
