#pragma once
// The clock and the tick of a wait that keeps its own time (the modem
// dialogue: its answers' waits and the flush of its pane). The program runs
// on the machine's steady clock and a timer; a caller that must decide when
// time passes (a test on a busy machine) gives a ManualPace, whose time moves
// only when told, so no wait ends because the machine was slow.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace tarn {

class WaitPace : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Seconds since the pace was made; never goes back.
  virtual double seconds() const = 0;
  // tick() every `intervalMs` ms from now on, until stop().
  virtual void start(int intervalMs) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;

 signals:
  void tick();
};

// The machine's steady clock (a change of the wall clock does not move it)
// and a timer.
class SteadyPace final : public WaitPace {
  Q_OBJECT
 public:
  explicit SteadyPace(QObject* parent = nullptr);
  double seconds() const override;
  void start(int intervalMs) override;
  void stop() override;
  bool isActive() const override;

 private:
  QElapsedTimer clock_;
  QTimer timer_;
};

// Time that passes only through advance(); each advance ticks once while the
// pace is started.
class ManualPace final : public WaitPace {
  Q_OBJECT
 public:
  using WaitPace::WaitPace;
  double seconds() const override { return seconds_; }
  void start(int intervalMs) override;
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }
  // The interval start() was given, in ms (0 before).
  int intervalMs() const { return intervalMs_; }
  // Moves the clock on by `seconds` (not less than 0), then ticks if started.
  void advance(double seconds);

 private:
  double seconds_ = 0;
  int intervalMs_ = 0;
  bool active_ = false;
};

}  // namespace tarn
