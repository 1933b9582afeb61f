#include "LinkRig.h"

#include <QEventLoop>

namespace tarn::sim {

LinkRig::LinkRig() {
  shared.UseLRC = 1;
  shared.ControllerAddress = 11111;
  shared.CommState = kStateIdle;
  session.setDisplayTimerActive(false);
  session.setFrameTap([this](std::string_view bytes) { written.emplace_back(bytes); });
  QObject::connect(&session, &LinkSession::linkError,
                   [this](const QString& why) { linkErrors.push_back(why.toStdString()); });
  QObject::connect(&session.events(), &RequestEvents::served, [this](Request r, Outcome o) {
    if (served) served(r, o);
  });
  QObject::connect(&session, &LinkSession::ticked, [this] { ++ticks; });
}

LinkRig::~LinkRig() {
  session.stop();
  inProcess.reset();
  sim.stop();
}

void LinkRig::startInProcess(const BoardConfig& config, std::int64_t hangupAtMs) {
  inProcess = std::make_unique<SessionBoard>(session, config, hangupAtMs);
  shared.LinkMode = tarn::LinkMode::Direct;
}

bool LinkRig::start(const std::vector<std::string>& simArgs, std::string* error) {
  if (!sim.start(std::string(TARN_SIM_PROGRAM), simArgs, error)) return false;
  if (!session.openDevice(QString::fromStdString(sim.device()))) {
    *error = port.errorText().toStdString();
    return false;
  }
  shared.LinkMode = tarn::LinkMode::Direct;
  return true;
}

bool LinkRig::run(const std::function<bool()>& done, int maxTicks, bool displayTimer) {
  if (done()) return true;
  QEventLoop loop;
  int ran = 0;
  session.setDisplayTimerActive(displayTimer);
  QObject::connect(&session, &LinkSession::ticked, &loop, [&] {
    ++ran;
    if (done() || ran >= maxTicks) loop.quit();
  });
  loop.exec();
  session.setDisplayTimerActive(false);
  return done();
}

bool LinkRig::connect(int maxTicks) {
  bool acknowledged = false;
  QObject guard;
  QObject::connect(&session, &LinkSession::stateChanged, &guard, [&](LinkState s) {
    if (s == LinkState::Connected) acknowledged = true;
  });
  session.startHandshake();
  run([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; }, maxTicks);
  if (shared.Connected != 1 || !acknowledged) return false;
  session.startPolling();
  return true;
}

}  // namespace tarn::sim
