#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a native Wayland client: weston's headless compositor (pixman, no input
# seat, so no keys) shows it, its screenshot holds the whole playfield at its own size, the
# window asks for a fixed size under the game's app id, and SIGTERM ends it with status 0.
#   wayland_test.sh GAME
set -euo pipefail
game=$1
work=$(mktemp -d)  # private, 0700, as Wayland wants its runtime folder
weston_pid=
game_pid=
cleanup() {
  for pid in $game_pid $weston_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for log in weston game; do echo "--- $log.log"; tail -20 "$work/$log.log"; done; exit 1; }

export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config WAYLAND_DISPLAY=dunivo-test
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
# --debug lets a client take screenshots; the idle time keeps the output from blanking.
weston --backend=headless-backend.so --use-pixman --width=800 --height=600 --socket=dunivo-test \
  --idle-time=0 --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/dunivo-test" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/dunivo-test" ] || fail "weston did not start"

# Qt is asked for Wayland by name, so that a missing plugin fails rather than falling back.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  "$game" >"$work/game.log" 2>&1 &
game_pid=$!

# The sky is pure cyan and spans the playfield's width: its extent is the field as drawn.
sky=
for _ in $(seq 50); do
  sleep 0.2
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && weston-screenshooter) >/dev/null 2>&1 || continue
  shot=$(echo "$work"/wayland-screenshot-*.png)
  sky=$(convert "$shot" -fill black +opaque '#00ffff' -trim -format '%w %h' info: 2>/dev/null) || sky=
  [ "${sky%% *}" = 634 ] && break
done
[ "${sky%% *}" = 634 ] || fail "no playfield 634 pixels wide on the screen (sky: ${sky:-none})"

grep -q 'set_app_id("dunivo")' "$work/game.log" || fail "the window does not carry the app id dunivo"
min=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_min_size(\(.*\))$/\1/p' "$work/game.log" | tail -1)
max=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_max_size(\(.*\))$/\1/p' "$work/game.log" | tail -1)
[ -n "$min" ] && [ "$min" = "$max" ] || fail "the window is not of a fixed size (min $min, max $max)"
[ "${min%%,*}" = 634 ] || fail "the window asks for a width other than 634 ($min)"

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status on SIGTERM"
echo "the game ran on Wayland: playfield sky ${sky/ / x }, window ${min/, / x }"
