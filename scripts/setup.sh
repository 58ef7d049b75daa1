#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, testing and looking at the game need on Debian 12.
# Only packages that are missing are installed, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6svg6 libpulse-dev
  # the network duel's port mapping on the router (UPnP)
  libminiupnpc-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the accessibility tests listen to Qt's accessibility events through its platform interface
  qt6-base-private-dev
  fonts-dejavu-core fonts-liberation2
  # Qt's own texts (a scroll bar's context menu) in Czech
  qt6-translations-l10n
  xvfb xdotool imagemagick x11-utils
  # the test that reads the window through the accessibility bus, as a screen reader does
  at-spi2-core python3-pyatspi
  # the Debian package and its checks: dpkg-shlibdeps, file for CPack, the desktop's validators
  dpkg-dev file desktop-file-utils appstream
  # tools/sound_latency/sound_latency.sh and the sound tests: a private audio server on a null sink, and its tools
  pulseaudio pulseaudio-utils
  # tools/mutation/mutants.py: the tool itself, and a compiler cache its scratch copies share
  python3 ccache
  # the release: the manual page from --help, the package's checker, the second compiler
  help2man lintian clang
  # scripts/fuzz.sh: Clang 14 by its own name, and its libFuzzer and sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # the package test's hardening-check
  devscripts
  # the game on Wayland, under a headless compositor
  weston qt6-wayland
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
