#pragma once
// The panel's link against a simulated board: either a running tarn-sim on a
// real serial port (the simulator process and one LinkSession on its device,
// whose 25 ms tick runs inside the Qt event loop as in the main window), or
// the board in this process on a virtual clock (SessionBoard), which runs the
// same link without the wall clock's waits. Used by the integration tests and
// the wire benchmark.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SessionBoard.h"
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
  // The board of `config` in this process instead, on a virtual clock, lost
  // at virtual time `hangupAtMs` (-1 never); the line is open and direct.
  void startInProcess(const BoardConfig& config, std::int64_t hangupAtMs = -1);

  // Runs the event loop until `done` holds after a tick, or `maxTicks` ticks
  // have run (25 ms each, on the virtual clock for a board in this process); the 500 ms display tick runs only when `displayTimer`.
  // Returns `done()`.
  bool run(const std::function<bool()>& done, int maxTicks, bool displayTimer = false);

  // Runs the handshake, then starts polling; false when it was not acknowledged.
  bool connect(int maxTicks = 100);

  // For tarn-sim over the pseudo-terminal: while a frame waits for its reply
  // the tick keeps the panel's 25 ms, so a try gives the simulator process
  // its 16 ticks of 25 ms (400 ms, three tries before a request fails);
  // from the reply to the next frame nothing is on the line and the tick
  // runs on every pass of the event loop. The machine's counts stay those of
  // the panel; only the idle ticks between a reply and the next frame go fast.
  void paceTicksByTheLine();

  Shared shared;
  LinkSession session{shared, nullptr};
  PollMachine& machine = session.machine();
  SerialPort& port = session.serialPort();
  SimProcess sim;
  std::unique_ptr<SessionBoard> inProcess;  // set by startInProcess()

  int ticks = 0;                      // ticks run so far
  std::vector<std::string> written;   // every frame written, in order
  std::vector<std::string> linkErrors;
  std::function<void(Request, Outcome)> served;  // every lowered flag

};

}  // namespace tarn::sim
