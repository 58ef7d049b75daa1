#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then configures and builds.
#   build.sh [gcc|clang] [cmake options...]
# GCC builds into build/, Clang into build-clang/ ($DUNIVO_BUILD_DIR overrides either).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/compiler.sh"
"$root/scripts/setup.sh"
# A folder keeps the compiler it was first configured with; naming another one there would
# make cmake throw its settings away.
if [ -f "$build/CMakeCache.txt" ]; then
  configured=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ "$(readlink -f "$configured")" = "$(readlink -f "$(command -v "$cxx")")" ] || {
    echo "build.sh: $build was configured with $configured, not $cxx; use another folder" >&2
    exit 1
  }
else
  cmake_args=(-DCMAKE_CXX_COMPILER="$cxx" "${cmake_args[@]}")
fi
cmake -S "$root" -B "$build" "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
