# Sourced by a test script (bash): `tarn_missing WHO TEXT` ends a test that
# cannot run for lack of a tool, naming it: status 77, the test's skip, or a
# failure under CI=true, where nothing may be missing (as TARN_MISSING in
# tests/support/Ci.h does for the C++ tests).
tarn_missing() {
  echo "$1: $2" >&2
  case "${CI:-}" in true | TRUE | True | 1) exit 1 ;; esac
  exit 77
}
