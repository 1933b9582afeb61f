#pragma once
// The panel's link on a real serial port against a running tarn-sim: the
// simulator process and one LinkSession on its device, whose 25 ms tick runs
// inside the Qt event loop as in the main window. Used by the integration
// tests and the wire benchmark.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "link/PollMachine.h"
#include "link/Shared.h"
#include "platform/LinkSession.h"
#include "platform/SerialPort.h"

namespace tarn::sim {

class LinkRig {
 public:
  static constexpr int kTickMs = LinkSession::kCommPeriodMs;

  LinkRig();
  ~LinkRig();

  // Starts tarn-sim with `args` and opens its device as a direct line. False
  // with `error` filled when either failed.
  bool start(const std::vector<std::string>& simArgs, std::string* error);

  // Runs the event loop until `done` holds after a tick, or `maxTicks` ticks
  // of 25 ms have run; the 500 ms display tick runs only when `displayTimer`.
  // Returns `done()`.
  bool run(const std::function<bool()>& done, int maxTicks, bool displayTimer = false);

  // Runs the handshake, then starts polling; false when it was not acknowledged.
  bool connect(int maxTicks = 100);

  Shared shared;
  LinkSession session{shared, nullptr};
  PollMachine& machine = session.machine();
  SerialPort& port = session.serialPort();
  SimProcess sim;

  int ticks = 0;                      // ticks run so far
  std::vector<std::string> written;   // every frame written, in order
  std::vector<std::string> linkErrors;
  std::function<void(Request, Outcome)> served;  // every lowered flag
};

}  // namespace tarn::sim
