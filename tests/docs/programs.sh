#!/usr/bin/env bash
# The documents against the programs: for every program a user runs, its
# manual page (packaging/<program>.1) and its row of the user guide's table
# "Programs and exit statuses" say what the program does:
# - `--help` ends 0 and lists the options of the page's OPTIONS, no more, no
#   fewer (long and short names, Qt's own for the panel);
# - `--version` ends 0 and prints "<program> <version>";
# - an unknown option and every option of the page that takes a value, given
#   without it, end with the status the table's "usage error" names, with a
#   message on stderr and nothing on stdout;
# - the row's "no display" status, where there is one, is the program's
#   without a display;
# - the statuses of the row are those of the page's EXIT STATUS;
# - none of these runs makes a file or a folder (in HOME or the XDG folders).
# Each runs without a display and without the project's variables.
#   programs.sh BIN_DIR SOURCE_DIR VERSION PROGRAM...
set -uo pipefail
# Words of the pages are split unquoted: no globbing of "[:options]".
set -f
bin=$1
source=$2
version=$3
shift 3
guide=$source/docs/user-guide.md
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarn-docs-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "docs: $*" >&2
  failures=$((failures + 1))
}

# The guide's table: the row of a program, its cells split on "|".
table=$(sed -n '/^## Programs and exit statuses/,/^## /p' "$guide")
header=$(grep -m1 '^| program |' <<<"$table") || { echo "docs: no table in $guide" >&2; exit 1; }
IFS='|' read -r -a heads <<<"$header"
row_of() {
  grep -F "| \`$1\` |" <<<"$table"
}
# The status of the row's cell that starts with the words $2 (empty: none).
status_of() {
  local -a cells
  IFS='|' read -r -a cells <<<"$1"
  local i
  for ((i = 2; i < ${#cells[@]}; i++)); do
    local cell=${cells[i]# }
    if [[ "$cell" == "$2"* ]]; then
      echo "${heads[i]// /}"
      return
    fi
  done
}
# The statuses the row names (cells that are neither empty nor "—").
statuses_of() {
  local -a cells
  IFS='|' read -r -a cells <<<"$1"
  local i
  for ((i = 2; i < ${#cells[@]}; i++)); do
    local cell=${cells[i]// /}
    [ -n "$cell" ] && [ "$cell" != "—" ] && echo "${heads[i]// /}"
  done | sort -u | tr '\n' ' '
}

# A section of a manual page, as plain roff lines.
section() {
  sed -n "/^\\.SH $2\$/,/^\\.SH /p" "$1" | sed '1d;$d'
}
# The words of a roff line: no macro, no font changes, "\-" as "-".
words() {
  sed -E 's/^\.[A-Z]+ ?//; s/\\f[BIRP]//g; s/\\-/-/g; s/"//g' <<<"$1"
}

# Runs the program in an empty home without a display; sets out, err, status.
run() {
  local home=$scratch/home
  rm -rf "$home"
  mkdir -p "$home"
  env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 \
    "$bin/$program" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
  left=$(cd "$home" && find . -mindepth 1 | head -n 5)
  [ -z "$left" ] || fail "$program $*: the run left $(tr '\n' ' ' <<<"$left")in its home"
}

for program in "$@"; do
  page=$source/packaging/$program.1
  [ -f "$page" ] || { fail "$program has no manual page packaging/$program.1"; continue; }
  row=$(row_of "$program") || { fail "$program has no row in the table of $guide"; continue; }
  usage=$(status_of "$row" "usage error")
  [ -n "$usage" ] || { fail "the row of $program names no \"usage error\" status"; continue; }
  display=$(status_of "$row" "no display")

  # The page's options: the tag line of each entry of OPTIONS; with a value
  # when a word of the tag is no option.
  page_options=()
  valued=()
  while IFS= read -r tag; do
    has_value=0
    first=
    for w in $(words "$tag"); do
      w=${w%,}
      case "$w" in
        -[a-zA-Z]* | --[a-z]*) page_options+=("$w"); [ -n "$first" ] || first=$w ;;
        "" | "|" | ",") ;;
        *) has_value=1 ;;
      esac
    done
    ((has_value)) && valued+=("$first")
  done < <(section "$page" OPTIONS | sed -n '/^\.TP$/{n;p}')
  ((${#page_options[@]})) || fail "$program(1) lists no option"

  run --help
  [ "$status" = 0 ] || fail "$program --help ended $status: ${err%%$'\n'*}"
  # The options --help lists: the words of its option lines.
  help_options=$(grep -E '^[[:space:]]+-' <<<"$out" | grep -oE '(^|[[:space:](,])--?[a-zA-Z][a-zA-Z0-9-]*' |
    sed -E 's/^[[:space:](,]//' | sort -u)
  want=$(printf '%s\n' "${page_options[@]}" | sort -u)
  if [ "$help_options" != "$want" ]; then
    fail "$program: --help and $program(1) differ: $(diff <(echo "$want") <(echo "$help_options") | grep '^[<>]' |
      sed 's/^</only in the page:/; s/^>/only in --help:/' | tr '\n' ' ')"
  fi

  run --version
  [ "$status" = 0 ] || fail "$program --version ended $status: ${err%%$'\n'*}"
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out', not '$program $version'"

  run --no-such-option
  [ "$status" = "$usage" ] || fail "$program --no-such-option ended $status, not $usage: ${err%%$'\n'*}"
  [ -n "$err" ] || fail "$program --no-such-option said nothing on stderr"
  [ -z "$out" ] || fail "$program --no-such-option printed on stdout: $out"

  for option in "${valued[@]}"; do
    run "$option"
    [ "$status" = "$usage" ] || fail "$program $option (no value) ended $status, not $usage: ${err%%$'\n'*}"
    [ -n "$err" ] || fail "$program $option (no value) said nothing on stderr"
  done

  if [ -n "$display" ]; then
    run
    [ "$status" = "$display" ] || fail "$program without a display ended $status, not $display: ${err%%$'\n'*}"
    grep -q "aucun affichage n'est disponible" <<<"$err" || fail "$program without a display said: $err"
  fi

  # The statuses of the row and of the page's EXIT STATUS (every single digit
  # standing alone there).
  documented=$(statuses_of "$row")
  paged=$(section "$page" "EXIT STATUS" | grep -oE '(^|[^0-9A-Za-z.-])[0-9]([^0-9A-Za-z]|$)' | grep -oE '[0-9]' |
    sort -u | tr '\n' ' ')
  [ "$documented" = "$paged" ] || fail "$program: the guide's table names the statuses $documented, $program(1) $paged"
done

((failures == 0)) || exit 1
echo "docs: $# programs as their pages and the guide's table say"
