#include "curves/ChartZoom.h"

#include <cmath>
#include <limits>

#include "common/Numbers.h"
#include "common/RunTimeErrors.h"
#include "curves/plot/PlotModel.h"

namespace tarn {
namespace {

constexpr double kHourCeiling = 24;    // hour axis maximum

std::optional<std::int16_t> Round16(double v) {
  double r = RoundHalfEven(v);
  if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max()))
    return std::nullopt;
  return static_cast<std::int16_t>(r);
}

// Step 1 of both zoom buttons: the per-pixel values, or a failure.
bool PerPixel(const ChartGeometry& g, const ChartRanges& r, double& yPer, double& xPer, ZoomResult& out) {
  double hPx = (g.Height - g.Top) / g.tppY;
  double wPx = (g.Width - g.Left) / g.tppX;
  if (g.tppX == 0 || g.tppY == 0 || hPx == 0 || wPx == 0 || !std::isfinite(hPx) || !std::isfinite(wPx)) {
    out.status = ZoomResult::Status::Failed;
    out.errorNumber = kErrorDivisionByZero;
    out.errorText = StandardErrorText(kErrorDivisionByZero);
    return false;
  }
  yPer = (r.Ymax - r.Ymin) / hPx;
  xPer = (r.Xmax - r.Xmin) / wPx;
  return true;
}

}  // namespace

ChartRanges KeepReadable(const ChartRanges& before, const ChartRanges& after) {
  ChartRanges out = after;
  if (!plot::SpanReadable(after.Xmin, after.Xmax)) {
    out.Xmin = before.Xmin;
    out.Xmax = before.Xmax;
  }
  if (!plot::SpanReadable(after.Ymin, after.Ymax)) {
    out.Ymin = before.Ymin;
    out.Ymax = before.Ymax;
  }
  return out;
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
  auto x1 = Round16(X), x2 = Round16(X + kPickHalfSide), y1 = Round16(Y - kPickHalfSide), y2 = Round16(Y);
  if (!x1 || !x2 || !y1 || !y2) return std::nullopt;
  return ZoomBox{*x1, *x2, *y1, *y2};
}

ZoomResult ZoomIn(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box) {
  ZoomResult out;
  out.ranges = r;
  double yPer = 0, xPer = 0;
  if (!PerPixel(g, r, yPer, xPer, out)) return out;
  if (!box.usable()) return out;
  ChartRanges n = r;
  n.Ymax = (std::abs(g.Height - box.Y1) / g.tppY * yPer + r.Ymin) * 1.7;
  if (n.Ymax > plot::kValueCeiling) n.Ymax = plot::kValueCeiling;
  n.Ymin = (std::abs(g.Height - box.Y2) / g.tppY * yPer + r.Ymin) * 0.5;
  if (n.Ymin < 0) n.Ymin = 0;
  n.Xmax = (std::abs(box.X2 - g.Left) / g.tppX * xPer + r.Xmin) * 1.3;
  if (n.Xmax > kHourCeiling) n.Xmax = kHourCeiling;
  n.Xmin = (std::abs(box.X1 - g.Left) / g.tppX * xPer + r.Xmin) * 0.5;
  if (n.Xmin < 0) n.Xmin = 0;
  out.ranges = KeepReadable(r, n);
  out.status = ZoomResult::Status::Applied;
  return out;
}

ZoomResult ZoomOut(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box) {
  ZoomResult out;
  out.ranges = r;
  double yPer = 0, xPer = 0;
  if (!PerPixel(g, r, yPer, xPer, out)) return out;
  if (!box.usable()) return out;
  ChartRanges n = r;
  n.Ymax = std::min(r.Ymax * 1.5, plot::kValueCeiling);
  n.Ymin = std::max(r.Ymin * 0.5, 0.0);
  n.Xmax = std::min(r.Xmax * 1.5, kHourCeiling);
  n.Xmin = std::max(r.Xmin * 0.5, 0.0);
  out.ranges = KeepReadable(r, n);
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
