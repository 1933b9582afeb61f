#include "curves/plot/PlotWidget.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <vector>

#include "platform/Lamp.h"
#include "platform/Utf8Text.h"

namespace tarn::plot {
namespace {

constexpr double kGapPx = 6;       // between labels, captions and the plot area
constexpr double kTickPx = 4;      // length of a tick mark
constexpr double kLabelGapPx = 4;  // from a tick's outer end to its label, every axis
constexpr double kMarkerPx = 3;    // half side of a point marker


// Maps value v of range lo..hi onto pixels a..b.
double Map(double v, double lo, double hi, double a, double b) {
  if (hi == lo) return (a + b) / 2;
  return a + (v - lo) / (hi - lo) * (b - a);
}

}  // namespace

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  model_.axis(AxisId::Right).visible = false;
}

void PlotWidget::setOverlaySquare(QRect square) {
  overlay_ = square;
  update();
}

void PlotWidget::refresh() {
  overlay_.reset();
  update();
}

bool PlotWidget::rightAxisUsed() const {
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
    for (double v : model_.ticks(id)) w = std::max(w, fm.horizontalAdvance(FromUtf8(model_.tickLabel(id, v))));
    return w;
  };
  Margins m{};
  m.top = kGapPx + (model_.title.empty() ? 0 : line + kGapPx);
  const Axis& x = model_.axis(AxisId::X);
  m.bottom = kGapPx + (x.visible ? kTickPx + kLabelGapPx + line + (x.caption.empty() ? 0 : line + kGapPx / 2) : 0);
  const Axis& l = model_.axis(AxisId::Left);
  m.left = kGapPx + (l.visible ? kTickPx + kLabelGapPx + widest(AxisId::Left) + kGapPx / 2 +
                                     (l.caption.empty() ? 0 : line + kGapPx / 2)
                               : 0);
  // Room for the last x label, centred on the right edge.
  m.right = kGapPx + (x.visible ? fm.horizontalAdvance(FromUtf8(model_.tickLabel(AxisId::X, x.max))) / 2 : 0);
  if (rightAxisUsed() && model_.axis(AxisId::Right).visible) {
    const Axis& r = model_.axis(AxisId::Right);
    m.right = std::max(m.right, kGapPx + kTickPx + kLabelGapPx + widest(AxisId::Right) + kGapPx / 2 +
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
  Margins m = margins(target, font());
  return QRectF(target.left() + m.left, target.top() + m.top,
                std::max(1.0, target.width() - m.left - m.right),
                std::max(1.0, target.height() - m.top - m.bottom));
}

QPointF PlotWidget::toPixel(const QRectF& target, double x, double y, AxisId yAxis) const {
  QRectF a = plotArea(target);
  const Axis& ax = model_.axis(AxisId::X);
  const Axis& ay = model_.axis(yAxis == AxisId::X ? AxisId::Left : yAxis);
  return {Map(x, ax.min, ax.max, a.left(), a.right()), Map(y, ay.min, ay.max, a.bottom(), a.top())};
}

Point PlotWidget::valueAt(QPointF pixel, AxisId yAxis) const {
  QRectF a = plotArea(QRectF(rect()));
  const Axis& ax = model_.axis(AxisId::X);
  const Axis& ay = model_.axis(yAxis == AxisId::X ? AxisId::Left : yAxis);
  return {Map(pixel.x(), a.left(), a.right(), ax.min, ax.max),
          Map(pixel.y(), a.bottom(), a.top(), ay.min, ay.max)};
}

void PlotWidget::drawCurves(QPainter& p, const QRectF& area) const {
  const Axis& ax = model_.axis(AxisId::X);
  double xs = ax.max == ax.min ? 0 : area.width() / (ax.max - ax.min);
  std::vector<QPointF> run;
  for (std::size_t i = 0; i < model_.curveCount(); ++i) {
    const Curve& c = model_.curve(i);
    if (!c.visible || c.points.empty()) continue;
    const Axis& ay = model_.axis(c.axis == AxisId::Right ? AxisId::Right : AxisId::Left);
    double ys = ay.max == ay.min ? 0 : area.height() / (ay.max - ay.min);
    QColor colour = ColourFromBgr(c.colour);
    p.setPen(QPen(colour, 1));
    run.clear();
    run.reserve(std::min<std::size_t>(c.points.size(), 8192));
    // Long curves are thinned to the lowest and highest pixel of each pixel
    // column (first and last kept too), which draws the same picture.
    bool thin = !c.markers && c.points.size() > static_cast<std::size_t>(4 * area.width());
    long column = 0;
    double colMin = 0, colMax = 0, colFirst = 0, colLast = 0, colX = 0;
    bool colOpen = false;
    auto flushColumn = [&] {
      if (!colOpen) return;
      run.emplace_back(colX, colFirst);
      if (colMin != colFirst && colMin != colLast) run.emplace_back(colX, colMin);
      if (colMax != colFirst && colMax != colLast && colMax != colMin) run.emplace_back(colX, colMax);
      if (colLast != colFirst) run.emplace_back(colX, colLast);
      colOpen = false;
    };
    auto flushRun = [&] {
      flushColumn();
      if (run.size() == 1) p.drawPoint(run.front());
      else if (run.size() > 1) p.drawPolyline(run.data(), static_cast<int>(run.size()));
      run.clear();
    };
    for (const Point& pt : c.points) {
      if (IsGap(pt.y) || !std::isfinite(pt.x)) {
        flushRun();
        continue;
      }
      double px = area.left() + (pt.x - ax.min) * xs;
      double py = area.bottom() - (pt.y - ay.min) * ys;
      if (!thin) {
        run.emplace_back(px, py);
        continue;
      }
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
        if (IsGap(pt.y)) continue;
        QPointF q(area.left() + (pt.x - ax.min) * xs, area.bottom() - (pt.y - ay.min) * ys);
        if (!area.adjusted(-kMarkerPx, -kMarkerPx, kMarkerPx, kMarkerPx).contains(q)) continue;
        p.drawRect(QRectF(q.x() - kMarkerPx, q.y() - kMarkerPx, 2 * kMarkerPx, 2 * kMarkerPx));
      }
      p.setBrush(Qt::NoBrush);
    }
  }
}

void PlotWidget::drawAxes(QPainter& p, const QRectF& target, const QRectF& area) const {
  QFontMetricsF fm(p.font());
  double line = fm.height();
  QColor fg = ColourFromBgr(model_.foregroundColour);
  QColor grid = ColourFromBgr(model_.gridColour);

  // Title.
  if (!model_.title.empty()) {
    p.setPen(fg);
    p.drawText(QRectF(target.left(), target.top() + kGapPx, target.width(), line),
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, FromUtf8(model_.title));
  }

  // x axis: grid, ticks, labels, caption.
  const Axis& ax = model_.axis(AxisId::X);
  for (double v : model_.ticks(AxisId::X)) {
    double px = Map(v, ax.min, ax.max, area.left(), area.right());
    if (ax.grid) {
      p.setPen(QPen(grid, 0, Qt::DotLine));
      p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    }
    if (!ax.visible) continue;
    p.setPen(fg);
    p.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + kTickPx));
    QString t = FromUtf8(model_.tickLabel(AxisId::X, v));
    double w = fm.horizontalAdvance(t);
    p.drawText(QRectF(px - w / 2 - 1, area.bottom() + kTickPx + kLabelGapPx, w + 2, line),
               Qt::AlignCenter | Qt::TextSingleLine, t);
  }
  if (ax.visible && !ax.caption.empty()) {
    p.setPen(fg);
    p.drawText(QRectF(area.left(), area.bottom() + kTickPx + kLabelGapPx + line + kGapPx / 2, area.width(), line),
               Qt::AlignCenter | Qt::TextSingleLine, FromUtf8(ax.caption));
  }

  // Value axes.
  auto valueAxis = [&](AxisId id, bool left) {
    const Axis& ay = model_.axis(id);
    double edge = left ? area.left() : area.right();
    double widest = 0;
    for (double v : model_.ticks(id)) {
      double py = Map(v, ay.min, ay.max, area.bottom(), area.top());
      if (ay.grid) {
        p.setPen(QPen(grid, 0, Qt::DotLine));
        p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
      }
      if (!ay.visible) continue;
      p.setPen(fg);
      p.drawLine(QPointF(edge, py), QPointF(edge + (left ? -kTickPx : kTickPx), py));
      QString t = FromUtf8(model_.tickLabel(id, v));
      double w = fm.horizontalAdvance(t);
      widest = std::max(widest, w);
      double tx = left ? edge - kTickPx - kLabelGapPx - w : edge + kTickPx + kLabelGapPx;
      p.drawText(QRectF(tx, py - line / 2, w + 1, line), Qt::AlignVCenter | Qt::TextSingleLine, t);
    }
    if (ay.visible && !ay.caption.empty()) {
      p.save();
      p.setPen(fg);
      const double labels = kTickPx + kLabelGapPx + widest + kGapPx / 2 + line / 2;
      double cx = left ? edge - labels : edge + labels;
      p.translate(cx, area.center().y());
      p.rotate(left ? -90 : 90);
      p.drawText(QRectF(-area.height() / 2, -line / 2, area.height(), line),
                 Qt::AlignCenter | Qt::TextSingleLine, FromUtf8(ay.caption));
      p.restore();
    }
  };
  valueAxis(AxisId::Left, true);
  if (rightAxisUsed()) valueAxis(AxisId::Right, false);

  p.setPen(fg);
  p.setBrush(Qt::NoBrush);
  p.drawRect(area);
}

void PlotWidget::render(QPainter& painter, const QRectF& target) const {
  painter.save();
  painter.setFont(font());
  painter.fillRect(target, ColourFromBgr(model_.backgroundColour));
  QRectF area = plotArea(target);
  painter.fillRect(area, ColourFromBgr(model_.plotAreaColour));
  painter.save();
  painter.setClipRect(area.adjusted(-kMarkerPx, -kMarkerPx, kMarkerPx, kMarkerPx));
  drawCurves(painter, area);
  painter.restore();
  drawAxes(painter, target, area);
  painter.restore();
}

QImage PlotWidget::picture() const {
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
  emit pressed(event->button(), event->position());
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
    double dx = pos.x() - dragLast_.x(), dy = pos.y() - dragLast_.y();
    Axis& ax = model_.axis(AxisId::X);
    double sx = (ax.max - ax.min) / a.width() * dx;
    model_.setRange(AxisId::X, ax.min - sx, ax.max - sx);
    for (AxisId id : {AxisId::Left, AxisId::Right}) {
      Axis& ay = model_.axis(id);
      double sy = (ay.max - ay.min) / a.height() * dy;
      model_.setRange(id, ay.min + sy, ay.max + sy);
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
  if (mode_ == MouseMode::ZoomX) box = QRectF(box.left(), a.top(), box.width(), a.height());
  if (mode_ == MouseMode::ZoomY) box = QRectF(a.left(), box.top(), a.width(), box.height());
  band_ = box.toRect();
  update();
}

void PlotWidget::mouseReleaseEvent(QMouseEvent*) {
  if (!dragStart_) return;
  dragStart_.reset();
  if (!band_) return;
  QRect box = *band_;
  band_.reset();
  if (box.width() >= 3 && box.height() >= 3) {
    // An axis whose ticks could no longer read apart keeps its range: the
    // zoom stops there.
    bool changed = false;
    auto narrow = [&](AxisId id, double a, double b) {
      if (!SpanReadable(a, b)) return;
      model_.setRange(id, std::min(a, b), std::max(a, b));
      changed = true;
    };
    if (mode_ != MouseMode::ZoomY) {
      Point a = valueAt(box.topLeft()), b = valueAt(box.bottomRight());
      narrow(AxisId::X, a.x, b.x);
    }
    if (mode_ != MouseMode::ZoomX) {
      for (AxisId id : {AxisId::Left, AxisId::Right}) {
        Point a = valueAt(box.topLeft(), id), b = valueAt(box.bottomRight(), id);
        narrow(id, a.y, b.y);
      }
    }
    if (changed) emit rangesChanged();
  }
  update();
}

}  // namespace tarn::plot
