#!/usr/bin/env bash
# Builds the Debian package from this build, as scripts/package does, and checks what apt
# would install: every program, its man page, the desktop entry, the icons and the AppStream
# data, the control fields, and that the packaged orvantis runs its command line.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION APP_ID PROGRAM...
set -euo pipefail
build=$1 source=$2 version=$3 id=$4
shift 4
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$work/orvantis_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL no $(basename "$deb"):"; ls "$work"; exit 1; }

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
wanted=(
  "/usr/share/applications/$id.desktop"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  "/usr/share/icons/hicolor/48x48/apps/$id.png"
  "/usr/share/icons/hicolor/256x256/apps/$id.png"
  "/usr/share/metainfo/$id.metainfo.xml"
)
for program in "${programs[@]}"; do
  wanted+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz")
done
for path in "${wanted[@]}"; do
  if grep -qxF "$path" "$work/files"; then echo "ok   $path"; else fail "missing $path"; fi
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvantis ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
# From dpkg-shlibdeps: the Qt libraries the programs are linked with.
for library in libqt6widgets6 libqt6svg6 libstdc++6; do
  [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done
[[ "$(field Recommends)" == *qt6-translations-l10n* ]] ||
  fail "Recommends lacks qt6-translations-l10n: $(field Recommends)"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
# The icons are PNG images of their sizes (width and height at bytes 16-23).
for size in 48 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  expected=$(printf '89504e470d0a1a0a%s%08x%08x' "0000000d49484452" "$size" "$size")
  if [ "$header" = "$expected" ]; then
    echo "ok   $size px icon"
  else
    fail "$size px icon is not a ${size}x$size PNG"
  fi
done
# Man pages made from --help name the options.
for program in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || continue
  text=$(gzip -dc "$page")
  if grep -q '^\.TH' <<<"$text" && grep -qF -- '\-\-help' <<<"$text"; then
    echo "ok   man page of $program"
  else
    fail "man page of $program"
  fi
done
# The installed entry points at the installed program and icon.
grep -qx "Exec=orvantis" "$root/usr/share/applications/$id.desktop" || fail "Exec of the entry"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "Icon of the entry"

"$source/tests/app/command_line_test.sh" "$root/usr/bin/orvantis" "$version" || fail "command line"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
