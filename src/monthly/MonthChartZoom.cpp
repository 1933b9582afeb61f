#include "monthly/MonthChartZoom.h"

#include <algorithm>
#include <cmath>

#include "curves/plot/PlotModel.h"  // kValueCeiling

namespace tarn::monthchart {

namespace {

constexpr double kNarrowEnd = 0.1;     // days: an X minimum at or below it becomes 0
constexpr double kNarrowStep = 1.3;    // the narrowing search's factor shrinks by this
// The searches end by their own rules; these bound them against values that
// are not finite numbers.
constexpr int kSearchLimit = 100000;

// Data units per pixel across (ux) and down (uy), from the ranges in force.
struct Scale {
  double ux = 0, uy = 0;
};

bool WidthUsable(const ChartGeometry& g) { return g.Width != g.Left && g.tppX != 0; }
bool HeightUsable(const ChartGeometry& g) { return g.Height != g.Top && g.tppY != 0; }

Scale ScaleOf(const ChartGeometry& g, const ChartRanges& r) {
  Scale s;
  s.ux = (r.Xmax - r.Xmin) / ((g.Width - g.Left) / g.tppX);
  if (HeightUsable(g)) s.uy = (r.Ymax - r.Ymin) / ((g.Height - g.Top) / g.tppY);
  return s;
}

// Axis value of a box edge, with the axis minimum the chart holds at that step.
double ValueY(const ChartGeometry& g, const Scale& s, double y, double ymin) {
  return std::abs(g.Height - y) / g.tppY * s.uy + ymin;
}
double ValueX(const ChartGeometry& g, const Scale& s, double x, double xmin) {
  return std::abs(x - g.Left) / g.tppX * s.ux + xmin;
}

}  // namespace

ZoomPick SelectZoomArea(const ChartGeometry& g, int button, double X, double Y, const ZoomBox& box) {
  ZoomPick pick;
  pick.box = box;
  if (!InsideChart(g, X, Y)) return pick;
  pick.box.clear();
  if (button != kLeftButton) {
    pick.action = ZoomPick::Action::Cleared;
    return pick;
  }
  pick.action = ZoomPick::Action::Picked;
  pick.square = PickSquareAt(g, X, Y);
  if (const auto picked = PickBoxAt(X, Y)) {
    pick.box = *picked;
  } else {
    pick.overflow = true;
  }
  return pick;
}

void SetupMonthChartAxes(plot::PlotModel& chart) {
  plot::Axis& x = chart.axis(plot::AxisId::X);
  x.caption = "Jour";
  x.stepLadder = kDayLabelSteps;
  x.decimals = 1;
  plot::Axis& y = chart.axis(plot::AxisId::Left);
  y.caption = "Temp\xC3\xA9rature";
  y.decimals = 1;
  chart.setRange(plot::AxisId::X, 0, 1);
  chart.setRange(plot::AxisId::Left, 0, plot::kValueCeiling);
}

ZoomResult ZoomIn(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, int days,
                  double fitYMax, const plot::PlotModel& chart) {
  ZoomResult out;
  out.ranges = r;
  if (!box.usable() || !WidthUsable(g) || !HeightUsable(g)) return out;
  const Scale s = ScaleOf(g, r);
  const double xEnd = days + 1;
  ChartRanges& n = out.ranges;
  n.Ymax = std::min(ValueY(g, s, box.Y1, n.Ymin) * 1.5, plot::kValueCeiling);
  n.Ymin = std::max(ValueY(g, s, box.Y2, n.Ymin) * 0.5, 0.0);
  n.Xmax = std::min(ValueX(g, s, box.X2, n.Xmin) * 1.5, xEnd);
  n.Xmin = std::max(ValueX(g, s, box.X1, n.Xmin) * 0.5, 0.0);
  n.Ymax = fitYMax;
  n = KeepReadable(chart, r, n);
  out.status = ZoomResult::Status::Applied;
  return out;
}

ZoomResult ZoomOut(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, int days,
                   double fitYMax, const plot::PlotModel& chart) {
  ZoomResult out;
  out.ranges = r;
  if (!box.usable() || !WidthUsable(g)) return out;
  const Scale s = ScaleOf(g, r);
  const double xEnd = days + 1;
  ChartRanges& n = out.ranges;

  // Widening: b, the box's right edge, stays the same throughout (X min does
  // not move meanwhile).
  const double mx = n.Xmax;
  const double b = ValueX(g, s, box.X2, n.Xmin);
  n.Xmax = std::min(b * 2.5, xEnd);
  if (!(b > 0)) n.Xmax = xEnd;  // the row b, 2 b, ... would never pass Mx + 1
  for (int f = 1;; ++f) {
    bool ended = n.Xmax > mx + 1;
    if (n.Xmax >= xEnd || f > kSearchLimit) {
      n.Xmax = xEnd;
      ended = true;
    }
    if (ended) break;
    n.Xmax = std::min(b * f, xEnd);
  }

  // Narrowing: each value from the X minimum the previous step left.
  const double mn = n.Xmin;
  n.Xmin = std::max(ValueX(g, s, box.X1, n.Xmin) * 0.3, 0.0);
  double factor = 1;
  for (int i = 0;; ++i) {
    bool ended = n.Xmin < mn - 1;
    if (n.Xmin <= kNarrowEnd || i > kSearchLimit || !std::isfinite(n.Xmin)) {
      n.Xmin = 0;
      ended = true;
    }
    if (ended) break;
    n.Xmin = ValueX(g, s, box.X1, n.Xmin) * factor;
    if (n.Xmin < kNarrowEnd) n.Xmin = 0;
    factor /= kNarrowStep;
  }

  n.Ymax = std::min(n.Ymax * 1.5, plot::kValueCeiling);
  n.Ymin = std::max(n.Ymin * 0.5, 0.0);
  n.Ymax = fitYMax;
  n = KeepReadable(chart, r, n);
  out.status = ZoomResult::Status::Applied;
  return out;
}

ChartRanges NoZoom(int days, double fitYMax) {
  ChartRanges r;
  r.Xmin = 0;
  r.Xmax = days + 1;
  r.Ymin = 0;
  r.Ymax = fitYMax;
  return r;
}

DrawnRange DrawnRangeOf(double min, double max) {
  DrawnRange d{std::min(min, max), std::max(min, max)};
  if (!(d.max > d.min)) d.max = d.min + 1;
  return d;
}

}  // namespace tarn::monthchart
