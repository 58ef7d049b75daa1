#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes a picture of the game's window under a virtual X server.
# Usage: scripts/screenshot.sh [output.png] [keys...]
#   keys are xdotool key names sent to the game, each followed by a short pause, before the
#   picture is taken (for instance: space sleep:1.5 to catch a shell in flight). A step
#   window:NAME waits for the window of that title, which then takes the later keys and is
#   the one pictured (for instance: F4 window:Nastavení for the settings dialog).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
shift || true
game=${DUNIVO_BIN:-$root/build/bin/dunivo}
[ -x "$game" ] || { echo "no game at $game: build it first" >&2; exit 1; }

config=$(mktemp -d)
# The server picks a free display itself and names it once it is ready: a number chosen
# here could be another program's server.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$config/display" >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$game_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$config"; }
game_pid=
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$config/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$config/display")

# A settings store of its own, so the picture does not depend on this user's settings.
XDG_CONFIG_HOME=$config "$game" &
game_pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Dunivo' | head -n 1)
# Keys go where a person's would, to the window with the focus: a function key sent to a
# window directly never reaches its shortcut.
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
for key in "$@"; do
  case "$key" in
    sleep:*) sleep "${key#sleep:}" ;;
    window:*)
      window=$(xdotool search --sync --onlyvisible --name "^${key#window:}\$" | head -n 1)
      xdotool windowfocus --sync "$window" 2>/dev/null || true
      sleep 0.3
      ;;
    *) xdotool key "$key" 2>/dev/null; sleep 0.05 ;;
  esac
done
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "$out"
