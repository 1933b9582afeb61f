#include "platform/Lamp.h"

#include <QPainter>

namespace tarn {

QColor ColourFromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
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

void Lamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int side = qMin(width(), height()) - 1;
  const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  p.setPen(QPen(QColor(32, 32, 32), 1));
  p.setBrush(ColourFromBgr(colour_));
  p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tarn
