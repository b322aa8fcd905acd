#!/usr/bin/env bash
# package_test.sh installer|zip WINE_ENV ZARQ_SIM PACKAGE [BUILD_DIR]
# What a Windows user downloads, in a fresh Wine prefix with nothing else installed:
# - installer: over an earlier version (made here from BUILD_DIR's folder: another version
#   number, one file changed, one more, a desktop shortcut), setup.exe /S and uninstall.exe /S
#   change nothing while the installed orvantis.exe runs; once it has ended, setup.exe /S
#   replaces the earlier version in place (its files updated, the one it alone had gone, one
#   uninstall entry with this version, size, publisher and web address, the desktop shortcut
#   kept) and the installed programs start; uninstall.exe /S removes all of it again;
# - zip: unpacked into a folder with a Chinese name, its programs start; a traffic log that
#   cannot be opened is named in orvantis.exe's message as typed.
# "Start" means: the window maps under Xvfb (so Qt and its windows plugin loaded) with its
# traffic log created under a Chinese name, and zarqctl finds the simulator behind COM3,
# which no missing DLL would allow.
set -euo pipefail
mode=$1
. "$2"
export ZARQ_SIM=$3
package=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wine_env_init
wine_env_sim 3
wine_env_display
drive_c=$WINEPREFIX/drive_c

programs_start() {
  local folder=$1
  # Its traffic log under a Chinese name, created at start.
  mkdir -p "$drive_c/用户"
  (cd "$folder" && wine ./orvantis.exe --log 'C:\用户\通信记录.log' >"$WINE_ENV_DIR/orvantis.log" 2>&1 &)
  timeout 60 xdotool search --sync --onlyvisible --name 'ZARQ' >/dev/null \
    || fail "the window of $folder/orvantis.exe did not map: $(cat "$WINE_ENV_DIR/orvantis.log")"
  [ -f "$drive_c/用户/通信记录.log" ] || fail "no traffic log C:\\用户\\通信记录.log"
  rm "$drive_c/用户/通信记录.log"
  local found
  found=$(cd "$folder" && timeout 60 wine ./zarqctl.exe --port COM3 scan) \
    || fail "zarqctl.exe scan in $folder ended with status $?"
  [ "$found" = "COM3 9600" ] || fail "zarqctl.exe scan printed '$found'"
  echo "ok: $folder: the window maps, zarqctl.exe finds COM3 9600"
}

# Waits until no Windows program NAME runs (wineserver -w would wait for a running ORVANTIS
# too). Wine names each process after its program, as the kernel keeps it: 15 characters.
wait_for_end() {
  local tries=0
  while pgrep -x "${1:0:15}" >/dev/null; do
    [ $((tries += 1)) -le 600 ] || fail "$1 did not end"
    sleep 0.2
  done
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ORVANTIS'
entry_value() {
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { print $3; exit }'
}

case $mode in
installer)
  build=${5:?the build folder}
  folder="$drive_c/Program Files/ORVANTIS"
  link="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ORVANTIS.lnk"
  desktop="$drive_c/users/Public/Desktop/ORVANTIS.lnk"

  # The earlier version, packed as scripts/windows packs this one.
  name=$(basename "$package" -setup.exe)
  earlier=$WINE_ENV_DIR/orvantis-0.9-win64
  cp -r "$build/$name" "$earlier"
  echo "; 0.9" >>"$earlier/qt.conf"
  echo "0.9 only" >"$earlier/changes-0.9.txt"
  SOURCE_DATE_EPOCH=$(cat "$build/source-date-epoch") \
    "$(dirname "$0")/../../../packaging/windows/package.sh" "$earlier" "$WINE_ENV_DIR" "$build"
  timeout 120 wine "$WINE_ENV_DIR/orvantis-0.9-win64-setup.exe" /S || fail "the 0.9 installer ended with status $?"
  # It asks for elevation and so runs on as another process: wait for it.
  timeout 120 wineserver -w
  shown=$(entry_value DisplayVersion)
  [ "$shown" = 0.9 ] || fail "0.9 installed as '$shown'"
  [ -f "$folder/changes-0.9.txt" ] || fail "0.9 installed without its own file"
  mkdir -p "$(dirname "$desktop")"
  echo "the earlier shortcut" >"$desktop"

  # While the installed program runs, neither the installer nor the uninstaller goes on.
  (cd "$folder" && wine ./orvantis.exe >"$WINE_ENV_DIR/running.log" 2>&1 &)
  timeout 60 xdotool search --sync --onlyvisible --name 'ZARQ' >/dev/null \
    || fail "the installed orvantis.exe did not map: $(cat "$WINE_ENV_DIR/running.log")"
  timeout 120 wine "$package" /S || true
  wait_for_end "$(basename "$package")"
  [ "$(entry_value DisplayVersion)" = 0.9 ] || fail "installed while ORVANTIS ran"
  cmp -s "$folder/qt.conf" "$earlier/qt.conf" || fail "a file replaced while ORVANTIS ran"
  timeout 120 wine "$folder/uninstall.exe" /S || true
  wait_for_end uninstall.exe
  wait_for_end Au_.exe
  [ -f "$folder/orvantis.exe" ] && [ -n "$(entry_value DisplayVersion)" ] \
    || fail "uninstalled while ORVANTIS ran"
  echo "ok: neither the installer nor the uninstaller goes on while ORVANTIS runs"
  wineserver -k
  wineserver -w

  start=$SECONDS
  timeout 120 wine "$package" /S || fail "the installer ended with status $?"
  timeout 120 wineserver -w
  echo "ok: installed over 0.9 in $((SECONDS - start)) s"
  for file in orvantis.exe zarqctl.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll \
              LICENSE.txt LGPL-3.0.txt THIRD-PARTY-NOTICES.txt; do
    cmp -s "$folder/$file" "$build/$name/$file" || [ "$file" = uninstall.exe ] \
      || fail "$file in Program Files\\ORVANTIS is not this version's"
    [ -f "$folder/$file" ] || fail "no $file in Program Files\\ORVANTIS"
  done
  cmp -s "$folder/qt.conf" "$build/$name/qt.conf" || fail "qt.conf is still the earlier one"
  [ ! -e "$folder/changes-0.9.txt" ] || fail "the earlier version's own file stays"
  [ -f "$link" ] || fail "no Start-menu entry"
  [ -f "$desktop" ] && ! grep -q "the earlier shortcut" "$desktop" \
    || fail "the desktop shortcut was not made again"
  entries=$(grep -c '^"DisplayName"="ORVANTIS"' "$WINEPREFIX/system.reg" || true)
  [ "$entries" -eq 1 ] || fail "$entries uninstall entries"
  version=${name#orvantis-}
  version=${version%-win64}
  shown=$(entry_value DisplayVersion)
  [ "$shown" = "$version" ] || fail "the entry names version '$shown', not '$version'"
  [ "$(entry_value URLInfoAbout)" = https://orvantis.org ] || fail "no URLInfoAbout"
  wine reg query "$uninstall_key" /v Publisher | grep -q 'The ORVANTIS developers' || fail "no Publisher"
  size_kb=$(($(entry_value EstimatedSize)))
  actual_kb=$(du -sk --apparent-size "$build/$name" | cut -f1)
  [ "$size_kb" -gt $((actual_kb * 9 / 10)) ] && [ "$size_kb" -lt $((actual_kb * 11 / 10)) ] \
    || fail "EstimatedSize $size_kb KiB for a folder of $actual_kb KiB"
  echo "ok: one entry, version $version, $size_kb KiB; the earlier files replaced, its own one gone"

  programs_start "$folder"
  wineserver -k
  wineserver -w
  timeout 120 wine "$folder/uninstall.exe" /S || fail "the uninstaller ended with status $?"
  # The uninstaller copies itself away and runs from there: wait for it to finish.
  wineserver -w
  [ ! -e "$folder" ] || fail "left behind: $(cd "$folder" && find . | head)"
  [ ! -e "$link" ] || fail "the Start-menu entry stays"
  [ ! -e "$desktop" ] || fail "the desktop shortcut stays"
  if wine reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the uninstall entry stays"
  fi
  echo "ok: uninstalled"
  ;;
zip)
  folder="$drive_c/用户/下载"
  mkdir -p "$folder"
  unzip -q "$package" -d "$folder"
  programs_start "$folder/$(basename "$package" .zip)"
  # A log that cannot be opened is named as typed, and the program ends before its window.
  status=0
  said=$(cd "$folder/$(basename "$package" .zip)" &&
    timeout 60 wine ./orvantis.exe --log 'C:\用户\无此文件夹\通信.log' 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 1 ] || fail "orvantis.exe with a log it cannot open ended with status $status"
  [[ $said == *"'C:\用户\无此文件夹\通信.log'"* ]] || fail "the message does not name the log: $said"
  echo "ok: a log under a Chinese name is created, one that cannot be is named as typed"
  ;;
*)
  fail "usage: package_test.sh installer|zip WINE_ENV ZARQ_SIM PACKAGE"
  ;;
esac
