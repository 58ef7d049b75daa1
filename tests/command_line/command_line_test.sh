#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line answers before anything needs a display: every case runs with none at
# all, as on a server or in a package build, where opening a window would abort.
#   command_line_test.sh PROGRAM VERSION
set -euo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: dunivo $args: $*"; failures=$((failures + 1)); }

# Runs the program with the given arguments; leaves its status in $status and its output
# in $work/out and $work/err.
run() {
  args=$*
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
}
usage="Usage: $program [options]"

for option in --version -v; do
  run "$option"
  [ "$status" -eq 0 ] || fail "status $status"
  [ "$(cat "$work/out")" = "dunivo $version" ] || fail "printed: $(cat "$work/out")"
  [ ! -s "$work/err" ] || fail "wrote to standard error: $(cat "$work/err")"
done

for option in --help -h; do
  run "$option"
  [ "$status" -eq 0 ] || fail "status $status"
  [ "$(head -n 1 "$work/out")" = "$usage" ] || fail "no usage line: $(cat "$work/out")"
  grep -qxF "An artillery duel of two tanks on a random landscape." "$work/out" || fail "the help lacks the description"
  for listed in '-h, --help' '-v, --version'; do
    grep -qF -- "  $listed  " "$work/out" || fail "the help lacks $listed"
  done
  # The session option is Qt's, for a session manager: not the player's to know.
  if grep -q -- session "$work/out"; then fail "the help lists the session option"; fi
  [ ! -s "$work/err" ] || fail "wrote to standard error: $(cat "$work/err")"
done

# A wrong argument: the error, then the usage, all on standard error, and no game; status 1,
# EXIT_FAILURE, as Qt's own parser ends a wrong command line.
while IFS='|' read -r argument error; do
  run "$argument"
  [ "$status" -eq 1 ] || fail "status $status"
  [ ! -s "$work/out" ] || fail "wrote to standard output: $(cat "$work/out")"
  [ "$(head -n 1 "$work/err")" = "dunivo: $error" ] || fail "the error is: $(cat "$work/err")"
  grep -qxF "$usage" "$work/err" || fail "no usage after the error: $(cat "$work/err")"
done <<'CASES'
--bogus|Unknown option 'bogus'.
-x|Unknown option 'x'.
level2|Unexpected argument 'level2'.
--version=2|Unexpected value after '--version'.
CASES

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "the command line answers with no display"
