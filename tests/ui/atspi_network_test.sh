#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two real games under one Xvfb, one hosting and one joining over loopback, read and worked
# from outside through AT-SPI as a screen reader reads them: atspi_network_reader.py reads
# the host's code, types it into the joiner's box, plays a shot, compares the two windows
# pixel for pixel and ends the host. Both programs must end with 0. Usage: atspi_network_test.sh GAME
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
export XDG_RUNTIME_DIR=$work/runtime GAME=$game HERE=$here WORK=$work
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Each machine its own settings and state; the fastest flights keep the test short.
for side in host joiner; do
  mkdir -p "$work/$side/config/Dunivo" "$work/$side/state"
  printf '[Settings]\nSpeed=1\n' >"$work/$side/config/Dunivo/Dunivo.conf"
done
unset QT_QPA_PLATFORM

dbus-run-session -- bash -euo pipefail -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  for side in host:--host joiner:--join; do
    option=${side#*:} side=${side%:*}
    XDG_CONFIG_HOME=$WORK/$side/config XDG_STATE_HOME=$WORK/$side/state QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      "$GAME" "$option" 2>"$WORK/$side.err" &
    echo $! >"$WORK/$side.pid"
  done
  trap "kill $(cat $WORK/host.pid) $(cat $WORK/joiner.pid) $launcher 2>/dev/null || true" EXIT
  /usr/bin/python3 "$HERE/atspi_network_reader.py" "$(cat $WORK/host.pid)" "$(cat $WORK/joiner.pid)" "$WORK" || { cat "$WORK"/*.err; exit 1; }
  for side in host joiner; do
    pid=$(cat "$WORK/$side.pid")
    status=0
    wait "$pid" || status=$?
    echo "$side ended with $status: $(tr "\n" " " <"$WORK/$side.err")"
    [ "$status" -eq 0 ] || exit 1
  done
'
