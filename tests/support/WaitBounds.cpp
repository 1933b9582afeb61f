// The one place where a test waits for a condition or a window, on a bound
// scaled with the build (WaitBounds.h).

#include "support/WaitBounds.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tarn::testing {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds normalBound) {
  return QTest::qWaitFor(condition, ScaledMs(normalBound));
}

bool WaitForExposed(QWidget* widget, std::chrono::milliseconds normalBound) {
  return QTest::qWaitForWindowExposed(widget, ScaledMs(normalBound));
}

bool WaitForExposed(QWindow* window, std::chrono::milliseconds normalBound) {
  return QTest::qWaitForWindowExposed(window, ScaledMs(normalBound));
}

bool WaitForActive(QWidget* widget, std::chrono::milliseconds normalBound) {
  return QTest::qWaitForWindowActive(widget, ScaledMs(normalBound));
}

bool WaitForActive(QWindow* window, std::chrono::milliseconds normalBound) {
  return QTest::qWaitForWindowActive(window, ScaledMs(normalBound));
}

}  // namespace tarn::testing
