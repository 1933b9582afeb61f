#!/usr/bin/env bash
# tarn-fetch's user units: every night (at a moment spread over the night),
# and what every unit pair of ours must say (tests/support/verify-user-units.sh).
#   verify-units.sh PACKAGING_DIR TARN_FETCH MANPAGE_GZ
set -euo pipefail
units=$1
for key in 'OnCalendar=daily' 'RandomizedDelaySec='; do
  grep -q "^$key" "$units/tarn-fetch@.timer" || { echo "verify-units: the timer has no $key" >&2; exit 1; }
done
exec bash "$(dirname "${BASH_SOURCE[0]}")/../support/verify-user-units.sh" tarn-fetch "$@"
