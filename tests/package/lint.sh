#!/usr/bin/env bash
# The package's control fields, its desktop entry and AppStream file through
# their validators, and the package through lintian (no error allowed; the
# warnings left are listed in the README).
#   lint.sh DEB_FOLDER
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/Missing.sh"
debs=("$1"/tarnscope_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "lint: no package in $1" >&2; exit 1; }
missing=()
for tool in desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  tarn_missing lint "${missing[*]} not installed (scripts/setup adds them)"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-lint-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "lint: $*" >&2
  exit 1
}

# Control fields: dependencies found from the binaries, the maintainer, a
# short and a long description.
dpkg-deb -f "$deb" Package Version Maintainer Depends Description >"$scratch/control"
grep -q '^Depends:.*libqt6widgets6' "$scratch/control" || fail "no Qt Widgets in Depends: $(cat "$scratch/control")"
grep -q '^Depends:.*libsqlite3' "$scratch/control" || fail "no SQLite in Depends"
grep -q '^Maintainer: .*<.*@.*>' "$scratch/control" || fail "no maintainer address"
[ "$(grep -c '^ ' "$scratch/control")" -ge 5 ] || fail "the long description is missing"

dpkg-deb -x "$deb" "$scratch/root"
# The changelog in Debian's form, its newest entry the package's version.
zcat "$scratch/root/usr/share/doc/tarnscope/changelog.gz" >"$scratch/changelog"
logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version) || fail "dpkg-parsechangelog refuses the changelog"
packaged=$(dpkg-deb -f "$deb" Version)
[ "$logged" = "$packaged" ] || fail "the changelog's newest entry is $logged, the package $packaged"
desktop-file-validate "$scratch/root/usr/share/applications/tarnscope.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/"*.metainfo.xml || fail "appstreamcli validate"

# Every program has its manual page, with EXAMPLES, and its SEE ALSO names
# every other program of the package.
man=$scratch/root/usr/share/man/man1
programs=()
for f in "$scratch"/root/usr/bin/*; do programs+=("$(basename "$f")"); done
for p in "${programs[@]}"; do
  [ -f "$man/$p.1.gz" ] || fail "no manual page for $p"
  page=$(zcat "$man/$p.1.gz")
  grep -q '^\.SH EXAMPLES' <<<"$page" || fail "$p(1) has no EXAMPLES"
  see=$(sed -n '/^\.SH SEE ALSO/,/^\.SH/p' <<<"$page" | sed 's/\\-/-/g')
  for other in "${programs[@]}"; do
    [ "$other" = "$p" ] && continue
    grep -q "^\.BR $other (1)" <<<"$see" || fail "the SEE ALSO of $p(1) leaves out $other(1)"
  done
done

# Fails on an error tag and when lintian itself cannot run, and on any
# hardening tag, the informational ones (-I) included: the programs carry
# Debian's hardening (fortify, stack protector, full RELRO, bindnow, PIE).
# lintian leaves a file of its own in the temporary folder: give it the scratch one.
TMPDIR=$scratch lintian -I --tag-display-limit 0 --fail-on error "$deb" >"$scratch/lintian.txt" 2>&1 ||
  { cat "$scratch/lintian.txt" >&2; fail "lintian reports errors"; }
cat "$scratch/lintian.txt"
if grep -E '^[EWIP]: [^ ]+: hardening-' "$scratch/lintian.txt" >&2; then
  fail "lintian reports missing hardening"
fi
# The check itself: the panel's binary has what the tags stand for. (The
# output is read whole: grep -q on a pipe would end readelf early, which
# pipefail counts as a failure.)
elf=$scratch/root/usr/bin/tarnscope
dynamic=$(LC_ALL=C readelf -dW "$elf")
segments=$(LC_ALL=C readelf -lW "$elf")
symbols=$(LC_ALL=C readelf --dyn-syms -W "$elf")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "tarnscope is not linked with bindnow"
grep -q 'Flags:.*PIE' <<<"$dynamic" || fail "tarnscope is no position-independent executable"
grep -q 'GNU_RELRO' <<<"$segments" || fail "tarnscope has no RELRO"
grep -q ' __stack_chk_fail' <<<"$symbols" || fail "tarnscope has no stack protector"
grep -Eq ' __(fprintf|snprintf|printf|memcpy|memmove|memset|strcpy|read)_chk' <<<"$symbols" ||
  fail "tarnscope calls no fortified function"
