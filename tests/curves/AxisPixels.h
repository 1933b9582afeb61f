#pragma once
// What a chart's picture shows of its axes and curves, read from its pixels:
// how far each tick stands from the ink of its label, and whether a curve
// leaves pixels of its colour on the plot area (its frame included).

#include <QImage>
#include <QRectF>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "curves/plot/PlotWidget.h"
#include "platform/Lamp.h"

namespace tarn::testing {

struct TickClearance {
  int ticks = 0;         // ticks measured (those clear of the plot area's corners)
  int minGap = INT_MAX;  // fewest background pixels between a tick and its label's ink
  int unlabelled = 0;    // ticks with no ink found beyond them
  std::string worst;     // the tick that came closest, for the message
};

// Walks outward from the plot area's edge along each tick of `id`: over the
// tick's own pixels, then the background, up to the first ink within
// `band` pixels either side of the tick's line (the label's glyphs, a minus
// sign included).
inline TickClearance MeasureTickClearance(const plot::PlotWidget& w, const QImage& img, plot::AxisId id) {
  const plot::PlotModel& m = w.model();
  const QRectF target(w.rect());
  const QRectF area = w.plotArea(target);
  const QColor background = ColourFromBgr(m.backgroundColour);
  auto ink = [&](int x, int y) { return img.valid(x, y) && img.pixelColor(x, y) != background; };
  constexpr int kBand = 4;    // rows (columns) either side of a tick that its label's text covers
  constexpr int kReach = 40;  // how far out a label is looked for
  const bool xAxis = id == plot::AxisId::X;
  const int dx = xAxis ? 0 : id == plot::AxisId::Left ? -1 : 1;
  const int dy = xAxis ? 1 : 0;
  TickClearance out;
  for (double v : m.ticks(id)) {
    const QPointF at = xAxis ? w.toPixel(target, v, m.min(plot::AxisId::Left))
                             : w.toPixel(target, m.min(plot::AxisId::X), v, id);
    int x = xAxis ? qRound(at.x()) : qRound(dx < 0 ? area.left() : area.right());
    int y = xAxis ? qRound(area.bottom()) : qRound(at.y());
    if (xAxis && (x <= area.left() + kBand || x >= area.right() - kBand)) continue;
    if (!xAxis && (y <= area.top() + kBand || y >= area.bottom() - kBand)) continue;
    // The tick may lie on the next row (column) of the rounded one.
    auto run = [&](int side) {
      int n = 0;
      while (n < kReach && ink(x + dx * (n + 1) + dy * side, y + dy * (n + 1) + dx * side)) ++n;
      return n;
    };
    int along = 0, length = run(0);
    for (int side : {-1, 1})
      if (run(side) > length) along = side, length = run(side);
    x += dx * length + dy * along;
    y += dy * length + dx * along;
    int gap = -1;
    for (int step = 1; step <= kReach && gap < 0; ++step)
      for (int side = -kBand; side <= kBand; ++side)
        if (ink(x + dx * step + dy * side, y + dy * step + dx * side)) {
          gap = step - 1;
          break;
        }
    ++out.ticks;
    if (gap < 0) {
      ++out.unlabelled;
      continue;
    }
    if (gap < out.minGap) {
      out.minGap = gap;
      out.worst = w.tickText(id, v).toStdString();
    }
  }
  return out;
}

// Pixels of the curve's colour on the plot area, its frame included, in a
// picture of the chart with that curve alone shown.
inline int CurvePixels(plot::PlotWidget& w, std::size_t curve) {
  plot::PlotModel& m = w.model();
  std::vector<bool> shown;
  for (std::size_t k = 0; k < m.curveCount(); ++k) {
    shown.push_back(m.curve(k).visible);
    m.curve(k).visible = k == curve;
  }
  const QImage img = w.picture();
  for (std::size_t k = 0; k < m.curveCount(); ++k) m.curve(k).visible = shown[k];
  const QColor colour = ColourFromBgr(m.curve(curve).colour);
  const QRectF a = w.plotArea(QRectF(w.rect()));
  const QRect area(QPoint(static_cast<int>(std::floor(a.left())), static_cast<int>(std::floor(a.top()))),
                   QPoint(static_cast<int>(std::ceil(a.right())), static_cast<int>(std::ceil(a.bottom()))));
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (img.valid(x, y) && img.pixelColor(x, y) == colour) ++n;
  return n;
}

}  // namespace tarn::testing
