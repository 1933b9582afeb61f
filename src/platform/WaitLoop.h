#pragma once
// The waits of the connection dialogs: a nested event loop that handles the
// interface's events (the poll timer, received bytes, clicks) and tests a
// condition each time those events are handled, before it sleeps again. It
// never wakes on its own to test: no event, no work.

#include <functional>

namespace tarn {

inline constexpr int kNoDeadline = -1;

// Returns once `done` is true, or once `deadlineMs` milliseconds have passed
// (a safety net for a condition that never comes); the value of done().
bool WaitUntil(const std::function<bool()>& done, int deadlineMs = kNoDeadline);

}  // namespace tarn
