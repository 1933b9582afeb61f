// Probe of the row wait_for (tests/layers/TestSymbolRules.txt): a test's own
// wait for a condition, on a bound of its own, around WaitFor. Compiled with
// the tests' flags, linked into nothing.
#include <QTest>

bool ProbeWaitFor(bool (*ready)()) { return QTest::qWaitFor(ready, 20000); }
