#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures how soon the game's sounds come out, on a private audio server with a null sink
# (nothing is heard, nothing of this user's audio is touched), and checks that a change of
# the default output while the game runs takes the next sound along.
# Usage: tools/sound_latency/sound_latency.sh [--pipewire] [runs]
#   --pipewire  PipeWire with its PulseAudio layer instead of PulseAudio itself
#   runs        how many fresh processes measure their first sound (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
server=pulseaudio
if [ "${1:-}" = --pipewire ]; then server=pipewire; shift; fi
runs=${1:-5}
build=${DUNIVO_BUILD_DIR:-$root/build}
meter=$build/bin/dunivo-sound-latency
[ -x "$meter" ] || { echo "no $meter: build first (scripts/build.sh)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home
unset PULSE_SERVER

if [ "$server" = pulseaudio ]; then
  command -v pulseaudio >/dev/null || { echo "pulseaudio is not installed (scripts/setup.sh)" >&2; exit 1; }
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=file:"$work/server.log" \
    -L "module-null-sink sink_name=first" -L module-native-protocol-unix &
  pids+=($!)
else
  for p in pipewire pipewire-pulse wireplumber dbus-daemon; do
    command -v "$p" >/dev/null || { echo "$p is not installed" >&2; exit 1; }
  done
  # WirePlumber, which keeps the default output, needs a session bus.
  dbus-daemon --session --address="unix:path=$work/run/bus" --nofork --nopidfile >"$work/dbus.log" 2>&1 &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/bus
  for _ in $(seq 50); do [ -S "$work/run/bus" ] && break; sleep 0.1; done
  pipewire >"$work/pipewire.log" 2>&1 &
  pids+=($!)
  wireplumber >"$work/wireplumber.log" 2>&1 &
  pids+=($!)
  pipewire-pulse >"$work/pipewire-pulse.log" 2>&1 &
  pids+=($!)
fi
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "the audio server did not start" >&2; exit 1; }
if [ "$server" = pipewire ]; then
  pactl load-module module-null-sink sink_name=first >/dev/null
  pactl set-default-sink first
  sleep 0.5
fi
echo "server: $(pactl info | sed -n 's/^Server Name: //p'), default output: $(pactl get-default-sink)"

# Each run is a fresh process, so its first sound is the first of a game.
for _ in $(seq "$runs"); do "$meter" --plays 7 "$build/bin"; done | tee "$work/plays.txt"
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "none"; exit }
    printf "median %.1f ms, min %.1f, max %.1f (%d sounds)\n", v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}
echo "first sound of a run: $(grep '^first' "$work/plays.txt" | sed 's/.*: \([0-9.]*\) ms/\1/' | grep -v 'not heard' | summary)"
echo "later sounds:         $(grep '^replay' "$work/plays.txt" | sed 's/.*: \([0-9.]*\) ms/\1/' | grep -v 'not heard' | summary)"
unheard=$(grep -c 'not heard' "$work/plays.txt" || true)
echo "sounds not heard:     $unheard"

# A second output appears and becomes the default while the game plays.
pactl load-module module-null-sink sink_name=second >/dev/null
sleep 0.3
status=0
"$meter" --plays 2 --switch second "$build/bin" | tee "$work/switch.txt" || status=$?
if [ "$status" -eq 0 ] && [ "$unheard" -eq 0 ]; then
  echo "device change: the sounds after it were heard on the new default output"
else
  echo "FAILED"
  exit 1
fi
