#pragma once
// The bounds a test sets on its own waits. A bound on a wait (how long a test
// is willing to wait for something that will happen) is given in the normal
// build's terms and scaled with the build: TARN_TEST_TIME_SCALE is 1 in the
// normal build and 4 in the sanitizer build (cmake/Tarn.cmake), whose programs
// and tests run several times slower. A duration that is part of what a test
// asserts (ends within 2 s, nothing arrives in 300 ms) is no bound on a wait
// and is not scaled.
//
//   ASSERT_TRUE(testing::WaitFor([&] { return window.isVisible(); }));
//   ASSERT_TRUE(testing::WaitForExposed(&window));
//   const auto until = steady_clock::now() + testing::Scaled(std::chrono::seconds(5));
//   process.waitForFinished(testing::ScaledMs(std::chrono::seconds(30)));
//
// The waits for a condition and for a window go through WaitBounds.cpp only:
// layers.TestSymbols refuses QTest::qWaitFor, the QTRY_ macros and
// QTest::qWaitForWindowExposed/Active in any other test object.

#include <chrono>
#include <functional>

class QWidget;
class QWindow;

#ifndef TARN_TEST_TIME_SCALE
#define TARN_TEST_TIME_SCALE 1
#endif

namespace tarn::testing {

inline constexpr int kTimeScale = TARN_TEST_TIME_SCALE;
static_assert(kTimeScale >= 1, "TARN_TEST_TIME_SCALE is a factor of at least 1");

// A bound given for the normal build, in this build.
constexpr std::chrono::milliseconds Scaled(std::chrono::milliseconds normal) { return normal * kTimeScale; }

// The same in the int of milliseconds Qt's waits take (QProcess::waitForFinished).
constexpr int ScaledMs(std::chrono::milliseconds normal) {
  const auto ms = Scaled(normal).count();
  return ms > 2147483647 ? 2147483647 : ms < 0 ? 0 : static_cast<int>(ms);
}

// Spins the event loop until <condition> holds (true) or the scaled bound has
// passed (false). <condition> is checked first: when it holds already, no
// event is processed.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds normalBound = std::chrono::seconds(20));

// Until the window is exposed (shown on the screen) or active, within the
// scaled bound.
bool WaitForExposed(QWidget* widget, std::chrono::milliseconds normalBound = std::chrono::seconds(20));
bool WaitForExposed(QWindow* window, std::chrono::milliseconds normalBound = std::chrono::seconds(20));
bool WaitForActive(QWidget* widget, std::chrono::milliseconds normalBound = std::chrono::seconds(20));
bool WaitForActive(QWindow* window, std::chrono::milliseconds normalBound = std::chrono::seconds(20));

}  // namespace tarn::testing
