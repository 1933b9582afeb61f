/*
 * Paints a PlotModel and turns mouse drags into axis ranges. render fills the background, sizes
 * the plot area from margins that fit the tick labels, title and captions, then draws the grid and
 * frame, the curves clipped to the area, and the axes on top. paintEvent adds the rubber band and
 * the overlay square over that picture, and picture() renders the same thing into an image. A
 * press with a mouse mode set starts a drag. Moving then either pans every axis or stretches a
 * band, and release narrows the axes through PlotModel::setRange, which may refuse a range and
 * leave that axis as it was.
 */
#include "curves/plot/PlotWidget.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Lamp.h"
#include "platform/LocaleNumbers.h"
#include "platform/Utf8Text.h"

namespace tarn::plot {
namespace {

constexpr double kGapPx = 6;       // between labels, captions and the plot area
constexpr double kTickPx = 4;      // length of a tick mark
constexpr double kMarkerPx = 3;    // half side of a point marker
// From a tick to the ink of its label: the tick's own last pixel, the
// clearance, and one pixel for the glyphs' smoothed edges.
constexpr double kLabelOffsetPx = kTickPx + 1 + kLabelClearancePx + 1;


// Maps value v of range lo..hi onto pixels a..b.
double Map(double v, double lo, double hi, double a, double b) {
  // A flat range maps every value to the middle. Otherwise the map is linear and works in either
  // direction: Map(5, 0, 10, 100, 200) = 150, and y uses bottom..top so that larger values go up.
  if (hi == lo) return (a + b) / 2;
  return a + (v - lo) / (hi - lo) * (b - a);
}

}  // namespace

QString PlotWidget::tickText(AxisId id, double v) const {
  // The widget's own locale when one was given it, else the one in force now.
  const QLocale shown = testAttribute(Qt::WA_SetLocale) ? locale() : QLocale();
  // The model writes the label with '.', and it is swapped for the separator this locale gives, so
  // tick labels match the other numbers shown.
  return FromUtf8(model_.tickLabel(id, v, DecimalSeparator(shown)));
}

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
  // render fills the whole rectangle, so Qt does not need to clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The right axis starts hidden, so it is drawn only once it is made visible.
  model_.axis(AxisId::Right).visible = false;
}

void PlotWidget::setOverlaySquare(QRect square) {
  // The square stays on screen until refresh() resets it.
  overlay_ = square;
  update();
}

void PlotWidget::refresh() {
  overlay_.reset();
  update();
}

bool PlotWidget::rightAxisUsed() const {
  // The right axis counts as used when it is visible or when any curve is assigned to it, even a
  // hidden one.
  if (model_.axis(AxisId::Right).visible) return true;
  for (std::size_t i = 0; i < model_.curveCount(); ++i)
    if (model_.curve(i).axis == AxisId::Right) return true;
  return false;
}

PlotWidget::Margins PlotWidget::margins(const QRectF& target, const QFont& font) const {
  QFontMetricsF fm(font);
  double line = fm.height();
  auto widest = [&](AxisId id) {
    double w = 0;
    for (double v : model_.ticks(id)) w = std::max(w, fm.horizontalAdvance(tickText(id, v)));
    return w;
  };
  Margins m{};
  // The title takes one text line plus a gap above the plot area.
  m.top = kGapPx + (model_.title.empty() ? 0 : line + kGapPx);
  const Axis& x = model_.axis(AxisId::X);
  // Below the area are the tick, the label offset, one label line and, if there is one, the
  // caption line.
  m.bottom = kGapPx + (x.visible ? kLabelOffsetPx + line + (x.caption.empty() ? 0 : line + kGapPx / 2) : 0);
  const Axis& l = model_.axis(AxisId::Left);
  // The left margin is as wide as the widest left tick label as it currently reads, so a new range
  // can change the plot area.
  m.left = kGapPx + (l.visible ? kLabelOffsetPx + widest(AxisId::Left) + kGapPx / 2 +
                                     (l.caption.empty() ? 0 : line + kGapPx / 2)
                               : 0);
  // Room for the last x label, centred on the right edge.
  m.right = kGapPx + (x.visible ? fm.horizontalAdvance(tickText(AxisId::X, x.max())) / 2 : 0);
  // Room for right labels is reserved only while the right axis is visible, and never less than
  // the space for the last x label.
  if (rightAxisUsed() && model_.axis(AxisId::Right).visible) {
    const Axis& r = model_.axis(AxisId::Right);
    m.right = std::max(m.right, kGapPx + kLabelOffsetPx + widest(AxisId::Right) + kGapPx / 2 +
                                    (r.caption.empty() ? 0 : line + kGapPx / 2));
  }
  // Never more than a third of the target on either side.
  m.left = std::min(m.left, target.width() / 3);
  m.right = std::min(m.right, target.width() / 3);
  m.top = std::min(m.top, target.height() / 3);
  m.bottom = std::min(m.bottom, target.height() / 3);
  return m;
}

QRectF PlotWidget::plotArea(const QRectF& target) const {
  // Margins are recomputed from the ticks on every call, so toPixel, valueAt and render agree for
  // the same target and ranges.
  Margins m = margins(target, font());
  // On whole pixels, so that the frame, the ticks and the curves on a bound
  // fall on the same rows and columns.
  const double left = std::ceil(target.left() + m.left), top = std::ceil(target.top() + m.top);
  const double right = std::floor(target.right() - m.right), bottom = std::floor(target.bottom() - m.bottom);
  // A target smaller than its margins still gets a 1×1 area.
  return QRectF(left, top, std::max(1.0, right - left), std::max(1.0, bottom - top));
}

QPointF PlotWidget::toPixel(const QRectF& target, double x, double y, AxisId yAxis) const {
  QRectF a = plotArea(target);
  const Axis& ax = model_.axis(AxisId::X);
  // Asking for the X axis as the y axis falls back to Left.
  const Axis& ay = model_.axis(yAxis == AxisId::X ? AxisId::Left : yAxis);
  return {Map(x, ax.min(), ax.max(), a.left(), a.right()), Map(y, ay.min(), ay.max(), a.bottom(), a.top())};
}

Point PlotWidget::valueAt(QPointF pixel, AxisId yAxis) const {
  // This works in the widget's own pixels, as mouse events give them.
  QRectF a = plotArea(QRectF(rect()));
  const Axis& ax = model_.axis(AxisId::X);
  const Axis& ay = model_.axis(yAxis == AxisId::X ? AxisId::Left : yAxis);
  return {Map(pixel.x(), a.left(), a.right(), ax.min(), ax.max()),
          Map(pixel.y(), a.bottom(), a.top(), ay.min(), ay.max())};
}

void PlotWidget::drawCurves(QPainter& p, const QRectF& area) const {
  const Axis& ax = model_.axis(AxisId::X);
  // A flat x range gives a scale of zero, which puts every point on the left edge.
  double xs = ax.max() == ax.min() ? 0 : area.width() / (ax.max() - ax.min());
  std::vector<QPointF> run;
  for (std::size_t i = 0; i < model_.curveCount(); ++i) {
    const Curve& c = model_.curve(i);
    if (!c.visible || c.points.empty()) continue;
    const Axis& ay = model_.axis(c.axis == AxisId::Right ? AxisId::Right : AxisId::Left);
    double ys = ay.max() == ay.min() ? 0 : area.height() / (ay.max() - ay.min());
    QColor colour = ColourFromBgr(c.colour);
    p.setPen(QPen(colour, 1));
    run.clear();
    // The reserve is capped so that a long ring does not allocate its full length on each paint.
    run.reserve(std::min<std::size_t>(c.points.size(), 8192));
    // Long curves are thinned to the lowest and highest pixel of each pixel
    // column (first and last kept too), which draws the same picture.
    bool thin = !c.markers && c.points.size() > static_cast<std::size_t>(4 * area.width());
    long column = 0;
    double colMin = 0, colMax = 0, colFirst = 0, colLast = 0, colX = 0;
    bool colOpen = false;
    auto flushColumn = [&] {
      if (!colOpen) return;
      // Each column gives its first point, then its lowest and highest pixel rows, then its last,
      // with repeats of the same row value dropped.
      run.emplace_back(colX, colFirst);
      if (colMin != colFirst && colMin != colLast) run.emplace_back(colX, colMin);
      if (colMax != colFirst && colMax != colLast && colMax != colMin) run.emplace_back(colX, colMax);
      if (colLast != colFirst) run.emplace_back(colX, colLast);
      colOpen = false;
    };
    auto flushRun = [&] {
      flushColumn();
      // A run of one point has no segment, so it is drawn as a dot.
      if (run.size() == 1) p.drawPoint(run.front());
      else if (run.size() > 1) p.drawPolyline(run.data(), static_cast<int>(run.size()));
      run.clear();
    };
    for (const Point& pt : c.points) {
      // A gap or a non-finite x ends the polyline, so the line breaks there instead of joining
      // across.
      if (IsGap(pt.y) || !std::isfinite(pt.x)) {
        flushRun();
        continue;
      }
      double px = area.left() + (pt.x - ax.min()) * xs;
      double py = area.bottom() - (pt.y - ay.min()) * ys;
      if (!thin) {
        run.emplace_back(px, py);
        continue;
      }
      // Points fall in the same column when their pixel x has the same floor.
      long col = static_cast<long>(std::floor(px));
      if (colOpen && col == column) {
        colMin = std::min(colMin, py);
        colMax = std::max(colMax, py);
        colLast = py;
        continue;
      }
      flushColumn();
      colOpen = true;
      column = col;
      colX = px;
      colMin = colMax = colFirst = colLast = py;
    }
    flushRun();
    if (c.markers) {
      p.setBrush(colour);
      for (const Point& pt : c.points) {
        // Markers skip gaps and are drawn only within a marker's half side of the area.
        if (IsGap(pt.y)) continue;
        QPointF q(area.left() + (pt.x - ax.min()) * xs, area.bottom() - (pt.y - ay.min()) * ys);
        if (!area.adjusted(-kMarkerPx, -kMarkerPx, kMarkerPx, kMarkerPx).contains(q)) continue;
        p.drawRect(QRectF(q.x() - kMarkerPx, q.y() - kMarkerPx, 2 * kMarkerPx, 2 * kMarkerPx));
      }
      p.setBrush(Qt::NoBrush);
    }
  }
}

void PlotWidget::drawFrame(QPainter& p, const QRectF& area) const {
  // The grid and the frame lie under the curves: a curve on a bound of its
  // axis is drawn over the frame, never hidden by it.
  const QColor grid = ColourFromBgr(model_.gridColour);
  // A pen width of 0 gives a one-pixel line at any scale.
  p.setPen(QPen(grid, 0, Qt::DotLine));
  const Axis& ax = model_.axis(AxisId::X);
  if (ax.grid)
    for (double v : model_.ticks(AxisId::X)) {
      const double px = Map(v, ax.min(), ax.max(), area.left(), area.right());
      p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    }
  for (AxisId id : {AxisId::Left, AxisId::Right}) {
    const Axis& ay = model_.axis(id);
    // Right-axis grid lines appear only while the right axis is used.
    if (!ay.grid || (id == AxisId::Right && !rightAxisUsed())) continue;
    for (double v : model_.ticks(id)) {
      const double py = Map(v, ay.min(), ay.max(), area.bottom(), area.top());
      p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
    }
  }
  p.setPen(ColourFromBgr(model_.foregroundColour));
  p.setBrush(Qt::NoBrush);
  // The frame goes on after the grid, so it sits over the dotted lines.
  p.drawRect(area);
}

void PlotWidget::drawAxes(QPainter& p, const QRectF& target, const QRectF& area) const {
  QFontMetricsF fm(p.font());
  double line = fm.height();
  QColor fg = ColourFromBgr(model_.foregroundColour);
  p.setPen(fg);

  // Title.
  if (!model_.title.empty()) {
    p.drawText(QRectF(target.left(), target.top() + kGapPx, target.width(), line),
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, FromUtf8(model_.title));
  }

  // Each label is placed by its ink (the glyphs' tight box, a minus sign
  // included), kLabelClearancePx clear of its tick on every side.
  // x axis: ticks, labels under them, caption.
  const Axis& ax = model_.axis(AxisId::X);
  if (ax.visible) {
    for (double v : model_.ticks(AxisId::X)) {
      const double px = Map(v, ax.min(), ax.max(), area.left(), area.right());
      p.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + kTickPx));
      const QString t = tickText(AxisId::X, v);
      const QRectF ink = fm.tightBoundingRect(t);
      // The baseline is chosen so that the top of the label's ink sits on the first whole row at
      // kLabelOffsetPx below the area.
      const double baseline = std::ceil(area.bottom() + kLabelOffsetPx) - ink.top();
      // The label is centred on its tick by its advance width.
      p.drawText(QPointF(px - fm.horizontalAdvance(t) / 2, baseline), t);
    }
    if (!ax.caption.empty())
      p.drawText(QRectF(area.left(), area.bottom() + kLabelOffsetPx + line + kGapPx / 2, area.width(), line),
                 Qt::AlignCenter | Qt::TextSingleLine, FromUtf8(ax.caption));
  }

  // Value axes: ticks, labels beside them, caption.
  auto valueAxis = [&](AxisId id, bool left) {
    const Axis& ay = model_.axis(id);
    if (!ay.visible) return;
    const double edge = left ? area.left() : area.right();
    double widest = 0;
    for (double v : model_.ticks(id)) {
      const double py = Map(v, ay.min(), ay.max(), area.bottom(), area.top());
      p.drawLine(QPointF(edge, py), QPointF(edge + (left ? -kTickPx : kTickPx), py));
      const QString t = tickText(id, v);
      const QRectF ink = fm.tightBoundingRect(t);
      widest = std::max(widest, fm.horizontalAdvance(t));
      // Left labels end their ink at the offset, and right labels start their ink there, each
      // rounded outward to a whole pixel.
      const double x = left ? std::floor(edge - kLabelOffsetPx) - ink.right()
                            : std::ceil(edge + kLabelOffsetPx) - ink.left();
      // The middle of the ink is placed on the tick's row.
      p.drawText(QPointF(x, py - (ink.top() + ink.bottom()) / 2), t);
    }
    if (!ay.caption.empty()) {
      p.save();
      // The caption's centre line lies past the widest label drawn, half a text line further out.
      const double labels = kLabelOffsetPx + widest + kGapPx / 2 + line / 2;
      double cx = left ? edge - labels : edge + labels;
      p.translate(cx, area.center().y());
      // The left caption reads bottom to top and the right one top to bottom.
      p.rotate(left ? -90 : 90);
      p.drawText(QRectF(-area.height() / 2, -line / 2, area.height(), line),
                 Qt::AlignCenter | Qt::TextSingleLine, FromUtf8(ay.caption));
      p.restore();
    }
  };
  valueAxis(AxisId::Left, true);
  // The right axis is drawn only when used, and valueAxis also skips it while it is hidden.
  if (rightAxisUsed()) valueAxis(AxisId::Right, false);
}

void PlotWidget::render(QPainter& painter, const QRectF& target) const {
  painter.save();
  painter.setFont(font());
  painter.fillRect(target, ColourFromBgr(model_.backgroundColour));
  QRectF area = plotArea(target);
  painter.fillRect(area, ColourFromBgr(model_.plotAreaColour));
  drawFrame(painter, area);
  painter.save();
  // The clip is widened by a marker's half side, so markers on a bound show whole while lines
  // beyond the range are cut.
  painter.setClipRect(area.adjusted(-kMarkerPx, -kMarkerPx, kMarkerPx, kMarkerPx));
  drawCurves(painter, area);
  painter.restore();
  drawAxes(painter, target, area);
  painter.restore();
}

QImage PlotWidget::picture() const {
  // A widget of zero size still gives a 1×1 image, not a null one.
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter p(&image);
  render(p, QRectF(image.rect()));
  return image;
}

void PlotWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  render(p, QRectF(rect()));
  // Overlays stand out from the plot area they lie on (black on a white one).
  const QColor mark = ContrastColour(ColourFromBgr(model_.plotAreaColour));
  if (band_) {
    p.setPen(QPen(mark, 0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // The dashed band is the zoom rectangle being dragged.
    p.drawRect(*band_);
  }
  if (overlay_) {
    p.setPen(QPen(mark, 0));
    p.setBrush(Qt::NoBrush);
    const QRect& r = *overlay_;
    // The four sides, corner to corner.
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.topLeft());
  }
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
  // Every press is reported, whatever the button or mode.
  emit pressed(event->button(), event->position());
  // Only a left press with a mouse mode set starts a drag.
  if (mode_ != MouseMode::None && event->button() == Qt::LeftButton) {
    dragStart_ = event->position();
    dragLast_ = event->position();
  }
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragStart_) return;
  QPointF pos = event->position();
  if (mode_ == MouseMode::Pan) {
    QRectF a = plotArea(QRectF(rect()));
    // The offset is measured from the previous move, so each event pans by its own increment.
    double dx = pos.x() - dragLast_.x(), dy = pos.y() - dragLast_.y();
    const Axis& ax = model_.axis(AxisId::X);
    // For example, with x at 0..10 on 500 px, a 50 px drag right gives sx = 1 and a range of
    // -1..9, so the data follows the cursor.
    double sx = (ax.max() - ax.min()) / a.width() * dx;
    // A range that setRange refuses leaves that axis where it was, while the other axes still pan.
    model_.setRange(AxisId::X, ax.min() - sx, ax.max() - sx);
    for (AxisId id : {AxisId::Left, AxisId::Right}) {
      const Axis& ay = model_.axis(id);
      // Pixel y grows downward, so dragging down raises both bounds by sy.
      double sy = (ay.max() - ay.min()) / a.height() * dy;
      model_.setRange(id, ay.min() + sy, ay.max() + sy);
    }
    dragLast_ = pos;
    update();
    emit rangesChanged();
    return;
  }
  QRectF a = plotArea(QRectF(rect()));
  QPointF s = *dragStart_;
  QRectF box(s, pos);
  box = box.normalized();
  // An x-only zoom band spans the whole height of the area, and a y-only band its whole width.
  if (mode_ == MouseMode::ZoomX) box = QRectF(box.left(), a.top(), box.width(), a.height());
  if (mode_ == MouseMode::ZoomY) box = QRectF(a.left(), box.top(), a.width(), box.height());
  band_ = box.toRect();
  update();
}

void PlotWidget::mouseReleaseEvent(QMouseEvent*) {
  if (!dragStart_) return;
  dragStart_.reset();
  // A press released without moving has no band, so nothing is zoomed.
  if (!band_) return;
  QRect box = *band_;
  band_.reset();
  // A band under 3 pixels on either side is treated as a click and changes no range.
  if (box.width() >= 3 && box.height() >= 3) {
    // An axis the tick rule refuses the new range keeps its own: the zoom
    // stops there.
    bool changed = false;
    auto narrow = [&](AxisId id, double a, double b) {
      if (model_.setRange(id, std::min(a, b), std::max(a, b))) changed = true;
    };
    if (mode_ != MouseMode::ZoomY) {
      // Opposite corners of the band are turned into values, and narrow orders them before setting
      // the range.
      Point a = valueAt(box.topLeft()), b = valueAt(box.bottomRight());
      narrow(AxisId::X, a.x, b.x);
    }
    if (mode_ != MouseMode::ZoomX) {
      for (AxisId id : {AxisId::Left, AxisId::Right}) {
        // Each value axis turns the same pixel rows into its own values.
        Point a = valueAt(box.topLeft(), id), b = valueAt(box.bottomRight(), id);
        narrow(id, a.y, b.y);
      }
    }
    if (changed) emit rangesChanged();
  }
  // The repaint removes the band from the screen.
  update();
}

}  // namespace tarn::plot
