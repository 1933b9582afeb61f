#include "platform/RequestWaiter.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <algorithm>

namespace tarn {

struct RequestWaiter::Wait {
  explicit Wait(Request r) : request(r) {}
  Request request;
  QEventLoop loop;
  bool done = false;
  Outcome outcome = Outcome::None;

  void finish(Outcome o) {
    if (done) return;
    done = true;
    outcome = o;
    loop.quit();  // an outer loop returns once the inner ones have
  }
};

RequestWaiter::RequestWaiter(RequestEvents& events, QWidget* window) : QObject(window), window_(window) {
  connect(&events, &RequestEvents::served, this, &RequestWaiter::served);
  if (window != nullptr) window->installEventFilter(this);
}

RequestWaiter::~RequestWaiter() { endAll(Outcome::Cancelled); }

Outcome RequestWaiter::ask(Shared& shared, Request request) {
  if (closing_) return Outcome::Cancelled;  // the window is on its way out
  Wait wait(request);
  shared.outcome(request) = Outcome::None;
  shared.flag(request) = kPending;
  waits_.push_back(&wait);
  // exec() sleeps in the event dispatcher until an event arrives.
  if (!wait.done) wait.loop.exec();
  waits_.erase(std::remove(waits_.begin(), waits_.end(), &wait), waits_.end());
  if (waits_.empty() && closePending_ && window_) {
    closePending_ = false;
    QMetaObject::invokeMethod(window_.data(), &QWidget::close, Qt::QueuedConnection);
  }
  return wait.outcome;
}

void RequestWaiter::cancel() { endAll(Outcome::Cancelled); }

void RequestWaiter::served(Request request, Outcome outcome) {
  for (Wait* w : waits_) {
    if (w->request == request) w->finish(outcome);
  }
}

void RequestWaiter::endAll(Outcome outcome) {
  for (Wait* w : waits_) w->finish(outcome);
}

bool RequestWaiter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close) {
    if (waiting()) {
      // The wait ends first; the window closes once the asking handler has
      // returned, so its close handler never runs under a live wait.
      event->ignore();
      closing_ = true;
      closePending_ = true;
      endAll(Outcome::Cancelled);
      return true;
    }
    closing_ = false;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarn
