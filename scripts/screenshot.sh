#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes a picture of the game's window under a virtual X server.
# Usage: scripts/screenshot.sh [output.png] [keys...]
#   keys are xdotool key names sent to the game, each followed by a short pause, before the
#   picture is taken (for instance: space sleep:1.5 to catch a shell in flight).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
shift || true
game=${DUNIVO_BIN:-$root/build/bin/dunivo}
[ -x "$game" ] || { echo "no game at $game: build it first" >&2; exit 1; }

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
config=$(mktemp -d)
cleanup() { kill "$game_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$config"; }
game_pid=
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A settings store of its own, so the picture does not depend on this user's settings.
XDG_CONFIG_HOME=$config "$game" &
game_pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Dunivo' | head -n 1)
sleep 0.5
for key in "$@"; do
  case "$key" in
    sleep:*) sleep "${key#sleep:}" ;;
    *) xdotool key --window "$window" "$key" 2>/dev/null; sleep 0.05 ;;
  esac
done
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "$out"
