#include "LinkRig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace tarn::sim {

LinkRig::LinkRig() : machine(shared, *this) {
  shared.UseLRC = 1;
  shared.ControllerAddress = 11111;
  shared.CommState = kStateIdle;
  machine.onLinkError = [this](std::string why) { linkErrors.push_back(std::move(why)); };
  machine.onServed = [this](Request r, Outcome o) {
    if (served) served(r, o);
  };
  port.onBytes = [this](std::string_view bytes) { machine.onBytes(bytes); };
  port.onLost = [this](const QString& why) { machine.portLost(why.toStdString()); };
}

LinkRig::~LinkRig() {
  port.close();
  sim.stop();
}

bool LinkRig::start(const std::vector<std::string>& simArgs, std::string* error) {
  if (!sim.start(std::string(TARN_SIM_PROGRAM), simArgs, error)) return false;
  if (!port.open(QString::fromStdString(sim.device()))) {
    *error = port.errorText().toStdString();
    return false;
  }
  shared.LinkMode = 2;
  return true;
}

bool LinkRig::write(std::string_view bytes) {
  written.emplace_back(bytes);
  return port.write(bytes);
}

bool LinkRig::run(const std::function<bool()>& done, int maxTicks, bool displayTimer) {
  if (done()) return true;
  QEventLoop loop;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(kTickMs);
  int ran = 0;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    machine.tick();
    ++ticks;
    ++ran;
    if (ticks % 2 == 0) machine.ledTick();
    if (displayTimer && ticks % 20 == 0) machine.displayTick();
    if (done() || ran >= maxTicks) loop.quit();
  });
  timer.start();
  loop.exec();
  return done();
}

bool LinkRig::connect(int maxTicks) {
  bool acknowledged = false;
  machine.onConnectionOK = [&] { acknowledged = true; };
  machine.startHandshake();
  run([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; }, maxTicks);
  machine.onConnectionOK = nullptr;
  if (shared.Connected != 1 || !acknowledged) return false;
  machine.startPolling();
  return true;
}

}  // namespace tarn::sim
