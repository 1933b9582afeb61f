#!/usr/bin/env bash
# A program's systemd user units as the package installs them: the service for
# a controller number and for "all", the timer for both, through
# systemd-analyze verify (a warning fails too). What every such pair must say
# is checked here: the instance given after "--" (never read as an option), a
# one-shot service with a start time-out (a hung run would stop every later
# one), a persistent timer wanted by timers.target. The installed path of the
# program is replaced by the built one, and its manual page is found in a
# scratch manual folder. A program's own timing is checked by its caller.
#   verify-user-units.sh NAME PACKAGING_DIR PROGRAM MANPAGE_GZ
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/Missing.sh"
name=$1
units=$2
program=$3
manpage=$4
placeholder="@$(tr 'a-z-' 'A-Z_' <<<"$name")_PROGRAM@"
fail() {
  echo "verify-units: $*" >&2
  exit 1
}
if ! command -v systemd-analyze >/dev/null; then
  tarn_missing verify-units "systemd-analyze is not installed (scripts/setup adds systemd)"
fi

service="$units/$name@.service"
timer="$units/$name@.timer"
grep -Eq "^ExecStart=$placeholder( [^ ]+)* -- %i$" "$service" ||
  fail "ExecStart does not run $name for %i, given after --"
grep -q '^Type=oneshot$' "$service" || fail "the service is no one-shot"
grep -Eq '^TimeoutStartSec=[1-9][0-9]*(h|min)$' "$service" ||
  fail "the service sets no start time-out (a hung run would stop every later one)"
for key in 'Persistent=true' 'WantedBy=timers.target'; do
  grep -q "^$key" "$timer" || fail "the timer has no $key"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-units-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/units" "$scratch/man/man1" "$scratch/run"
chmod 700 "$scratch/run"
cp "$manpage" "$scratch/man/man1/$name.1.gz"
for instance in 1234 all; do
  sed "s|$placeholder|$program|" "$service" >"$scratch/units/$name@$instance.service"
  cp "$timer" "$scratch/units/$name@$instance.timer"
done
cd "$scratch/units"
if ! XDG_RUNTIME_DIR=$scratch/run MANPATH=$scratch/man \
  systemd-analyze verify --user "./$name@1234.service" "./$name@1234.timer" \
  "./$name@all.service" "./$name@all.timer" >"$scratch/verify.out" 2>&1; then
  cat "$scratch/verify.out" >&2
  fail "systemd-analyze verify failed"
fi
if [ -s "$scratch/verify.out" ]; then
  cat "$scratch/verify.out" >&2
  fail "systemd-analyze verify warns"
fi
echo "verify-units: $name@.service and $name@.timer verified"
