#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzer of the network readers with Clang 14's libFuzzer and the address and
# undefined-behaviour sanitizers into build-fuzz/ (or $DUNIVO_FUZZ_BUILD_DIR) and runs it
# for the given seconds (60 unless told), starting from fuzz/corpus/. What it learns stays
# in the build folder; a crash is written there as crash-<hash> and fails the script.
#   fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${DUNIVO_FUZZ_BUILD_DIR:-$root/build-fuzz}
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 8
mkdir -p "$build/corpus"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The corpus it grows comes first, so that the checked-in seeds stay as they are.
"$build/message_reader_fuzzer" -max_len=4096 -max_total_time="$seconds" -dict="$root/fuzz/message_reader.dict" -print_final_stats=1 \
  -artifact_prefix="$build/" "$build/corpus" "$root/fuzz/corpus"
