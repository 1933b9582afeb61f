#include "platform/WaitLoop.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

namespace tarn {

bool WaitUntil(const std::function<bool()>& done, int deadlineMs) {
  if (done()) return true;
  QEventLoop loop;
  // The dispatcher is about to sleep: every event of this pass was handled.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                   [&] {
                     if (done()) loop.quit();
                   });
  QTimer deadline;
  deadline.setSingleShot(true);
  if (deadlineMs >= 0) {
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(deadlineMs);
  }
  loop.exec();
  return done();
}

}  // namespace tarn
