#!/usr/bin/env bash
# The package unpacked into a scratch root and its tarnscope started from
# there as a user starts the installed program: offscreen, HOME and the XDG
# folders in the scratch folder, no TARN_PROGRAM_DIR nor TARN_SETTINGS.
#   installed.sh DEB_FOLDER VERSION LOOKUP_TEST
# The panel must answer --version, open its main window (whose menu opens the
# controller list: --connect), create its database in the user's data folder
# and nothing in the unpacked tree, and end with status 0 on SIGTERM. Then the
# data lookup runs against the tree (LOOKUP_TEST).
set -euo pipefail
debs=("$1"/tarnscope_*.deb)
version=$2
lookup=$3
deb=${debs[0]}
[ -f "$deb" ] || { echo "installed: no package in $1" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-installed-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "installed: $*" >&2
  for f in "$scratch"/panel.out "$scratch"/panel.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
  exit 1
}

root=$scratch/root
dpkg-deb -x "$deb" "$root"
export HOME=$scratch/home
export XDG_DATA_HOME=$HOME/data XDG_CONFIG_HOME=$HOME/config XDG_CACHE_HOME=$HOME/cache
export XDG_RUNTIME_DIR=$scratch/run QT_QPA_PLATFORM=offscreen
unset TARN_PROGRAM_DIR TARN_SETTINGS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
panel=$root/usr/bin/tarnscope
database=$XDG_DATA_HOME/TarnScope/TarnControl.db
settings=$XDG_CONFIG_HOME/TarnScope/TarnScope.ini

got=$("$panel" --version) || fail "--version ended with status $?"
[ "$got" = "tarnscope $version" ] || fail "--version said '$got'"
# tarn-fetch beside it, and its user units naming it where the package puts it.
got=$("$root/usr/bin/tarn-fetch" --version) || fail "tarn-fetch --version ended with status $?"
[ "$got" = "tarn-fetch $version" ] || fail "tarn-fetch --version said '$got'"
units=$root/usr/lib/systemd/user
grep -qx 'ExecStart=/usr/bin/tarn-fetch -- %i' "$units/tarn-fetch@.service" || fail "no tarn-fetch@.service running /usr/bin/tarn-fetch with its instance after --"
grep -qx 'Persistent=true' "$units/tarn-fetch@.timer" || fail "no persistent tarn-fetch@.timer"
[ -s "$root/usr/share/man/man1/tarn-fetch.1.gz" ] || fail "no tarn-fetch(1)"
# tarn-report the same way: the program, both units, its page.
got=$("$root/usr/bin/tarn-report" --version) || fail "tarn-report --version ended with status $?"
[ "$got" = "tarn-report $version" ] || fail "tarn-report --version said '$got'"
grep -qx 'ExecStart=/usr/bin/tarn-report --alarms-exit -- %i' "$units/tarn-report@.service" ||
  fail "no tarn-report@.service running /usr/bin/tarn-report"
grep -qx 'Persistent=true' "$units/tarn-report@.timer" || fail "no persistent tarn-report@.timer"
[ -s "$root/usr/share/man/man1/tarn-report.1.gz" ] || fail "no tarn-report(1)"

(cd "$root" && find . | sort) >"$scratch/tree.before"
(cd / && exec "$panel" --connect) >"$scratch/panel.out" 2>"$scratch/panel.err" &
pid=$!
# Up to a minute for a loaded machine; the panel is ready well before.
for _ in $(seq 600); do
  [ -s "$database" ] && grep -q '^Mese=' "$settings" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the panel ended before its database was made"
  sleep 0.1
done
[ -s "$database" ] || fail "no database in $database"
grep -q '^Mese=' "$settings" || fail "the start-up defaults are not in $settings"
[ "$(head -c 15 "$database")" = "SQLite format 3" ] || fail "$database is no SQLite database"

kill -TERM "$pid"
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the panel did not end within 30 s of SIGTERM"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the panel ended with status $status on SIGTERM"

(cd "$root" && find . | sort) >"$scratch/tree.after"
if ! diff -u "$scratch/tree.before" "$scratch/tree.after" >"$scratch/tree.diff"; then
  cat "$scratch/tree.diff" >&2
  fail "the panel wrote into the unpacked tree"
fi

TARN_INSTALLED_ROOT=$root "$lookup" || fail "the data lookup in $root failed"
echo "installed: $deb started from $root, database in $database"
