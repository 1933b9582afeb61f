#!/usr/bin/env bash
# tarn-demo as a user starts it, offscreen: HOME and the XDG folders in a
# scratch folder that already holds the user's own settings and controller
# database, no TARN_PROGRAM_DIR nor TARN_SETTINGS.
#   demo.sh BIN_DIR DATA_DIR   the build tree: BIN_DIR holds tarn-demo and the
#                              programs, DATA_DIR the data the lookup must find
#   demo.sh --deb DEB_FOLDER   the package, unpacked into the scratch folder:
#                              usr/bin and usr/share/tarnscope of the tree The panel must talk to the simulated
# board, the demo's row must name a picture of DATA_DIR that is there (never
# one beside the demo's database), the user's own files must stay byte for
# byte, and a SIGTERM to tarn-demo must end the panel (status 0) and the board.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-demo-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
demo=$scratch/home/data/tarnscope-demo
fail() {
  echo "demo: $*" >&2
  for f in "$scratch"/demo.out "$scratch"/demo.err "$demo"/sim.err; do
    [ -s "$f" ] && tail -n 20 "$f" | sed "s|^|  $(basename "$f"): |" >&2
  done
  exit 1
}

if [ "$1" = --deb ]; then
  debs=("$2"/tarnscope_*.deb)
  [ -f "${debs[0]}" ] || fail "no package in $2"
  dpkg-deb -x "${debs[0]}" "$scratch/root"
  bin=$scratch/root/usr/bin
  data=$scratch/root/usr/share/tarnscope
else
  bin=$(cd "$1" && pwd)
  data=$(cd "$2" && pwd)
fi

export HOME=$scratch/home
export XDG_DATA_HOME=$HOME/data XDG_CONFIG_HOME=$HOME/config XDG_CACHE_HOME=$HOME/cache
export XDG_RUNTIME_DIR=$scratch/run QT_QPA_PLATFORM=offscreen
unset TARN_PROGRAM_DIR TARN_SETTINGS
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/TarnScope" "$XDG_CONFIG_HOME/TarnScope"
chmod 700 "$XDG_RUNTIME_DIR"
# The user's own files, which the demo must leave as they are.
users_db=$XDG_DATA_HOME/TarnScope/TarnControl.db
users_ini=$XDG_CONFIG_HOME/TarnScope/TarnScope.ini
printf 'not the demo database\n' >"$users_db"
printf '[Default]\nNumeroPorta=7\nLastMatricola=4321\n' >"$users_ini"
cp "$users_db" "$scratch/db.before"
cp "$users_ini" "$scratch/ini.before"

"$bin/tarn-demo" --help >"$scratch/help.out" || fail "--help ended with status $?"
grep -q '^usage: tarn-demo' "$scratch/help.out" || fail "--help printed no usage"

# --verbose: the simulated board logs what it receives, so the test sees the
# panel talking to it.
"$bin/tarn-demo" --verbose >"$scratch/demo.out" 2>"$scratch/demo.err" &
pid=$!
# Up to two minutes for a loaded machine; the panel connects well before.
talked=0
for _ in $(seq 1200); do
  if [ -s "$demo/sim.err" ] && [ "$(grep -c '^tarn-sim <- ' "$demo/sim.err" 2>/dev/null)" -ge 20 ]; then
    talked=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || fail "tarn-demo ended before the panel talked to the board"
  sleep 0.1
done
((talked)) || fail "the panel did not talk to the simulated board"
sim=$(pgrep -P "$pid" -x tarn-sim || true)
[ -n "$sim" ] || fail "no simulated board under tarn-demo"

database=$demo/data/TarnScope/TarnControl.db
[ "$(head -c 15 "$database")" = "SQLite format 3" ] || fail "no demo database in $database"
[ -f "$demo/TarnScope.ini" ] || fail "no demo settings in $demo"
# The row's picture is the program's data (SQLite keeps the text as it is).
picture=$data/Sinottico/
grep -aq "$picture" "$database" || fail "the demo's row names no picture of $picture"
path=$(grep -ao "${picture}[^/]*\.jpg" "$database" | head -n 1)
[ -f "$path" ] || fail "the demo's picture $path is not there"
if grep -aq "$demo/data/TarnScope/Sinottico" "$database"; then
  fail "the demo's row names a picture beside its database"
fi
if grep -q "Fichier introuvable" "$scratch/demo.err"; then fail "the panel missed a file"; fi

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "tarn-demo ended with status $status on SIGTERM"
for _ in $(seq 100); do
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$sim" 2>/dev/null && fail "the simulated board outlived the demo"

cmp -s "$users_db" "$scratch/db.before" || fail "the user's database changed"
cmp -s "$users_ini" "$scratch/ini.before" || fail "the user's settings changed"
echo "demo: $bin/tarn-demo talked to its board, pictures from $data, the user's files untouched"
