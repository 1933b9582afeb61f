#pragma once
// The one way a window asks the board for something and waits for the answer:
// raise the request flag, wait in a nested event loop that sleeps until events
// arrive, and return the request's outcome once the poll machine lowers the
// flag. The window's timers, the serial port and the other windows keep
// running during the wait.
//
// Hookup: one RequestEvents per program, owned by the LinkSession and fed by
// its poll machine; one RequestWaiter per asking window. Several windows may
// wait at once, each for its own request kind.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "link/Shared.h"

namespace tarn {

class RequestEvents : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // What the poll machine calls when it lowers a flag.
  std::function<void(Request, Outcome)> hook() {
    return [this](Request r, Outcome o) { emit served(r, o); };
  }

  // Whether the link serves requests now (a port open and the machine
  // polling). The link session sets it; without one the link counts as live.
  void setLinkPolling(std::function<bool()> polling) { polling_ = std::move(polling); }
  bool linkPolling() const { return !polling_ || polling_(); }

  // Waits running now, over every RequestWaiter of these events.
  int waitsRunning() const { return running_; }
  bool busy() const { return running_ > 0; }
  // True while some asker waits for a request of this kind.
  bool waitingFor(Request request) const { return waiting_[static_cast<std::size_t>(request)] > 0; }

 signals:
  void served(tarn::Request request, tarn::Outcome outcome);
  // A wait began; the first one of a busy spell also changes busy().
  void waitStarted(tarn::Request request);
  // The last running wait ended: nothing waits any more.
  void waitsEnded();

 private:
  friend class RequestWaiter;
  void beginWait(Request request);
  void endWait(Request request);

  std::function<bool()> polling_;
  std::array<int, kRequestCount> waiting_{};
  int running_ = 0;
};

class RequestWaiter : public QObject {
  Q_OBJECT
 public:
  // `window`, when given, is the asking window: closing it ends its waits
  // first, then the window closes. The waiter is the window's child, so
  // deleting the window deletes it; a wait running then ends with Cancelled.
  explicit RequestWaiter(RequestEvents& events, QWidget* window = nullptr);
  ~RequestWaiter() override;

  // Raises the flag (255; a flag already raised stays one request) and waits
  // until the poll machine lowers it. Returns Ok, Failed or Cancelled:
  // - Failed at once, without raising the flag, when the link is not polling
  //   (no port, or CommState 99);
  // - Cancelled at once when another wait for the same kind runs already;
  // - Cancelled when cancel(), closing the window, or deleting this waiter
  //   ended the wait; the flag is then left as it is.
  // After Cancelled the asker touches nothing of a window that may be gone:
  // guard `this` with a QPointer when the window can be deleted during the wait.
  Outcome ask(Shared& shared, Request request);

  // Ends every wait of this waiter with Cancelled.
  void cancel();
  bool waiting() const { return !waits_.empty(); }
  // True after the window was closed during a wait, until it has closed: the
  // asker should stop, and further asks return Cancelled at once.
  bool closing() const { return closing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Wait;
  void served(Request request, Outcome outcome);
  void endAll(Outcome outcome);

  QPointer<RequestEvents> events_;
  QPointer<QWidget> window_;
  std::vector<Wait*> waits_;
  bool closing_ = false;       // the window was closed during a wait
  bool closePending_ = false;  // close it once the last wait has returned
};

}  // namespace tarn
