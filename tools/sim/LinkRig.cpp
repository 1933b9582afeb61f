/*
 * Drives one LinkSession against either the tarn-sim process or an in-process SessionBoard, and
 * records written frames, link errors, ticks and served requests for the tests through the
 * session's signals. The constructor sets address 11111, the board's default number, and keeps the
 * display timer off between runs.
 */
#include "LinkRig.h"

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

// The session stops before the in-process board built on it is destroyed; the simulator process is
// stopped last.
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
  session.setDisplayTimerActive(displayTimer);
  const bool met = RunTicks(session, done, maxTicks);
  session.setDisplayTimerActive(false);
  return met;
}

void LinkRig::paceTicksByTheLine() { session.setIdleTicksAtOnce(true); }

bool LinkRig::connect(int maxTicks) {
  bool acknowledged = false;
  // Destroying guard at return disconnects the lambda, so it never writes the local acknowledged
  // after connect returns.
  QObject guard;
  QObject::connect(&session, &LinkSession::stateChanged, &guard, [&](LinkState s) {
    if (s == LinkState::Connected) acknowledged = true;
  });
  session.startHandshake();
  // Ends early once connected or once CommState falls back to idle; success also needs the
  // Connected state signal.
  run([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; }, maxTicks);
  if (shared.Connected != 1 || !acknowledged) return false;
  session.startPolling();
  return true;
}

}  // namespace tarn::sim
