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

  // The one place, beside the poll machine, where request flags change.
  // Fire and forget (keys, commands, "Autorisation1", the synoptic): the
  // parameters are written first; a flag already raised stays one request.
  void raise(Shared& shared, Request request);
  // An asker gives its request up: the flag goes down with Cancelled and a
  // try of it already on the line answers nobody (the link session routes it
  // to the poll machine; without one the flag is lowered here).
  void withdraw(Shared& shared, Request request);
  void setWithdraw(std::function<void(Request)> withdraw) { withdraw_ = std::move(withdraw); }

  // Whether a raised flag will be served (a port open and the machine running,
  // the handshake included). The link session sets it; without one the link
  // counts as live.
  void setLinkLive(std::function<bool()> live) { live_ = std::move(live); }
  bool linkLive() const { return !live_ || live_(); }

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

  std::function<bool()> live_;
  std::function<void(Request)> withdraw_;
  std::array<int, kRequestCount> waiting_{};
  int running_ = 0;
};

class RequestWaiter : public QObject {
  Q_OBJECT
 public:
  // `window`, when given, is the asking window (any object that gets close
  // events and has a close() slot: a widget): closing it ends its waits
  // first, then the window closes. The waiter is the window's child, so
  // deleting the window deletes it; a wait running then ends with Cancelled.
  // A program without windows gives none.
  explicit RequestWaiter(RequestEvents& events, QObject* window = nullptr);
  ~RequestWaiter() override;

  // How a window is closed once the waits its close ended are over. Without
  // one installed, its close() slot is called; the window side installs one
  // that also closes a widget whose native window is gone (PanelApplication),
  // where Qt's close() would do nothing.
  using WindowCloser = void (*)(QObject& window);
  static void setWindowCloser(WindowCloser closer);

  // Raises the flag and waits until the poll machine lowers it. Returns Ok,
  // Failed or Cancelled:
  // - Failed at once, without raising the flag, when the link does not serve
  //   (no port, CommState 99), or when it stops serving before ours is raised;
  // - a flag raised already by someone else (a key, a window that gave up) is
  //   theirs: its reply answers their frame. The wait first lets it be served
  //   or cancelled, then raises its own;
  // - Cancelled at once when another wait for the same kind runs already;
  // - Cancelled when the link cancelled it (Stop, a lost port), or when
  //   cancel(), closing the window, or deleting this waiter ended the wait:
  //   the flag it raised is then withdrawn through the events.
  // After Cancelled the asker touches nothing of a window that may be gone:
  // guard `this` with a QPointer when the window can be deleted during the wait.
  Outcome ask(Shared& shared, Request request);

  // Ends every wait of this waiter with Cancelled.
  void cancel();
  bool waiting() const { return !waits_.empty(); }
  // True after the window was closed during a wait, until it has closed: the
  // asker should stop, and further asks return Cancelled at once.
  bool closing() const { return closing_; }
  // True once a wait of this waiter ended because the program ends (every
  // event loop was told to end: "&Quitter", or a signal through SystemQuit).
  // A download then ends its file as ended by the system, not as failed.
  bool programEnding() const { return programEnding_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Wait;
  void served(Request request, Outcome outcome);
  // Runs one wait's loop; false when the waiter went away meanwhile.
  static bool run(Wait& wait, const QPointer<RequestWaiter>& self);
  void leave(Wait& wait);
  void endAll(Outcome outcome);

  QPointer<RequestEvents> events_;
  QPointer<QObject> window_;
  std::vector<Wait*> waits_;
  bool closing_ = false;       // the window was closed during a wait
  bool closePending_ = false;  // close it once the last wait has returned
  bool programEnding_ = false;  // a wait ended with the program's event loops
};

}  // namespace tarn
