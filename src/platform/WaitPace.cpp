/*
 * SteadyPace counts seconds from its construction on a monotonic timer and passes a repeating
 * timer's timeouts on as tick.
 */
#include "platform/WaitPace.h"

namespace tarn {

SteadyPace::SteadyPace(QObject* parent) : WaitPace(parent) {
  clock_.start();
  connect(&timer_, &QTimer::timeout, this, &WaitPace::tick);
}

double SteadyPace::seconds() const { return static_cast<double>(clock_.elapsed()) / 1000.0; }

void SteadyPace::start(int intervalMs) {
  timer_.setInterval(intervalMs);
  timer_.start();
}

void SteadyPace::stop() { timer_.stop(); }

bool SteadyPace::isActive() const { return timer_.isActive(); }

void ManualPace::start(int intervalMs) {
  // Only recorded; no timer runs.
  intervalMs_ = intervalMs;
  active_ = true;
}

void ManualPace::advance(double seconds) {
  // A zero or negative step leaves the time unchanged but still ticks.
  if (seconds > 0) seconds_ += seconds;
  if (active_) emit tick();
}

}  // namespace tarn
