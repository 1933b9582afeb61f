/*
 * Blocks the caller in a nested event loop until `done` holds, testing it once at the start and
 * then on each timer tick.
 */
#include "panel/WaitLoop.h"

#include <QEventLoop>
#include <QTimer>

namespace tarn {

void WaitUntil(const std::function<bool()>& done) {
  if (done()) return;
  QEventLoop loop;
  QTimer test;
  test.setInterval(kWaitTestIntervalMs);
  QObject::connect(&test, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  test.start();
  loop.exec();
}

}  // namespace tarn
