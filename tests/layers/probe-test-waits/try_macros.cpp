// Probe of the row try_macros (tests/layers/TestSymbolRules.txt): a QTRY_
// macro's wait, on a bound of its own, around WaitFor. Compiled with the
// tests' flags, linked into nothing.
#include <QTest>

void ProbeTryMacro(bool (*ready)()) { QTRY_VERIFY_WITH_TIMEOUT(ready(), 20000); }
