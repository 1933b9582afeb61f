#!/usr/bin/env bash
# Makes the Debian package of the build folder $1 in the folder $2, as
# scripts/package makes it in build/.
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  exit 1
fi
ls "$out"/tarnscope_*.deb
