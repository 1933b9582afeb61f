#pragma once
// The synoptic's refresh tick without its window: asks for new measured values
// when none is pending, turns the last decoded ones into label texts and lamp
// states, and hands the live sample to the live curves. Qt-free.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "link/Shared.h"
#include "synoptic/SynopticLayout.h"

namespace tarn {

// A temperature above this is a probe status code, not a temperature.
inline constexpr std::int16_t kNoProbeAbove = 990;
// Lamp colours, 0x00BBGGRR.
inline constexpr std::uint32_t kSynopticLampLit = 0x0000FF00;
inline constexpr std::uint32_t kSynopticLampDark = 0x00004000;
// The refresh period of the synoptic.
inline constexpr int kSynopticTickMs = 500;

// What one tick shows.
struct SynopticView {
  // lblS1, lblSP, lblS3, lblS4, lblS5, lblDebit (UTF-8).
  std::array<std::string, kSynopticLabels> Labels;
  std::array<bool, kSynopticLamps> Lamps{};  // imgLedOUT(0..10), true = lit; all dark when Stale
  // The last measure request did not end well (or none has yet), or the link
  // is idle: the values shown are old and the window greys them.
  bool Stale = true;
};

// Design captions of the labels, shown until the first tick.
extern const std::array<const char*, kSynopticLabels> kSynopticDesignCaptions;

// " 52 °C", "-3 °C", "999 °C".
std::string TemperatureText(std::int16_t value);
// "12.3m3/h" from 123 tenths, with the given decimal separator.
std::string FlowText(std::int16_t tenths, char separator);

class SynopticModel {
 public:
  // One refresh tick: asks `raise` for the measure request when it is idle
  // (never waits for it; the window raises it through its request events),
  // writes Shared::LiveValues and LiveValuesNew, and returns what the labels
  // and lamps show. `separator` is the user's decimal separator.
  SynopticView tick(Shared& shared, char separator, const std::function<void(Request)>& raise = {});

  bool blinkState() const { return blink_; }
  // False from creation until the end of the first tick, and during a tick.
  bool timerIdle() const { return idle_; }

 private:
  bool blink_ = false;  // the lamps' phase: dark on the first tick
  bool idle_ = false;
};

}  // namespace tarn
