#pragma once
// The thin part of the simulator: a pseudo-terminal in raw mode and the loop
// that moves characters between it and the simulated line end.

#include <cstdint>
#include <string>

#include "Line.h"

namespace tarn::sim {

struct Pty {
  int master = -1;
  int slave = -1;        // kept open, so the panel can close and reopen the device
  std::string slavePath;
};

// Opens a pseudo-terminal pair in raw mode at 19200 baud. Throws
// std::runtime_error with the reason when it cannot.
Pty OpenPty();
void ClosePty(Pty& pty);

struct LoopOptions {
  std::int64_t hangupAtMs = -1;  // clock time of the hang-up; -1 never
  bool verbose = false;          // log every character both ways on stderr
};

// Runs until a termination signal arrives or the hang-up time is reached.
// Returns 0, or 1 when the pseudo-terminal failed.
int RunLoop(Pty& pty, Line& line, const Clock& clock, const LoopOptions& options);

// Asks RunLoop to return (safe from a signal handler).
void RequestStop();

}  // namespace tarn::sim
