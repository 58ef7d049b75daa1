#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a finished build and checks what it holds, what it asks
# for, that Debian's checker finds nothing to say about it, and that the game it unpacks starts.
#   package_test.sh BUILD_FOLDER [MAINTAINER [HARDENING]]
# MAINTAINER is what the build was configured with as DUNIVO_MAINTAINER, if anything;
# HARDENING is what the build's flags promise: full (the default), unfortified (Clang, see
# below) or none (the sanitizer build, or one configured without DUNIVO_HARDEN).
set -euo pipefail
build=$(cd "$1" && pwd)
maintainer=${2:-}
hardening=${3:-full}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"

# The files, where a desktop, man and the game look for them.
game=usr/games/dunivo
doc=usr/share/doc/dunivo
manual=usr/share/man/man6/dunivo.6.gz
expect=("$game" usr/share/applications/dunivo.desktop usr/share/metainfo/io.github.dunivo.Dunivo.metainfo.xml
  "$manual" "$doc/copyright" "$doc/changelog.gz")
for sound in FireR FireB EarthQ CrashR CrashB Laugh Bye; do expect+=("usr/share/dunivo/sounds/$sound.WAV"); done
for f in "${expect[@]}"; do [ -s "$root/$f" ] || fail "missing or empty: /$f"; done
[ -x "$root/$game" ] || fail "/$game is not executable"
module=$(cd "$root" && find usr/lib -name dunivo-sound.so)
[ -n "$module" ] && [ -s "$root/$module" ] || fail "missing the sound module"
for size in 16 32 48 64 128; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/dunivo.png
  [ -s "$icon" ] || { fail "missing icon $size"; continue; }
  # A PNG's width and height are the two big-endian words after "IHDR".
  [ "$(od -An -tx1 -j1 -N3 "$icon" | tr -d ' \n')" = 504e47 ] || fail "icon $size is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "icon $size is $dims"
done
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | grep -v -e "^$game\$" -e '^usr/lib/.*dunivo/dunivo-sound.so$' -e '^usr/share/dunivo/sounds/' \
  -e '^usr/share/applications/' -e '^usr/share/metainfo/' -e '^usr/share/icons/hicolor/' -e "^$manual\$" -e "^$doc/copyright\$" \
  -e "^$doc/changelog.gz\$" -e '^usr/share/lintian/overrides/dunivo$' || true)
[ -z "$unexpected" ] || fail "files nobody asked for: $unexpected"

# What it asks of the system.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for p in libqt6core6 libqt6gui6 libqt6widgets6 libpulse0 libc6 libstdc++6 fonts-liberation2 hicolor-icon-theme \
  qt6-translations-l10n; do
  grep -qxF "$p" <<<"$names" || fail "Depends lacks $p"
done
[ "$(dpkg-deb -f "$deb" Package)" = dunivo ] || fail "package name"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/io.github.dunivo.Dunivo.metainfo.xml" ||
  fail "the metainfo has no release $version"
zcat "$root/$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] || fail "the changelog's last entry is not $version"
if [ -n "$maintainer" ]; then
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "the maintainer is not $maintainer"
else
  dpkg-deb -f "$deb" Maintainer | grep -q '^Local build' || fail "a build with no maintainer does not say it is a local build"
fi
for elf in "$game" "$module"; do
  if ldd "$root/$elf" | grep -q 'not found'; then fail "unresolved libraries of $elf: $(ldd "$root/$elf" | grep 'not found')"; fi
done

# Every ELF file is built with Debian's hardening. Control-flow protection is left out: the
# linker drops its mark whenever one input lacks it, and Debian 12's own start files
# (Scrt1.o, crti.o, crtn.o) do. Clang 14 fortifies no call of ours: in C++, glibc 2.36
# checks printf and its kin only through a GCC extension, and the rest are of sizes
# unknown when compiled, so with Clang the fortified calls cannot be asked for.
unfortified=()
[ "$hardening" = unfortified ] && unfortified=(--nofortify)
elves=$(cd "$root" && find . -type f -exec sh -c '[ "$(od -An -tx1 -N4 "$1" | tr -d " ")" = 7f454c46 ]' _ {} \; -print)
[ "$(wc -w <<<"$elves")" -eq 2 ] || fail "expected two ELF files, found: $elves"
if [ "$hardening" != none ]; then
  for elf in $elves; do
    hardening-check --nocfprotection "${unfortified[@]}" "$root/$elf" >"$work/hardening.log" 2>&1 ||
      { cat "$work/hardening.log"; fail "hardening-check $elf"; }
  done
fi

# The desktop's own checkers.
desktop-file-validate "$root/usr/share/applications/dunivo.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=dunivo' "$root/usr/share/applications/dunivo.desktop" || fail "Exec is not dunivo"
grep -qx 'Icon=dunivo' "$root/usr/share/applications/dunivo.desktop" || fail "Icon is not dunivo"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.dunivo.Dunivo.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "appstreamcli validate"; }

# Debian's own checker: any tag fails, and an override must give its reason in a comment
# right above it.
overrides=$root/usr/share/lintian/overrides/dunivo
if [ -f "$overrides" ]; then
  unexplained=$(awk '!/^#/ && NF && prev !~ /^#/ {print} {prev = $0}' "$overrides")
  [ -z "$unexplained" ] || fail "lintian overrides without a reason: $unexplained"
fi
# Lintian ends with 1 for an error tag and 2 when it could not check at all; its complaint
# about running as root goes to standard error.
status=0
lintian --display-info --pedantic "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || status=$?
case $hardening in
  unfortified) sed -i '/ hardening-no-fortify-functions /d' "$work/lintian.log" ;;
  none) sed -i '/ hardening-/d' "$work/lintian.log" ;;
esac
if [ "$status" -gt 1 ]; then cat "$work/lintian.err"; fail "lintian could not check the package"; fi
if [ -s "$work/lintian.log" ]; then cat "$work/lintian.log"; fail "lintian --display-info --pedantic has something to say"; fi
# The manual page reads whole on a UTF-8 terminal and on a plain ASCII one, where the Czech
# letters that ASCII lacks stand without their accents.
for reading in "C.UTF-8 Možnosti → Nastavení" "C Moznosti -> Nastaveni"; do
  read -r locale menu <<<"$reading"
  warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$root/$manual" 2>&1 >"$work/manual.txt")
  [ -z "$warnings" ] || fail "man in $locale warns about the manual page: $warnings"
  grep -q -e '--version' "$work/manual.txt" || fail "the manual page in $locale lacks the options"
  # Justified lines may widen the spaces between the words.
  tr -s ' ' <"$work/manual.txt" | grep -qF "$menu" || fail "the manual page in $locale lacks \"$menu\""
done

# The unpacked game starts and keeps running: the unpacked folder is a moved prefix, so it
# also has to find its data from where it is.
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
status=0
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
  timeout 3 "$root/$game" >"$work/game.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/game.log"; fail "the game ended by itself with status $status"; }
if grep -q -e 'cannot play' -e 'no sound' "$work/game.log"; then fail "the game cannot find its sounds: $(cat "$work/game.log")"; fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "package $(basename "$deb") is complete"
