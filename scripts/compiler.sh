# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by build.sh and test.sh with their arguments: an optional first one names the
# compiler, gcc (GCC 12, the default) or clang (Clang 14); each has its own build folder,
# build/ or build-clang/, unless $DUNIVO_BUILD_DIR names one. Sets `cxx`, `build` and
# `cmake_args`, the arguments that follow, for cmake.
compiler=gcc
case ${1:-} in
  gcc | clang) compiler=$1; shift ;;
esac
case $compiler in
  gcc) cxx=g++ build=${DUNIVO_BUILD_DIR:-$root/build} ;;
  clang) cxx=clang++ build=${DUNIVO_BUILD_DIR:-$root/build-clang} ;;
esac
cmake_args=("$@")
