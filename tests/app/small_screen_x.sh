#!/bin/bash
# The small-screen suite on a real X server of 1024x600 with a window manager
# (Openbox), where the frame and the window manager's placement count: Xvfb
# on a display number of its own choosing, Openbox on it, then the suite on
# Qt's X platform. Both servers end with the script, whatever its end; their
# files go with the scratch folder.
#
#   small_screen_x.sh <test_small_screen program>
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/Missing.sh"

program=$1
command -v Xvfb >/dev/null || tarn_missing Xvfb "no X server (Debian package xvfb)"
command -v openbox >/dev/null || tarn_missing openbox "no window manager (Debian package openbox)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-small-x-XXXXXX") || exit 1
xvfb="" wm=""
finish() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "small_screen_x: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }; done
  exit 1
}

# Far above what a loaded machine needs to start an X server or Openbox, s.
bound=60

# Xvfb writes the display number it took on a pipe once it accepts clients;
# Openbox writes "up" on another once it manages the screen. The script holds
# each pipe open itself, so that a server that dies first leaves a read that
# ends at the bound, never one that waits for ever.
mkfifo "$work/display" "$work/ready" || fail "no pipe"
exec 5<>"$work/display" 6<>"$work/ready"
Xvfb -displayfd 7 -screen 0 1024x600x24 -nolisten tcp 7>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -t "$bound" -r number <&5 || true
[ -n "${number:-}" ] || fail "Xvfb did not start"
export DISPLAY=":$number"

# Openbox with its settings and cache in the scratch folder, not the user's.
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  openbox --sm-disable --startup "sh -c 'echo up > \"$work/ready\"'" >"$work/openbox.log" 2>&1 &
wm=$!
read -t "$bound" -r up <&6 || true
[ "${up:-}" = up ] || fail "Openbox did not start"

# In the sanitizer build the leak checker is told of the session bus
# library's own buffer (lsan-x11.supp); the program's own leaks still count.
LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$program" --gtest_filter='SmallScreen.*'
status=$?
[ "$status" -eq 0 ] || fail "the small-screen suite ended with $status on $DISPLAY"
exit 0
