// Probe of the row window_active (tests/layers/TestSymbolRules.txt): a wait
// for the active window, on Qt's own 5 s, around WaitForActive. Compiled with
// the tests' flags, linked into nothing.
#include <QTest>
#include <QWindow>

bool ProbeWindowActive(QWindow* window) { return QTest::qWaitForWindowActive(window); }
