#!/usr/bin/env bash
# tarn-fetch's user units as the package installs them, through
# systemd-analyze verify: the service for a controller number and for "all",
# the timer for both. The installed path of the program is replaced by the
# built one, and its manual page is found in a scratch manual folder.
#   verify-units.sh PACKAGING_DIR TARN_FETCH MANPAGE_GZ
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
cp "$manpage" "$scratch/man/man1/tarn-fetch.1.gz"
for instance in 1234 all; do
  sed "s|@TARN_FETCH_PROGRAM@|$program|" "$units/tarn-fetch@.service" >"$scratch/units/tarn-fetch@$instance.service"
  cp "$units/tarn-fetch@.timer" "$scratch/units/tarn-fetch@$instance.timer"
done
grep -q '^ExecStart=@TARN_FETCH_PROGRAM@ -- %i$' "$units/tarn-fetch@.service" ||
  fail "ExecStart does not run the program for %i, given after --"
grep -Eq '^TimeoutStartSec=[1-9][0-9]*(h|min)$' "$units/tarn-fetch@.service" ||
  fail "the service sets no start time-out (a hung run would stop every later night)"
grep -q '^Type=oneshot$' "$units/tarn-fetch@.service" || fail "the service is no one-shot"
for key in 'OnCalendar=daily' 'Persistent=true' 'RandomizedDelaySec=' 'WantedBy=timers.target'; do
  grep -q "^$key" "$units/tarn-fetch@.timer" || fail "the timer has no $key"
done

# A warning is a failure too: systemd-analyze says nothing about a sound unit.
cd "$scratch/units"
if ! XDG_RUNTIME_DIR=$scratch/run MANPATH=$scratch/man \
  systemd-analyze verify --user ./tarn-fetch@1234.service ./tarn-fetch@1234.timer \
  ./tarn-fetch@all.service ./tarn-fetch@all.timer >"$scratch/verify.out" 2>&1; then
  cat "$scratch/verify.out" >&2
  fail "systemd-analyze verify failed"
fi
if [ -s "$scratch/verify.out" ]; then
  cat "$scratch/verify.out" >&2
  fail "systemd-analyze verify warns"
fi
echo "verify-units: tarn-fetch@.service and tarn-fetch@.timer verified"
