#pragma once
// The one way a window asks the board for something and waits for the answer:
// raise the request flag, wait in a nested event loop that sleeps until events
// arrive, and return the request's outcome once the poll machine lowers the
// flag. The window's timers, the serial port and the other windows keep
// running during the wait.
//
// Hookup: one RequestEvents per program, fed by the poll machine
// (machine.onServed = events.hook()); one RequestWaiter per asking window.
// Several windows may wait at once, each for its own request.

#include <QObject>
#include <QPointer>
#include <QWidget>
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

 signals:
  void served(tarn::Request request, tarn::Outcome outcome);
};

class RequestWaiter : public QObject {
  Q_OBJECT
 public:
  // `window`, when given, is the asking window: closing it ends its waits
  // first, then the window closes.
  explicit RequestWaiter(RequestEvents& events, QWidget* window = nullptr);
  ~RequestWaiter() override;

  // Raises the flag (255; a flag already raised stays one request) and waits
  // until the poll machine lowers it. Returns Ok, Failed or Cancelled: Cancelled
  // also when cancel() or closing the window ended the wait, in which case the
  // flag is left as it is.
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

  QPointer<QWidget> window_;
  std::vector<Wait*> waits_;
  bool closing_ = false;       // the window was closed during a wait
  bool closePending_ = false;  // close it once the last wait has returned
};

}  // namespace tarn
