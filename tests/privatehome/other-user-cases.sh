#!/usr/bin/env bash
# other-user-cases.sh SOURCE BUILD PROGRAM FILTER [PROGRAM FILTER...]
# Runs each PROGRAM's cases FILTER (a --gtest_filter) as if the checkout lay
# in a private home: in a mount namespace of its own, SOURCE and BUILD are
# covered by a folder of mode 0700 through which root still sees every file
# at its usual path, and TMPDIR is a private folder (0700). Fails on a failed
# case or a file left in that TMPDIR.
set -euo pipefail
here=$(cd "$(dirname "$0")/../support" && pwd)
# shellcheck source=../support/Missing.sh
. "$here/Missing.sh"

source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
shift 2
[ "$(id -u)" -eq 0 ] || tarn_missing privatehome "root, to run steps as another user"
command -v unshare >/dev/null || tarn_missing privatehome "unshare (util-linux)"
unshare -m true 2>/dev/null || tarn_missing privatehome "a mount namespace (unshare -m)"

own=$(mktemp -d "${TMPDIR:-/tmp}/tarn-private-home-XXXXXX")
# The binds under $own/real are the namespace's only; outside they are empty
# folders, removed one by one (rmdir, never rm -r: a bind still there would
# lead into the checkout).
cleanup() {
  rm -rf "$own/tmp"
  find "$own/real" -mindepth 1 -maxdepth 1 -type d -empty -delete 2>/dev/null || true
  rmdir "$own/real" "$own"
}
trap cleanup EXIT
mkdir "$own/tmp" "$own/real"
chmod 0700 "$own/tmp"

export TARN_PH_OWN=$own
# Inside the namespace: each folder is bound elsewhere, a 0700 tmpfs covers
# it, and each of its entries is bound back at its own name below that tmpfs.
# shellcheck disable=SC2016
unshare -m --propagation private bash -euo pipefail -c '
  hide() {
    local dir=$1 real
    real=$TARN_PH_OWN/real/$(printf %s "$dir" | tr / _)
    mkdir "$real"
    mount --bind "$dir" "$real"
    mount -t tmpfs -o mode=0700 tarn-private-home "$dir"
    local entry name
    for entry in "$real"/* "$real"/.[!.]*; do
      [ -e "$entry" ] || [ -L "$entry" ] || continue
      name=${entry##*/}
      if [ -d "$entry" ] && [ ! -L "$entry" ]; then mkdir "$dir/$name"; else : >"$dir/$name"; fi
      [ -L "$entry" ] && continue
      mount --bind "$entry" "$dir/$name"
    done
  }
  source_dir=$1 build_dir=$2
  shift 2
  hide "$source_dir"
  case "$build_dir/" in "$source_dir"/*) ;; *) hide "$build_dir" ;; esac
  # The check: the user nobody may no longer enter the checkout.
  if setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups test -x "$source_dir" 2>/dev/null; then
    echo "privatehome: the checkout is still open to nobody" >&2
    exit 1
  fi
  failed=0
  while [ $# -ge 2 ]; do
    program=$1 filter=$2
    shift 2
    echo "== ${program##*/} --gtest_filter=$filter"
    TMPDIR=$TARN_PH_OWN/tmp "$program" --gtest_filter="$filter" || { echo "privatehome: ${program##*/} failed" >&2; failed=1; }
  done
  exit $failed
' hide "$source_dir" "$build_dir" "$@"

left=$(find "$own/tmp" -mindepth 1 -maxdepth 1 ! -name 'runtime-*' -printf '%f\n')
if [ -n "$left" ]; then
  echo "privatehome: the cases left in the private temporary folder:" >&2
  echo "$left" >&2
  exit 1
fi
