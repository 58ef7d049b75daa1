#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package twice from copies of this checkout's files, in folders of
# different names and depths, one after the other, the second with another time zone,
# locale and umask, and wants the two .deb files byte for byte the same. Only what the
# package holds is built, and without the compiler cache, so that both builds compile.
#   reproducible_test.sh [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_DISABLE=1

build() {  # source folder, then where the .deb goes
  local source=$1 out=$2
  mkdir -p "$source"
  # What git knows of, as it stands in the checkout, changes not yet committed included.
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' _) |
    tar -C "$root" --null -T - -cf - | tar -C "$source" -xf -
  cmake -S "$source" -B "$source/build" -DDUNIVO_BUILD_TESTS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    "${@:3}" >"$out.log" 2>&1
  cmake --build "$source/build" -j "$(nproc)" --target dunivo dunivo-sound dunivo_sounds dunivo_icons dunivo_documents \
    >>"$out.log" 2>&1
  (cd "$source/build" && cpack -G DEB -B "$out") >>"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
}

build "$work/first/dunivo" "$work/first.out" "$@"
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$work/a/much/deeper/second-copy" "$work/second.out" "$@")

first=$(echo "$work"/first.out/*.deb)
second=$(echo "$work"/second.out/*.deb)
if cmp -s "$first" "$second"; then
  echo "reproducible: two builds give the same $(basename "$first"), sha256 $(sha256sum <"$first" | cut -d' ' -f1)"
  exit 0
fi
echo "FAIL: the two builds differ"
cmp "$first" "$second" || true
diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") || true
mkdir "$work/x1" "$work/x2"
dpkg-deb -R "$first" "$work/x1" && dpkg-deb -R "$second" "$work/x2"
diff -r "$work/x1" "$work/x2" || true
exit 1
