#include "platform/Lamp.h"

#include <QPainter>

namespace tarn {

QColor ColourFromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

QColor ContrastColour(const QColor& c) {
  // Perceived brightness (ITU-R BT.601 weights), 0..255.
  const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
  return luma < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

Lamp::Lamp(QWidget* parent, std::uint32_t colour) : QWidget(parent), colour_(colour & 0xFFFFFF) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Lamp::setColour(std::uint32_t bgr) {
  bgr &= 0xFFFFFF;
  if (bgr == colour_) return;
  colour_ = bgr;
  update();
}

void Lamp::setColourNow(std::uint32_t bgr) {
  bgr &= 0xFFFFFF;
  if (bgr == colour_) return;
  colour_ = bgr;
  repaint();
}

void Lamp::setBackdrop(Backdrop backdrop) {
  backdrop_ = std::move(backdrop);
  setAttribute(Qt::WA_OpaquePaintEvent, static_cast<bool>(backdrop_));
  forgetFaces();
  update();
}

void Lamp::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (backdrop_) forgetFaces();
}

void Lamp::forgetFaces() {
  for (Face& f : faces_) f.pixmap = QPixmap();
}

// The disc, drawn over what the painter holds already.
void Lamp::drawDisc(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  const int side = qMin(width(), height()) - 1;
  const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  p.setPen(QPen(QColor(32, 32, 32), 1));
  p.setBrush(ColourFromBgr(colour_));
  p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

const QPixmap& Lamp::face() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    Face& f = faces_[i];
    if (!f.pixmap.isNull() && f.colour == colour_ && f.pixmap.size() == pixels &&
        f.pixmap.devicePixelRatio() == ratio) {
      newest_ = i;
      return f.pixmap;
    }
  }
  // Drawn anew in the slot of the colour shown least recently.
  newest_ = (newest_ + 1) % faces_.size();
  Face& f = faces_[newest_];
  f.colour = colour_;
  f.pixmap = QPixmap(pixels);
  f.pixmap.setDevicePixelRatio(ratio);
  f.pixmap.fill(Qt::black);  // opaque, so that a repaint is a plain copy; the backdrop covers it
  QPainter p(&f.pixmap);
  p.save();
  backdrop_(p);
  p.restore();
  drawDisc(p);
  return f.pixmap;
}

void Lamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!backdrop_) {
    // Over the widgets under it, painted by Qt first.
    drawDisc(p);
    return;
  }
  // The whole face; the painter keeps to the region to repaint.
  p.drawPixmap(0, 0, face());
}

}  // namespace tarn
