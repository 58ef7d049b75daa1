#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the whole program on a virtual X display: start-up and peak memory against a
# bare Qt window, CPU while idle and during the waits, and flights against the floor for a
# flight (dunivo-floor-flight) woken at the flight's interval and once a frame, with the
# wake-ups, paints and ticks of each, and back-to-back flights with their ends (landings and
# shots) against the floor woken once a frame.
# Usage: bench/measure.sh   (after a build; see docs/performance.md)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${DUNIVO_BUILD_DIR:-$root/build}/bin
for tool in dunivo-measure dunivo-bare-window dunivo-bare-window-sound dunivo-floor-flight; do
  [ -x "$bin/$tool" ] || { echo "no $bin/$tool: build first (scripts/build.sh)" >&2; exit 1; }
done

display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
config=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$config"' EXIT
export DISPLAY=$display XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

runs=${RUNS:-7}
# Start-up and peak memory, alternating the two programs so that both see the same machine.
startup() {  # program -> "<ms> <peak kB>"
  local out
  out=$( { /usr/bin/time -f 'peak %M' "$1" startup "$(date +%s%N)" ; } 2>&1 | grep -E 'first frame|^peak' )
  printf '%s %s\n' "$(sed -n 's/.*after \([0-9.]*\) ms.*/\1/p' <<<"$out")" "$(sed -n 's/^peak //p' <<<"$out")"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
: >"$config/game" && : >"$config/bare"
for _ in $(seq "$runs"); do
  startup "$bin/dunivo-measure" >>"$config/game"
  startup "$bin/dunivo-bare-window" >>"$config/bare"
done
game_ms=$(cut -d' ' -f1 "$config/game" | median); bare_ms=$(cut -d' ' -f1 "$config/bare" | median)
game_kb=$(cut -d' ' -f2 "$config/game" | median); bare_kb=$(cut -d' ' -f2 "$config/bare" | median)
echo "start-up to first frame (median of $runs): game $game_ms ms, bare window $bare_ms ms," \
  "ratio $(awk "BEGIN {printf \"%.2f\", $game_ms / $bare_ms}")"
echo "peak memory (median of $runs): game $game_kb kB, bare window $bare_kb kB," \
  "ratio $(awk "BEGIN {printf \"%.2f\", $game_kb / $bare_kb}")"

# Once the sound is loaded, against the same bare window that also loads a sound.
game_sound=$("$bin/dunivo-measure" sound 2>/dev/null | sed -n 's/.*peak \([0-9]*\) kB/\1/p')
bare_sound=$("$bin/dunivo-bare-window-sound" "$bin/FireR.WAV" 2>/dev/null | sed -n 's/.*peak \([0-9]*\) kB/\1/p')
echo "peak memory with the sound loaded: game $game_sound kB, bare window with sound $bare_sound kB," \
  "ratio $(awk "BEGIN {printf \"%.2f\", $game_sound / $bare_sound}")"

"$bin/dunivo-measure" idle 5 2>/dev/null
"$bin/dunivo-measure" pause 2>/dev/null
"$bin/dunivo-measure" explosion 2>/dev/null
# Flights against two floors, alternating, FLIGHT_RUNS (default 5) runs of 3 s each: the
# floor program woken at the flight's interval, and woken once a frame (16 ms).
flight_runs=${FLIGHT_RUNS:-5}
# "<cpu %> <wake-ups/s> <paints/s> <pixels a paint> <% of ticks>" from a flight's report on standard input.
flight_figures() {
  local report
  report=$(cat)
  printf '%s %s %s %s %s\n' \
    "$(sed -n 's/.*= \([0-9.]*\) % of a core.*/\1/p' <<<"$report")" \
    "$(sed -n 's/.* \([0-9.]*\) wake-ups\/s.*/\1/p' <<<"$report")" \
    "$(sed -n 's/.* \([0-9.]*\) paints\/s.*/\1/p' <<<"$report")" \
    "$(sed -n 's/.* \([0-9]*\) pixels a paint.*/\1/p' <<<"$report")" \
    "$(sed -n 's/.*(\([0-9.]*\) %).*/\1/p' <<<"$report")"
}
column() { cut -d' ' -f"$2" "$config/$1" | median; }
ratio() { awk "BEGIN {printf \"%.2f\", $1 / $2}"; }
for speed in 1 10; do
  : >"$config/game" && : >"$config/floor" && : >"$config/frame"
  for _ in $(seq "$flight_runs"); do
    "$bin/dunivo-measure" flight "$speed" 3 2>/dev/null | flight_figures >>"$config/game"
    "$bin/dunivo-floor-flight" "$speed" 3 2>/dev/null | flight_figures >>"$config/floor"
    "$bin/dunivo-floor-flight" "$speed" 3 16 2>/dev/null | flight_figures >>"$config/frame"
  done
  game_cpu=$(column game 1); floor_cpu=$(column floor 1); frame_cpu=$(column frame 1)
  echo "flight at Speed $speed (median of $flight_runs): game $game_cpu % of a core," \
    "$(column game 2) wake-ups/s, $(column game 3) paints/s of $(column game 4) pixels," \
    "$(column game 5) % of the ticks due;" \
    "floor at ${speed} ms $floor_cpu %, $(column floor 2) wake-ups/s, $(column floor 3) paints/s;" \
    "floor at 16 ms $frame_cpu %, $(column frame 2) wake-ups/s, $(column frame 3) paints/s;" \
    "ratio $(ratio "$game_cpu" "$floor_cpu") to the first, $(ratio "$game_cpu" "$frame_cpu") to the second"
done
# Back-to-back flights with their ends: each landing, the Space pressed as it lands and the
# shot that follows count with the flights, against the floor woken once a frame.
for speed in 1 10; do
  : >"$config/game" && : >"$config/frame"
  for _ in $(seq "$flight_runs"); do
    "$bin/dunivo-measure" shots "$speed" 3 2>/dev/null | flight_figures >>"$config/game"
    "$bin/dunivo-floor-flight" "$speed" 3 16 2>/dev/null | flight_figures >>"$config/frame"
  done
  game_cpu=$(column game 1); frame_cpu=$(column frame 1)
  echo "flights with their ends at Speed $speed (median of $flight_runs): game $game_cpu % of a core," \
    "floor at 16 ms $frame_cpu %, ratio $(ratio "$game_cpu" "$frame_cpu")"
done
