#pragma once
// The waits of the connection dialogs: a nested event loop that handles the
// interface's events (the poll timer, received bytes, clicks) and tests a
// condition between them. It sleeps between events; it never spins.

#include <functional>

namespace tarn {

// How often the condition is tested while no other event comes, in ms.
inline constexpr int kWaitTestIntervalMs = 5;

// Returns once `done` is true.
void WaitUntil(const std::function<bool()>& done);

}  // namespace tarn
