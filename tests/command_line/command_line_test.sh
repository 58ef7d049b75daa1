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
  for listed in '-h, --help' '-v, --version' '--host' '--join' '--replay <file>'; do
    grep -qF -- "  $listed  " "$work/out" || fail "the help lacks $listed"
  done
  # Each option in one line: nothing wraps onto a line of its own.
  if grep -qE '^ {4,}[^ -]' "$work/out"; then fail "a description wraps: $(cat "$work/out")"; fi
  # The session option is Qt's, for a session manager: not the player's to know.
  if grep -q -- session "$work/out"; then fail "the help lists the session option"; fi
  [ ! -s "$work/err" ] || fail "wrote to standard error: $(cat "$work/err")"
done

# A wrong argument: the error, then the usage, all on standard error, and no game; status 1,
# EXIT_FAILURE, as Qt's own parser ends a wrong command line. The arguments are split at spaces.
while IFS='|' read -r arguments error; do
  read -ra words <<<"$arguments"
  run "${words[@]}"
  [ "$status" -eq 1 ] || fail "status $status"
  [ ! -s "$work/out" ] || fail "wrote to standard output: $(cat "$work/out")"
  [ "$(head -n 1 "$work/err")" = "dunivo: $error" ] || fail "the error is: $(cat "$work/err")"
  grep -qxF "$usage" "$work/err" || fail "no usage after the error: $(cat "$work/err")"
done <<'CASES'
--bogus|Unknown option 'bogus'.
-x|Unknown option 'x'.
level2|Unexpected argument 'level2'.
--version=2|Unexpected value after '--version'.
--host=1|Unexpected value after '--host'.
--replay|Missing value after '--replay'.
--host --join|The options '--host' and '--join' exclude each other.
--join 10.0.0.5 --host|The options '--host' and '--join' exclude each other.
--join=10.0.0.5 --replay game.txt|The options '--join' and '--replay' exclude each other.
--replay game.txt --host|The options '--host' and '--replay' exclude each other.
10.0.0.5 --join|Unexpected argument '10.0.0.5'.
--join 10.0.0.5 host|Unexpected argument 'host'.
--join=10.0.0.5 host|Unexpected argument 'host'.
--join 10.0.0.5 --join host|Unexpected argument 'host'.
--join=10.0.0.5 --join=host|Unexpected value after '--join'.
--host 10.0.0.5|Unexpected argument '10.0.0.5'.
--replay game.txt other.txt|Unexpected argument 'other.txt'.
CASES

# A record that cannot be played: its line and the reason, on standard error, no usage, no
# game; the record is read before anything needs a display.
printf 'dunivo-record 1\nred aim 0 10 300 0\n' >"$work/no-start.record"
printf 'dunivo-record 1\nstart 0 0 0000000000000001\nred aim 0 91 300 0\n' >"$work/out-of-range.record"
printf 'something else\n' >"$work/other.record"
while IFS='|' read -r file error; do
  run --replay "$file"
  [ "$status" -eq 1 ] || fail "status $status"
  [ ! -s "$work/out" ] || fail "wrote to standard output: $(cat "$work/out")"
  [ "$(cat "$work/err")" = "dunivo: $error" ] || fail "the error is: $(cat "$work/err")"
done <<CASES
$work/missing.record|$work/missing.record: záznam nelze otevřít: No such file or directory
$work/no-start.record|$work/no-start.record:2: chybí řádek start
$work/out-of-range.record|$work/out-of-range.record:3: hodnota mimo rozsah
$work/other.record|$work/other.record:1: toto není záznam hry
$work|$work: záznam nelze otevřít: file to open is a directory
CASES

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "the command line answers with no display"
