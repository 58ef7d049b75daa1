#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the Orca screen reader says while the game is played: the game and Orca under a
# private Xvfb, D-Bus session and accessibility bus; keys are sent with xdotool and every
# phrase Orca would speak is printed as its debug log writes it.
# Usage: tools/orca/orca_speech.sh [keys...]   (xdotool key names; sleep:S waits S seconds)
#   for example: tools/orca/orca_speech.sh F3 space sleep:3 space sleep:3
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${DUNIVO_BUILD_DIR:-$root/build}/bin/dunivo
[ -x "$game" ] || { echo "no $game: build first (scripts/build.sh)" >&2; exit 1; }
for tool in Xvfb xdotool orca dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh, and Debian's orca)" >&2; exit 1; }
done
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$dir/display") XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run XDG_DATA_HOME=$dir/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export DIR=$dir GAME=$game KEYS="$*" ROOT=$root
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately & sleep 1
  gsettings set org.gnome.desktop.interface toolkit-accessibility true 2>/dev/null || true
  # Its speech and braille outputs off: the phrases are logged all the same, and with no
  # sound card Debian'"'"'s speech-dispatcher never answers, which would stall Orca after its
  # first phrase. orca_private.py lets it start beside another Orca of this user.
  /usr/bin/python3 "$ROOT/tools/orca/orca_private.py" --disable speech --disable braille \
    --debug-file "$DIR/orca.log" -u "$DIR/orca-prefs" >/dev/null 2>&1 & orca=$!
  sleep 4
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$GAME" >/dev/null 2>&1 & game=$!
  window=$(xdotool search --sync --onlyvisible --name "^Dunivo" | head -n 1)
  xdotool windowfocus --sync "$window"; sleep 3
  for key in $KEYS; do
    case $key in sleep:*) sleep "${key#sleep:}" ;; *) xdotool key "$key"; sleep 1.5 ;; esac
  done
  sleep 2
  kill $game; sleep 0.5; kill $orca
'
grep -o "SPEECH OUTPUT: .*" "$dir/orca.log" | sed "s/{.*//"
