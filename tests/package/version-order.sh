#!/usr/bin/env bash
# The versions of builds sort in the order of their commits, as dpkg sorts
# them (cmake/Version.cmake):
# - names made from commit parts: the release below every build after it,
#   two commits of one day by their time whatever their hashes, the next
#   release above them all;
# - the versions of a scratch git tree at two commits (committer times in UTC,
#   the short hash), at the release's tag, and of the same tree without git;
# - a small project built with Ninja configures again when HEAD moves, and
#   does nothing when it has not.
#   version-order.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/Missing.sh"
source=$1
script=$source/cmake/Version.cmake
missing=()
for tool in git dpkg ninja; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  tarn_missing version-order "${missing[*]} not installed"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-version-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "version-order: $*" >&2
  failures=$((failures + 1))
}
# Each pair: older newer, as dpkg must sort them.
expect_older() {
  if ! dpkg --compare-versions "$1" lt "$2"; then fail "$1 does not sort below $2"; fi
}
named() {  # the version of release $1 at commit part $2 ("" : the release)
  cmake -DTARN_RELEASE="$1" -DTARN_COMMIT="$2" -P "$script"
}
of_tree() {  # the version of the tree $1 at release $2
  cmake -DTARN_SOURCE="$1" -DTARN_RELEASE="$2" -P "$script"
}

# Names from commit parts.
while read -r older_release older newer_release newer; do
  [ "$older" = - ] && older=
  [ "$newer" = - ] && newer=
  expect_older "$(named "$older_release" "$older")" "$(named "$newer_release" "$newer")"
done <<'EOF'
2.1.5 -                       2.1.5 20261216.090000.0a1b2c3
2.1.5 20261216.090000.fffffff 2.1.5 20261216.170512.0000000
2.1.5 20261216.090000.9999999 2.1.5 20261216.100000.aaaaaaa
2.1.5 20261216.235959.fffffff 2.1.5 20261217.000001.0000000
2.1.5 20261231.120000.1234567 2.1.5 20270101.010000.1234567
2.1.5 20261216.170512.0a1b2c3 2.1.6 -
2.1.9 20261216.170512.0a1b2c3 2.1.10 -
EOF
got=$(named 2.1.5 20261216.170512.0a1b2c3)
[ "$got" = 2.1.5+git20261216.170512.0a1b2c3 ] || fail "the name of a build between releases is '$got'"

# A scratch tree at two commits, the second with a committer in another zone
# whose local day is the next one.
tree=$scratch/tree
git init -q "$tree"
commit() {  # $1: the committer's date
  echo "$1" >>"$tree/file"
  git -C "$tree" add file
  GIT_COMMITTER_DATE=$1 GIT_AUTHOR_DATE=2020-01-01T00:00:00Z \
    git -C "$tree" -c user.name=tester -c user.email=tester@example.invalid commit -q -m "at $1"
}
commit 2026-12-16T09:00:00Z
first=$(of_tree "$tree" 2.1.5)
hash=$(git -C "$tree" rev-parse --short=7 HEAD)
[ "$first" = "2.1.5+git20261216.090000.$hash" ] || fail "the first commit's version is '$first', not 2.1.5+git20261216.090000.$hash"
commit 2026-12-17T00:30:00+01:00
second=$(of_tree "$tree" 2.1.5)
hash=$(git -C "$tree" rev-parse --short=7 HEAD)
[ "$second" = "2.1.5+git20261216.233000.$hash" ] || fail "the second commit's version is '$second' (its time in UTC)"
expect_older "$first" "$second"
expect_older 2.1.5 "$first"
# The release's tag: the plain release; another tag changes nothing.
git -C "$tree" tag v2.1.4
[ "$(of_tree "$tree" 2.1.5)" = "$second" ] || fail "another release's tag changed the version"
git -C "$tree" tag v2.1.5
[ "$(of_tree "$tree" 2.1.5)" = 2.1.5 ] || fail "the release's tag gives '$(of_tree "$tree" 2.1.5)'"
# Without git (a source tarball), also unpacked inside another git tree.
mkdir "$tree/unpacked"
git -C "$tree" archive HEAD | tar -xm -C "$tree/unpacked"
[ "$(of_tree "$tree/unpacked" 2.1.5)" = 2.1.5 ] || fail "a tree inside another repository gives '$(of_tree "$tree/unpacked" 2.1.5)'"
mv "$tree/unpacked" "$scratch/tarball"
[ "$(of_tree "$scratch/tarball" 2.1.5)" = 2.1.5 ] || fail "a tree without git gives '$(of_tree "$scratch/tarball" 2.1.5)'"

# A build configures again when HEAD moves, and only then.
project=$scratch/project
git init -q "$project"
mkdir "$project/cmake"
cp "$script" "$project/cmake/"
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Probe VERSION 2.1.5 LANGUAGES NONE)
include(cmake/Version.cmake)
tarn_build_version(TARN_VERSION)
file(WRITE ${CMAKE_BINARY_DIR}/version.new "${TARN_VERSION}\n")
configure_file(${CMAKE_BINARY_DIR}/version.new ${CMAKE_BINARY_DIR}/version COPYONLY)
add_custom_target(probe ALL)
EOF
git -C "$project" add .
pcommit() {
  GIT_COMMITTER_DATE=$1 git -C "$project" -c user.name=tester -c user.email=tester@example.invalid \
    commit -q --allow-empty -m "at $1"
}
pcommit 2026-12-16T10:00:00Z
cmake -S "$project" -B "$project/build" -G Ninja >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; exit 1; }
ninja -C "$project/build" >/dev/null
before=$(cat "$project/build/version")
grep -q 'no work to do' <<<"$(ninja -C "$project/build" -n)" || fail "an unchanged HEAD configures again"
pcommit 2026-12-16T11:00:00Z
ninja -C "$project/build" >"$scratch/ninja.log" 2>&1 || { cat "$scratch/ninja.log" >&2; exit 1; }
after=$(cat "$project/build/version")
[ "$after" = "2.1.5+git20261216.110000.$(git -C "$project" rev-parse --short=7 HEAD)" ] ||
  fail "after a commit the build's version is '$after' (before: '$before')"
git -C "$project" checkout -q HEAD~1
ninja -C "$project/build" >"$scratch/ninja.log" 2>&1 || { cat "$scratch/ninja.log" >&2; exit 1; }
[ "$(cat "$project/build/version")" = "$before" ] || fail "after a checkout the build's version is '$(cat "$project/build/version")'"

((failures == 0)) || exit 1
echo "version-order: every order as dpkg sorts it"
