#!/usr/bin/env bash
# The command line of orvantis, run as a user runs it: --help and --version work without any
# display; without a reachable display it says so in one line and exits with status 1; a
# usage error (also a --lang of no language) exits with status 2; --help or --version whose
# output cannot be written exits with status 1.
#   command_line_test.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# An X display number that nothing serves, neither as a socket file nor an abstract one.
for n in $(seq 60 99); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && ! grep -q "/tmp/.X11-unix/X$n\$" /proc/net/unix; then
    unserved=":$n"
    break
  fi
done

# expect NAME STATUS LINES PATTERN [VAR=VALUE ...] -- ARGS...
# Runs the program without any display variable, with the given ones set. With status 0
# stdout must match PATTERN (an extended regular expression over all of it) and stderr be
# empty; otherwise stderr must match and have exactly LINES lines ("-": any), and stdout be
# empty.
expect() {
  local name=$1 status=$2 lines=$3 pattern=$4
  shift 4
  local vars=()
  while [ "$1" != "--" ]; do vars+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${vars[@]}" \
    "$program" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$? said=$work/err quiet=$work/out
  [ "$status" -eq 0 ] && { said=$work/out; quiet=$work/err; }
  local problem=
  if [ "$got" -ne "$status" ]; then
    problem="exit status $got, not $status"
  elif ! tr '\n' ' ' <"$said" | grep -Eq -- "$pattern"; then
    problem="output does not match /$pattern/"
  elif [ "$lines" != "-" ] && [ "$(wc -l <"$said")" -ne "$lines" ]; then
    problem="$(wc -l <"$said") lines, not $lines"
  elif [ -s "$quiet" ]; then
    problem="unexpected output on the other stream"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    sed 's/^/  out: /' "$work/out"
    sed 's/^/  err: /' "$work/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

v=${version//./\\.}
# The version, then the licence notice: no warranty, the licence, where the source is.
notice="Copyright \(C\) .* ABSOLUTELY NO WARRANTY\..*GPL-3\.0-or-later.*https://orvantis\.org"
expect "--version" 0 6 "^orvantis $v $notice \$" -- --version
expect "-v" 0 6 "^orvantis $v $notice \$" -- -v
expect "--version touches no display" 0 6 "^orvantis $v " DISPLAY="$unserved" -- --version
expect "--help" 0 - "^Usage: orvantis \[options\] .*--help .*--version " -- --help
expect "--help names the port directory and the exit statuses" 0 - \
  "Environment: +ORVANTIS_PORT_DIR .*Exit status: 0 .*; 1 .*; 2 usage error\. \$" -- --help
expect "no display" 1 1 "^orvantis: .*WAYLAND_DISPLAY is not set.*DISPLAY is not set" --
expect "unreachable X display" 1 1 "cannot connect to the X display '$unserved'" \
  DISPLAY="$unserved" --
expect "unreachable Wayland display" 1 1 \
  "cannot connect to the Wayland display 'orvantis-none'.*DISPLAY is not set" \
  XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=orvantis-none --
expect "X11 chosen, no DISPLAY" 1 1 "^orvantis: no display .*: DISPLAY is not set \$" \
  QT_QPA_PLATFORM=xcb --
expect "unknown option" 2 2 "^orvantis: Unknown option 'frobnicate'\..*--help" -- --frobnicate
expect "unknown word option" 2 2 "^orvantis: Unknown option 'platform'\." -- -platform offscreen
expect "argument" 2 2 "^orvantis: Unexpected argument 'COM1'\." -- COM1
expect "--lang en --help" 0 - "^Usage: orvantis .*--lang <zh\|en> " -- --lang en --help
expect "--lang zh, no display" 1 1 "^orvantis: no display " -- --lang zh
expect "--lang of no language" 2 2 "^orvantis: Unknown language 'xx' for --lang: use zh or en\." \
  -- --lang xx
expect "--lang without a value" 2 2 "^orvantis: Missing value after '--lang'\." -- --lang

# Output that never arrived (a full disk) is no success.
for option in --version --help; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" \
    >/dev/full 2>"$work/err" </dev/null
  got=$?
  if [ "$got" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
    grep -q "^orvantis: cannot write standard output: " "$work/err"; then
    echo "ok   $option into a full disk"
  else
    echo "FAIL $option into a full disk: exit status $got"
    sed 's/^/  err: /' "$work/err"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
