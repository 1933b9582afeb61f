#!/bin/bash
# tarn_missing (tests/support/Missing.sh) under each spelling of CI: a skip
# (77) outside CI and with CI=false or CI=0, a failure (1) with CI=true or
# CI=1, and its message naming who lacks what in every case.
#   script-skip-exit.sh MISSING_SH
missing=$1
failed=0
while read -r ci expected; do
  if [ "$ci" = "-" ]; then
    out=$(env -u CI bash -c '. "$0"; tarn_missing probe "the probe tool is not installed"' "$missing" 2>&1)
  else
    out=$(env CI="$ci" bash -c '. "$0"; tarn_missing probe "the probe tool is not installed"' "$missing" 2>&1)
  fi
  got=$?
  if [ "$got" != "$expected" ]; then
    echo "CI=$ci: tarn_missing ended with $got, not $expected: $out" >&2
    failed=1
  fi
  if [ "$out" != "probe: the probe tool is not installed" ]; then
    echo "CI=$ci: tarn_missing said \"$out\"" >&2
    failed=1
  fi
done <<'RUNS'
- 77
false 77
0 77
true 1
1 1
TRUE 1
True 1
RUNS
[ "$failed" = 0 ] && echo "tarn_missing: 77 outside CI, 1 under CI=true and CI=1"
exit "$failed"
