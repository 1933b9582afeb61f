#pragma once
// The tick labels of a chart's axis that read the same as another tick's:
// there must be none, whatever the range.

#include <algorithm>
#include <string>
#include <vector>

#include "curves/ChartZoom.h"
#include "curves/plot/PlotModel.h"

namespace tarn::testing {

inline std::vector<std::string> RepeatedTickLabels(const plot::PlotModel& m, plot::AxisId id) {
  std::vector<std::string> texts;
  for (double v : m.ticks(id)) texts.push_back(m.tickLabel(id, v));
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> repeated;
  for (std::size_t i = 1; i < texts.size(); ++i)
    if (texts[i] == texts[i - 1] && (repeated.empty() || repeated.back() != texts[i])) repeated.push_back(texts[i]);
  return repeated;
}

// A chart whose steps follow its ranges (the live curves' and the day
// graph's axes), with the axes' own decimals, holding the ranges of a zoom.
inline plot::PlotModel ChartOf(const ChartRanges& r, int decimals) {
  plot::PlotModel m;
  m.axis(plot::AxisId::X).decimals = decimals;
  m.axis(plot::AxisId::Left).decimals = decimals;
  m.setRange(plot::AxisId::X, std::min(r.Xmin, r.Xmax), std::max(r.Xmin, r.Xmax));
  m.setRange(plot::AxisId::Left, std::min(r.Ymin, r.Ymax), std::max(r.Ymin, r.Ymax));
  return m;
}

}  // namespace tarn::testing
