#!/usr/bin/env bash
# tarn-report's user units: on the 1st of the month in the morning, after
# tarn-fetch's night run (daily at midnight, up to an hour late), and what every
# unit pair of ours must say (tests/support/verify-user-units.sh).
#   verify-units.sh PACKAGING_DIR TARN_REPORT MANPAGE_GZ
set -euo pipefail
units=$1
fail() {
  echo "verify-units: $*" >&2
  exit 1
}
grep -q '^OnCalendar=\*-\*-01 0[4-9]:' "$units/tarn-report@.timer" || fail "the timer has no OnCalendar on the 1st"
if command -v systemd-analyze >/dev/null; then
  next=$(systemd-analyze calendar "$(sed -n 's/^OnCalendar=//p' "$units/tarn-report@.timer")" | sed -n 's/^ *Next elapse: //p')
  case "$next" in
    *-01\ 0[2-9]:*) ;;
    *) fail "the timer's next elapse is not the 1st in the morning: $next" ;;
  esac
fi
exec bash "$(dirname "${BASH_SOURCE[0]}")/../support/verify-user-units.sh" tarn-report "$@"
