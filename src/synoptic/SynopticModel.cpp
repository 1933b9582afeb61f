#include "synoptic/SynopticModel.h"

#include "common/HistoryFile.h"  // kProbeCount
#include "common/NumberText.h"

namespace tarn {

const std::array<const char*, kSynopticLabels> kSynopticDesignCaptions = {
    "S1\xC2\xB0" "C", "SP\xC2\xB0" "C", "S3\xC2\xB0" "C", "S4\xC2\xB0" "C", "S5\xC2\xB0" "C", "-----",
};

std::string TemperatureText(std::int16_t value) { return vbStr(value) + " \xC2\xB0" "C"; }

std::string FlowText(std::int16_t tenths, char separator) {
  return FormatTenths(tenths, separator) + "m3/h";
}

namespace {

// A live-curve temperature: probe status codes become 0.
double LiveTemperature(std::int16_t value) { return value > kNoProbeAbove ? 0.0 : value; }

}  // namespace

SynopticView SynopticModel::tick(Shared& shared, char separator, const std::function<void(Request)>& raise) {
  idle_ = false;
  if (shared.MeasureRequest == kIdle && raise) raise(Request::Measure);

  const MeasuredValues& m = shared.Measured;
  SynopticView view;
  const std::array<std::int16_t, kProbeCount> temps = {m.TempS1, m.TempSP, m.TempS3, m.TempS4, m.TempS5};
  for (std::size_t i = 0; i < temps.size(); ++i) view.Labels[i] = TemperatureText(temps[i]);
  view.Labels[5] = FlowText(m.Flow, separator);
  // A stopped or lost link serves nothing: the last good values are old too.
  view.Stale = shared.outcome(Request::Measure) != Outcome::Ok || shared.CommState == kStateIdle;

  // Every element first, then the flag: the live curves read them without a lock.
  LiveSample& live = shared.LiveValues;
  live.S1 = LiveTemperature(m.TempS1);
  live.SP = LiveTemperature(m.TempSP);
  live.S3 = LiveTemperature(m.TempS3);
  live.S4 = LiveTemperature(m.TempS4);
  live.S5 = LiveTemperature(m.TempS5);
  live.Flow = m.Flow / 10.0;
  if (shared.ControllerVersion >= 2) live.Consumption = m.Consumption / 10.0;
  shared.LiveValuesNew = true;

  // Lamps follow the values' freshness: old outputs show dark, so that a lamp
  // never blinks an alarm the board no longer reports.
  for (int k = 0; k < 8; ++k) view.Lamps[k] = !view.Stale && (m.Outputs >> k & 1) != 0 && blink_;
  view.Lamps[10] = view.Lamps[1];
  view.Lamps[8] = view.Lamps[3];
  view.Lamps[9] = view.Lamps[5];

  idle_ = true;
  blink_ = !blink_;
  return view;
}

}  // namespace tarn
