#!/usr/bin/env bash
# package.sh STAGE OUTDIR RESOURCES
# Makes what a Windows user downloads from STAGE, the program folder that `cmake --install` of
# a Windows build made (named orvantis-VERSION-win64), into OUTDIR:
#   orvantis-VERSION-win64.zip        the portable folder
#   orvantis-VERSION-win64-setup.exe  the installer (orvantis.nsi)
# RESOURCES is the build folder that holds orvantis.ico and the installer's bitmaps.
# Every program and DLL in STAGE is stripped. The same folder gives the same bytes at any
# time and in any place: every file's time and every program's link time is
# SOURCE_DATE_EPOCH (which must be set), the zip holds the files in sorted order with no
# extra fields and its times in UTC, and the installer takes them in the same order.
set -euo pipefail
stage=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
resources=$(cd "$3" && pwd)
: "${SOURCE_DATE_EPOCH:?package.sh needs SOURCE_DATE_EPOCH}"
export SOURCE_DATE_EPOCH
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$stage")
version=${name#orvantis-}
version=${version%-win64}
triplet=x86_64-w64-mingw32

# strip writes SOURCE_DATE_EPOCH as the link time of what it rewrites.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec "$triplet-strip" --strip-unneeded {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
mapfile -t files < <(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||')

zip=$out/$name.zip
rm -f "$zip"
(cd "$stage/.." && printf "$name/%s\n" "${files[@]}" | TZ=UTC zip -q -X -9 -@ "$zip")

# The installer copies the files in that order and its uninstaller removes exactly them, then
# the folders it made.
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
folder=none
for file in "${files[@]}"; do
  dir=$(dirname "$file")
  if [ "$dir" != "$folder" ]; then
    folder=$dir
    [ "$dir" = . ] && dir= || dir=\\${dir//\//\\}
    printf '  SetOutPath "$INSTDIR%s"\n' "$dir"
  fi
  printf '  File "%s\\%s"\n' "$stage" "${file//\//\\}"
done >"$lists/install.nsh"
{
  printf '  Delete "$INSTDIR\\%s"\n' "${files[@]//\//\\}"
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) |
    sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
} >"$lists/uninstall.nsh"
size_kb=$(cd "$stage" && find . -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", (s + 1023) / 1024 }')
IFS=. read -r major minor patch build <<<"$version"
setup=$out/$name-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" \
  -DFILE_VERSION="${major:-0}.${minor:-0}.${patch:-0}.${build:-0}" \
  -DINSTALL_FILES="$lists/install.nsh" -DUNINSTALL_FILES="$lists/uninstall.nsh" \
  -DSIZE_KB="$size_kb" -DICON="$resources/orvantis.ico" \
  -DHEADER_BITMAP="$resources/installer-header.bmp" -DWELCOME_BITMAP="$resources/installer-welcome.bmp" \
  -DLICENSE="$stage/LICENSE.txt" \
  -DOUTFILE="$setup" "$here/orvantis.nsi"
