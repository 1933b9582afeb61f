#pragma once
// The end the system asks for: SIGTERM (a logout, a shutdown, `kill`), SIGINT
// (Ctrl+C in the terminal that started the panel) and SIGHUP (that terminal
// gone) end the program as "&Quitter" does, from the event loop, so the port
// closes and its lock goes, and a file being written removes its temporary.
//
// The handler itself only writes the signal's number into a pipe (all that is
// safe inside a signal handler); a socket notifier reads it in the event loop
// and calls `quit`. One instance at a time; the old handlers come back when
// it goes.
//
// The end is guaranteed: the handler also arms a second stage
// (common/GuaranteedEnd.h). When the program has not ended within
// kOrderlyEndSeconds, whatever its main thread is blocked in, the port's lock
// and the temporaries in progress are removed by the names held for them and
// the program exits with `forcedEndStatus`, its documented status for an end
// by a signal. The instance's end (main() returning) disarms it.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tarn {

class SystemQuit : public QObject {
  Q_OBJECT
 public:
  // No second stage (a test whose own process gets the signal).
  static constexpr int kNoForcedEnd = -1;

  explicit SystemQuit(std::function<void()> quit, int forcedEndStatus = 0, QObject* parent = nullptr);
  ~SystemQuit() override;
  SystemQuit(const SystemQuit&) = delete;
  SystemQuit& operator=(const SystemQuit&) = delete;

  // False when the pipe or a handler could not be set up (the program then
  // runs without it, as before).
  bool active() const { return notifier_ != nullptr; }

 private:
  void readSignals();

  std::function<void()> quit_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tarn
