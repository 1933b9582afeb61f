#pragma once
// The panel's link on a real serial port against a running tarn-sim: the
// simulator process, the SerialPort on its device, the poll machine, and a
// 25 ms tick that runs inside the Qt event loop as the main window's timer does.
// Used by the integration tests and the wire benchmark.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "link/PollMachine.h"
#include "link/Shared.h"
#include "platform/SerialPort.h"

namespace tarn::sim {

class LinkRig : public LinkPort {
 public:
  static constexpr int kTickMs = 25;

  LinkRig();
  ~LinkRig() override;

  // Starts tarn-sim with `args` and opens its device as a direct line. False
  // with `error` filled when either failed.
  bool start(const std::vector<std::string>& simArgs, std::string* error);

  // Runs the event loop with the 25 ms tick (and the 50 ms lamp tick; the
  // 500 ms display tick only when `displayTimer`) until `done` holds after a
  // tick or an event, or `maxTicks` ticks have run. Returns `done()`.
  bool run(const std::function<bool()>& done, int maxTicks, bool displayTimer = false);

  // Runs the handshake, then starts polling; false when it was not acknowledged.
  bool connect(int maxTicks = 100);

  bool write(std::string_view bytes) override;

  Shared shared;
  PollMachine machine;
  SerialPort port;
  SimProcess sim;

  int ticks = 0;                      // ticks run so far
  std::vector<std::string> written;   // every frame written, in order
  std::vector<std::string> linkErrors;
  std::function<void(Request, Outcome)> served;  // called from the machine's onServed
};

}  // namespace tarn::sim
