#!/usr/bin/env bash
# package_test.sh installer|zip WINE_ENV ZARQ_SIM PACKAGE
# What a Windows user downloads, in a fresh Wine prefix with nothing else installed:
# - installer: setup.exe /S puts the program folder into Program Files, a Start-menu entry
#   and an uninstall entry in place; the installed programs start; uninstall.exe /S removes
#   all of it again;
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

case $mode in
installer)
  start=$SECONDS
  timeout 120 wine "$package" /S || fail "the installer ended with status $?"
  # It asks for elevation and so runs on as another process: wait for it.
  timeout 120 wineserver -w
  echo "ok: installed in $((SECONDS - start)) s"
  folder="$drive_c/Program Files/ORVANTIS"
  link="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ORVANTIS.lnk"
  for file in orvantis.exe zarqctl.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll; do
    [ -f "$folder/$file" ] || fail "no $file in Program Files\\ORVANTIS"
  done
  [ -f "$link" ] || fail "no Start-menu entry"
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ORVANTIS' /v UninstallString \
    >/dev/null || fail "no uninstall entry"
  programs_start "$folder"
  wineserver -k
  wineserver -w
  timeout 120 wine "$folder/uninstall.exe" /S || fail "the uninstaller ended with status $?"
  # The uninstaller copies itself away and runs from there: wait for it to finish.
  wineserver -w
  [ ! -e "$folder" ] || fail "left behind: $(cd "$folder" && find . | head)"
  [ ! -e "$link" ] || fail "the Start-menu entry stays"
  if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ORVANTIS' >/dev/null 2>&1; then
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
