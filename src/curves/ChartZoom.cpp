/*
 * Computes the history chart's zoomed axis ranges from its place in twips and the ranges in force.
 * Every zoom first runs StartZoom, which checks the geometry, turns ranges into data units per
 * pixel, and fills `out` with NoBox or Failed. ZoomIn and ZoomOut then derive the bounds, clamp
 * them to 0..24 hours and 0..kValueCeiling, and pass them through KeepReadable.
 */
#include "curves/ChartZoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Numbers.h"
#include "common/RunTimeErrors.h"
#include "curves/plot/PlotModel.h"

namespace tarn {
namespace {

constexpr double kHourCeiling = 24;    // hour axis maximum

// Gives nullopt outside 16 bits, and for NaN, since both comparisons fail: 32767.5 rounds to the
// even 32768 and is refused.
std::optional<std::int16_t> Round16(double v) {
  double r = RoundHalfEven(v);
  if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max()))
    return std::nullopt;
  return static_cast<std::int16_t>(r);
}

}  // namespace

void SetupHistoryChartAxes(plot::PlotModel& chart) {
  plot::Axis& x = chart.axis(plot::AxisId::X);
  x.caption = "Heures";
  x.tickStep = 1;
  plot::Axis& y = chart.axis(plot::AxisId::Left);
  y.caption = "Temperatures";
  y.tickStep = 20;
  chart.setRange(plot::AxisId::X, 0, kHourCeiling);
  chart.setRange(plot::AxisId::Left, 0, plot::kValueCeiling);
}

ChartRanges KeepReadable(const plot::PlotModel& chart, const ChartRanges& before, const ChartRanges& after) {
  auto readable = [&chart](plot::AxisId id, double a, double b) {
    // min and max let a range come reversed; each axis is judged alone.
    return chart.readable(id, std::min(a, b), std::max(a, b));
  };
  ChartRanges out = after;
  if (!readable(plot::AxisId::X, after.Xmin, after.Xmax)) {
    out.Xmin = before.Xmin;
    out.Xmax = before.Xmax;
  }
  if (!readable(plot::AxisId::Left, after.Ymin, after.Ymax)) {
    out.Ymin = before.Ymin;
    out.Ymax = before.Ymax;
  }
  return out;
}

std::optional<ZoomStart> StartZoom(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box,
                                   ZoomResult& out) {
  out = ZoomResult{};
  out.ranges = r;
  // With Height 3000, Top 0 and 15 twips per pixel the chart is 200 pixels high.
  const double hPx = (g.Height - g.Top) / g.tppY;
  const double wPx = (g.Width - g.Left) / g.tppX;
  // Geometry is checked before the box, so a failed chart is reported even when no box is picked.
  if (g.tppX == 0 || g.tppY == 0 || hPx == 0 || wPx == 0 || !std::isfinite(hPx) || !std::isfinite(wPx)) {
    out.status = ZoomResult::Status::Failed;
    out.errorNumber = kErrorDivisionByZero;
    out.errorText = StandardErrorText(kErrorDivisionByZero);
    return std::nullopt;
  }
  // `out` keeps status NoBox and the ranges unchanged.
  if (!box.usable()) return std::nullopt;
  // X 0..24 over 200 pixels gives 0.12 hours per pixel.
  return ZoomStart{(r.Xmax - r.Xmin) / wPx, (r.Ymax - r.Ymin) / hPx};
}

bool InsideChart(const ChartGeometry& g, double X, double Y) {
  return g.Top < Y && Y < g.Top + 0.9 * g.Height && g.Left < X && X < g.Left + 0.9 * g.Width;
}

PickSquare PickSquareAt(const ChartGeometry& g, double X, double Y) {
  auto px = [](double v, double tpp) { return static_cast<int>(RoundHalfEven(v / tpp)); };
  return {px(X - kPickHalfSide, g.tppX), px(Y - kPickHalfSide, g.tppY), px(X + kPickHalfSide, g.tppX),
          px(Y + kPickHalfSide, g.tppY)};
}

std::optional<ZoomBox> PickBoxAt(double X, double Y) {
  // Unlike the drawn square, the box runs from X to X + 1000 and from Y - 1000 to Y; one value out
  // of range gives no box.
  auto x1 = Round16(X), x2 = Round16(X + kPickHalfSide), y1 = Round16(Y - kPickHalfSide), y2 = Round16(Y);
  if (!x1 || !x2 || !y1 || !y2) return std::nullopt;
  return ZoomBox{*x1, *x2, *y1, *y2};
}

ZoomResult ZoomIn(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, const plot::PlotModel& chart) {
  ZoomResult out;
  const std::optional<ZoomStart> start = StartZoom(g, r, box, out);
  if (!start) return out;
  ChartRanges n = r;
  // Y is measured up from Height and X right of Left. With a 3000-twip square chart, 0..24 by
  // 0..200, and box X1 1000, X2 2000, Y1 1000, Y2 2000: Ymax 133.3 × 1.7 = 226.7, clamped to 200;
  // Ymin 66.7 × 0.5 = 33.3; Xmax 16 × 1.3 = 20.8; Xmin 8 × 0.5 = 4.
  n.Ymax = (std::abs(g.Height - box.Y1) / g.tppY * start->yPer + r.Ymin) * 1.7;
  if (n.Ymax > plot::kValueCeiling) n.Ymax = plot::kValueCeiling;
  n.Ymin = (std::abs(g.Height - box.Y2) / g.tppY * start->yPer + r.Ymin) * 0.5;
  if (n.Ymin < 0) n.Ymin = 0;
  n.Xmax = (std::abs(box.X2 - g.Left) / g.tppX * start->xPer + r.Xmin) * 1.3;
  if (n.Xmax > kHourCeiling) n.Xmax = kHourCeiling;
  n.Xmin = (std::abs(box.X1 - g.Left) / g.tppX * start->xPer + r.Xmin) * 0.5;
  if (n.Xmin < 0) n.Xmin = 0;
  out.ranges = KeepReadable(chart, r, n);
  out.status = ZoomResult::Status::Applied;
  return out;
}

ZoomResult ZoomOut(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, const plot::PlotModel& chart) {
  ZoomResult out;
  if (!StartZoom(g, r, box, out)) return out;
  ChartRanges n = r;
  // The box only has to be usable; X 4..20.8 becomes 2..24, since 31.2 is clamped.
  n.Ymax = std::min(r.Ymax * 1.5, plot::kValueCeiling);
  n.Ymin = std::max(r.Ymin * 0.5, 0.0);
  n.Xmax = std::min(r.Xmax * 1.5, kHourCeiling);
  n.Xmin = std::max(r.Xmin * 0.5, 0.0);
  out.ranges = KeepReadable(chart, r, n);
  out.status = ZoomResult::Status::Applied;
  return out;
}

ChartRanges NoZoom(const ChartRanges& r) {
  ChartRanges n = r;
  n.Ymin = 0;
  n.Ymax = plot::kValueCeiling;
  return n;
}

}  // namespace tarn
