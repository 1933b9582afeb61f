#include "platform/RequestWaiter.h"

#include <QEvent>
#include <QEventLoop>
#include <algorithm>


namespace tarn {

void RequestEvents::beginWait(Request request) {
  ++waiting_[static_cast<std::size_t>(request)];
  ++running_;
  emit waitStarted(request);
}

void RequestEvents::endWait(Request request) {
  --waiting_[static_cast<std::size_t>(request)];
  if (--running_ == 0) emit waitsEnded();
}

void RequestEvents::raise(Shared& shared, Request request) { shared.flag(request) = kPending; }

void RequestEvents::withdraw(Shared& shared, Request request) {
  if (withdraw_) {
    withdraw_(request);
    return;
  }
  if (shared.flag(request) <= 254) return;
  shared.flag(request) = kIdle;
  shared.outcome(request) = Outcome::Cancelled;
  emit served(request, Outcome::Cancelled);
}

// One running wait. It lives on the asker's stack, so it outlives a waiter
// deleted during the wait, and it signs off from the events however it ends.
struct RequestWaiter::Wait {
  Wait(Request r, RequestEvents* e) : request(r), events(e) {
    if (events) events->beginWait(request);
  }
  ~Wait() {
    if (events) events->endWait(request);
  }
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;

  Request request;
  QPointer<RequestEvents> events;
  QEventLoop loop;
  bool done = false;
  bool givenUp = false;  // ended by the waiter (cancel, close, deletion), not by the link
  Outcome outcome = Outcome::None;

  void finish(Outcome o, bool byWaiter = false) {
    if (done) return;
    done = true;
    givenUp = byWaiter;
    outcome = o;
    loop.quit();  // an outer loop returns once the inner ones have
  }
  void again() {
    done = false;
    outcome = Outcome::None;
  }
};

namespace {
RequestWaiter::WindowCloser g_windowCloser = nullptr;
}  // namespace

void RequestWaiter::setWindowCloser(WindowCloser closer) { g_windowCloser = closer; }

RequestWaiter::RequestWaiter(RequestEvents& events, QObject* window)
    : QObject(window), events_(&events), window_(window) {
  connect(&events, &RequestEvents::served, this, &RequestWaiter::served);
  if (window != nullptr) window->installEventFilter(this);
}

RequestWaiter::~RequestWaiter() {
  // The waits' loops return once this destructor's caller is done; they find
  // the waiter gone and touch nothing of it.
  endAll(Outcome::Cancelled);
}

Outcome RequestWaiter::ask(Shared& shared, Request request) {
  if (closing_ || !events_) return Outcome::Cancelled;  // the window is on its way out
  // Nothing would ever serve the flag: the asker hears it at once.
  if (!events_->linkLive()) return Outcome::Failed;
  // One asker per kind: a second one could take the first one's reply for its
  // own (two levels asked, one sent).
  if (events_->waitingFor(request)) return Outcome::Cancelled;
  QPointer<RequestWaiter> self(this);
  Wait wait(request, events_.data());
  waits_.push_back(&wait);
  if (shared.flag(request) == kPending) {
    // Someone else's request of this kind: its reply is not ours.
    if (!run(wait, self)) return Outcome::Cancelled;
    if (wait.givenUp) {
      leave(wait);
      return Outcome::Cancelled;
    }
    wait.again();
    if (!events_ || !events_->linkLive()) {
      leave(wait);
      return Outcome::Failed;
    }
  }
  shared.outcome(request) = Outcome::None;
  events_->raise(shared, request);
  const bool alive = run(wait, self);
  if (alive) leave(wait);
  // Given up: the flag it raised goes down, so no later ask gets this reply.
  if (wait.givenUp && wait.events) wait.events->withdraw(shared, request);
  if (!alive) return Outcome::Cancelled;  // deleted during the wait
  return wait.outcome;
}

bool RequestWaiter::run(Wait& wait, const QPointer<RequestWaiter>& self) {
  // exec() sleeps in the event dispatcher until an event arrives.
  if (!wait.done) wait.loop.exec();
  // The program is quitting (its event loops all end): the asker gives up.
  if (!wait.done) {
    wait.finish(Outcome::Cancelled, true);
    if (self) self->programEnding_ = true;
  }
  return !self.isNull();
}

void RequestWaiter::leave(Wait& wait) {
  waits_.erase(std::remove(waits_.begin(), waits_.end(), &wait), waits_.end());
  if (waits_.empty() && closePending_ && window_) {
    closePending_ = false;
    // Closed as by its close box, also when its native window is gone.
    QMetaObject::invokeMethod(
        window_.data(),
        [window = window_] {
          if (!window) return;
          if (g_windowCloser) {
            g_windowCloser(*window);
          } else {
            QMetaObject::invokeMethod(window.data(), "close");
          }
        },
        Qt::QueuedConnection);
  }
}

void RequestWaiter::cancel() { endAll(Outcome::Cancelled); }

void RequestWaiter::served(Request request, Outcome outcome) {
  for (Wait* w : waits_) {
    if (w->request == request) w->finish(outcome);
  }
}

void RequestWaiter::endAll(Outcome outcome) {
  for (Wait* w : waits_) w->finish(outcome, true);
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
