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

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tarn {

class SystemQuit : public QObject {
  Q_OBJECT
 public:
  explicit SystemQuit(std::function<void()> quit, QObject* parent = nullptr);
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
