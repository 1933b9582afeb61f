#pragma once
// What the screenshot programs (panel-shot, synoptic-shot) share: running the
// event loop for a while or until something holds, and the window's picture
// with a caption bar above it, as a window manager would draw it.

#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tarn::testing {

// Runs the event loop for `ms` milliseconds.
inline void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds, testing it every 20 ms; false when
// `timeoutMs` milliseconds passed first.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    runFor(20);
  }
  return true;
}

// The window with a caption bar showing its title.
inline QImage withCaption(QWidget& w) {
  const QPixmap body = w.grab();
  constexpr int kBar = 26;
  QImage image(body.width(), body.height() + kBar, QImage::Format_RGB32);
  image.fill(QColor(60, 64, 72));
  QPainter p(&image);
  p.drawPixmap(0, kBar, body);
  p.setPen(Qt::white);
  QFont f = w.font();
  f.setPixelSize(13);
  p.setFont(f);
  p.drawText(QRect(10, 0, body.width() - 20, kBar), Qt::AlignVCenter | Qt::AlignLeft, w.windowTitle());
  return image;
}

}  // namespace tarn::testing
