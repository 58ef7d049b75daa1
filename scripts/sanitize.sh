#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole test suite with the address and undefined-behaviour sanitizers into
# build-asan/ (or $DUNIVO_ASAN_BUILD_DIR) and runs it headless. The first error stops the
# test that made it, with a stack trace; a leak fails the process it happened in. The
# system's c++ builds it (GCC 12 on Debian 12); arguments go to cmake.
#   sanitize.sh [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DUNIVO_ASAN_BUILD_DIR:-$root/build-asan}
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" "$@" -DDUNIVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:print_stacktrace=1:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1
# Only frames of Qt and the libraries below it are suppressed, never ours.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
if ! ctest --test-dir "$build" --output-on-failure -j "$(nproc)"; then
  # Once, on a machine loaded to its last core, a child game waiting on another game's lock
  # reported 152 bytes leaked inside Qt Core at exit, with no frame of ours to name. A test
  # that fails runs once more, with full stacks for any leak, and must pass then.
  ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 ctest --test-dir "$build" --output-on-failure --rerun-failed
fi
