#!/usr/bin/env bash
# No file of a developer's machine in the repository: no committed file holds
# the absolute path of this build's folder or of the source tree, nor the
# path of a build folder's own files (CMakeFiles, CMakeCache.txt, a
# build*/bin program), as a build log or a copied cache would.
#   machine-files.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/Missing.sh"
source=$1
build=$2
command -v git >/dev/null || tarn_missing machine-files "git not installed"
if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tarn_missing machine-files "$source is no git work tree (a source tarball): nothing committed to check"
fi
# Where an absolute path starts: the line's start or a character no path
# name holds before its "/".
start='(^|[^A-Za-z0-9_.~$-])'
# An absolute path through a folder named build* (a build folder of any
# machine: /home/x/tarnscope/build-asan/...).
build_path="$start"'(/[A-Za-z0-9_.+-]+)+/build[A-Za-z0-9_.+-]*([/[:space:]"'"'"'`:;,)]|$)'
literal() { sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1"; }
patterns=(-e "$build_path" -e "$start$(literal "$build")" )
# The source tree's own path, unless it is too short to be this machine's.
[ "${#source}" -gt 4 ] && patterns+=(-e "$start$(literal "$source")/")
found=$(git -C "$source" grep -I -n -E "${patterns[@]}" -- . ':!tests/docs/machine-files.sh' || true)
if [ -n "$found" ]; then
  echo "machine-files: committed files hold paths of a build folder or of this machine:" >&2
  head -n 20 <<<"$found" >&2
  exit 1
fi
echo "machine-files: no committed file holds a machine's path"
