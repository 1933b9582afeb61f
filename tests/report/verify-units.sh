#!/usr/bin/env bash
# tarn-report's user units as the package installs them, through
# systemd-analyze verify: the service for a controller number and for "all",
# the timer for both. The installed path of the program is replaced by the
# built one, and its manual page is found in a scratch manual folder.
#   verify-units.sh PACKAGING_DIR TARN_REPORT MANPAGE_GZ
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/Missing.sh"
units=$1
program=$2
manpage=$3
if ! command -v systemd-analyze >/dev/null; then
  tarn_missing verify-units "systemd-analyze is not installed (scripts/setup adds systemd)"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-units-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "verify-units: $*" >&2
  exit 1
}

mkdir -p "$scratch/units" "$scratch/man/man1" "$scratch/run"
chmod 700 "$scratch/run"
cp "$manpage" "$scratch/man/man1/tarn-report.1.gz"
for instance in 1234 all; do
  sed "s|@TARN_REPORT_PROGRAM@|$program|" "$units/tarn-report@.service" >"$scratch/units/tarn-report@$instance.service"
  cp "$units/tarn-report@.timer" "$scratch/units/tarn-report@$instance.timer"
done
# The instance after "--": it is never read as an option.
grep -q '^ExecStart=@TARN_REPORT_PROGRAM@ --alarms-exit -- %i$' "$units/tarn-report@.service" ||
  fail "ExecStart does not run the program for %i after --"
grep -q '^Type=oneshot$' "$units/tarn-report@.service" || fail "the service is no one-shot"
grep -q '^TimeoutStartSec=' "$units/tarn-report@.service" || fail "the service has no start time-out"
for key in 'OnCalendar=\*-\*-01 0[4-9]:' 'Persistent=true' 'WantedBy=timers.target'; do
  grep -q "^$key" "$units/tarn-report@.timer" || fail "the timer has no $key"
done
# The 1st of the month in the morning: after tarn-fetch's night run (daily at
# midnight, up to an hour late).
next=$(systemd-analyze calendar "$(sed -n 's/^OnCalendar=//p' "$units/tarn-report@.timer")" | sed -n 's/^ *Next elapse: //p')
case "$next" in
  *-01\ 0[2-9]:*) ;;
  *) fail "the timer's next elapse is not the 1st in the morning: $next" ;;
esac

# A warning is a failure too: systemd-analyze says nothing about a sound unit.
cd "$scratch/units"
if ! XDG_RUNTIME_DIR=$scratch/run MANPATH=$scratch/man \
  systemd-analyze verify --user ./tarn-report@1234.service ./tarn-report@1234.timer \
  ./tarn-report@all.service ./tarn-report@all.timer >"$scratch/verify.out" 2>&1; then
  cat "$scratch/verify.out" >&2
  fail "systemd-analyze verify failed"
fi
if [ -s "$scratch/verify.out" ]; then
  cat "$scratch/verify.out" >&2
  fail "systemd-analyze verify warns"
fi
echo "verify-units: tarn-report@.service and tarn-report@.timer verified"
