// Probe of the row window_exposed (tests/layers/TestSymbolRules.txt): a wait
// for a window on the screen, on Qt's own 5 s, around WaitForExposed.
// Compiled with the tests' flags, linked into nothing.
#include <QTest>
#include <QWidget>

bool ProbeWindowExposed(QWidget* window) { return QTest::qWaitForWindowExposed(window); }
