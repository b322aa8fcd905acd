#!/usr/bin/env bash
# messages_test.sh WINE_ENV PROGRAM_FOLDER LAUNCH_PROBE
# What orvantis.exe shows when it ends before its window (--help, --version, a usage error, a
# log it cannot open), under Wine and Xvfb, started as a Windows user starts it:
# - from Explorer or a shortcut (no console, no standard handles): a message box titled with
#   the application's title, closed by its button, and the exit status of Linux;
# - from a console on which the shell's prompt already stands: the text in that console,
#   on a line of its own below the prompt;
# - from cmd with its output redirected: the text in the file.
set -euo pipefail
. "$1"
folder=$2 probe=$3

wine_env_init
wine_env_display
run=$WINEPREFIX/drive_c/run
cp -r "$folder" "$run"
cp "$probe" "$run/launch_probe.exe"
cd "$run"
failures=0

fail() {
  echo "FAIL $1"
  sed 's/^/  /' "${2:-/dev/null}"
  failures=$((failures + 1))
}

# box NAME STATUS PATTERN ARGS...: the box's report (title, button, text) matches PATTERN, an
# extended regular expression over its lines joined by blanks. BUTTON is the button's text:
# the display language's unless --lang chooses.
button="(OK|确定)"
box() {
  local name=$1 status=$2 pattern=$3
  shift 3
  rm -f report.txt
  timeout 120 wine ./launch_probe.exe box 'C:\run\report.txt' 'C:\run\orvantis.exe' "$@" || true
  if [ ! -f report.txt ]; then
    fail "box $name: no report"
  elif ! grep -qx "exit $status" report.txt; then
    fail "box $name: not exit status $status" report.txt
  elif ! tr '\n' ' ' <report.txt | grep -Eq -- "^title ORVANTIS button $button text $pattern"; then
    fail "box $name: /$pattern/ not in the box" report.txt
  else
    echo "ok   box $name"
  fi
}

# in_box NAME LINE...: the last box has each LINE as a line of its own.
in_box() {
  local name=$1 line
  shift
  for line in "$@"; do
    if ! grep -qxF -- "$line" report.txt; then
      fail "box $name: no line '$line'" report.txt
      return
    fi
  done
  echo "ok   box $name: its paragraphs"
}

# The box wraps a paragraph to its own width: the console's line breaks inside one are gone,
# and an option's name and description, which the console sets in columns, are one line.
box "--help" 0 "Usage: orvantis \[options\] .*--log <FILE>.*Exit status: 0 " --help
in_box "--help" "-h, --help: Show this help and exit." \
  "--log <FILE>: Append every exchange on the serial line to FILE while the program runs, one line each (created if missing)." \
  "Exit status: 0 the window was closed, or --help or --version; 1 no display, --log FILE cannot be opened, or the output cannot be written; 2 usage error."
box "--version" 0 "orvantis [0-9.]+ Copyright .*ABSOLUTELY NO WARRANTY.*GPL-3\.0-or-later.*https://orvantis\.org exit 0" \
  --version
in_box "--version" "This program comes with ABSOLUTELY NO WARRANTY. It is free software: you are welcome to redistribute and change it under the GNU General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later)." \
  "Source code: https://orvantis.org"
# An error names no program in front (the title does) and keeps the hint.
box "usage error" 2 "Unknown language 'xx' for --lang: use zh or en\. Try 'orvantis --help'\. exit 2" \
  --lang xx
box "unknown option" 2 "Unknown option 'frobnicate'\." --frobnicate
# The system's words for why, with their number (3: the path is not there).
box "log that cannot be opened" 1 \
  "cannot open the log file 'C:\\\\无此文件夹\\\\通信.log': .* \(3\) exit 1" --log 'C:\无此文件夹\通信.log'

# The button speaks the window's language.
button=确定 box "--lang zh --help" 0 "Usage: orvantis " --lang zh --help
button=OK box "--lang en --version" 0 "orvantis [0-9.]+ " --lang en --version

# From a console: below the prompt that stands there, as cmd and PowerShell show it.
rm -f report.txt
timeout 120 wine ./launch_probe.exe console 'C:\run\report.txt' 'C:\run\orvantis.exe' --version || true
if [ -f report.txt ] && [ "$(sed -n 1p report.txt)" = 'C:\run>' ] &&
  sed -n 2p report.txt | grep -Eq '^orvantis [0-9.]+$' && grep -q 'GPL-3.0-or-later' report.txt &&
  grep -qx 'exit 0' report.txt; then
  echo "ok   console: below the prompt"
else
  fail "console: not below the prompt" report.txt
fi

# From cmd, redirected: the text goes into the file, in UTF-8, with the exit status.
# redirected NAME STATUS FILE PATTERN COMMAND: cmd /c COMMAND, which redirects into FILE,
# ends with STATUS, and a line of FILE matches PATTERN (a basic regular expression).
redirected() {
  local name=$1 status=$2 file=$3 pattern=$4 command=$5 ended=0
  timeout 120 wine cmd /c "$command" || ended=$?
  if [ "$ended" -eq "$status" ] && grep -q -- "$pattern" "$file"; then
    echo "ok   cmd /c, redirected: $name"
  else
    fail "cmd /c, redirected: $name: status $ended" "$file"
  fi
}
redirected "--help in the file" 0 help.txt '^Usage: orvantis \[options\]' \
  'orvantis.exe --help > help.txt'
redirected "a usage error in the file, status 2" 2 error.txt \
  "^orvantis: Unknown language '中文' for --lang" 'orvantis.exe --lang 中文 2> error.txt'

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
