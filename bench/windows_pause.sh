#!/usr/bin/env bash
# "暂停" through the Linux link and through the Win32 link under Wine, against the same
# zarq-sim (replies delayed by their line time), alternating in one run.
#
#   bench/windows_pause.sh BUILD [ROUNDS [EXCHANGES]]
# BUILD is the Linux build folder with its windows-core/ (the Windows programs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: windows_pause.sh BUILD [ROUNDS [EXCHANGES]]}" && pwd)
rounds=${2:-5}
exchanges=${3:-200}
# In a fresh Wine prefix of its own.
[ -n "${WINE_NO_PORT:-}" ] || exec "$top/tests/windows/wine_run.sh" "$0" "$build" "$rounds" "$exchanges"

linux=$build/bench/bench_pause_exchange
windows=$build/windows-core/tests/windows/bench_pause_exchange.exe
export ORVANTIS_PORT_DIR=$WINEPREFIX/../bench-ports
mkdir -p "$ORVANTIS_PORT_DIR"
# COM3, as the tests use: Wine gives the machine's own serial devices the first names and
# re-points COM1 at /dev/ttyS0 when its services start, in the middle of a run.
port=COM3
sim=
stop_sim() {
  [ -z "$sim" ] || { kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; }
  sim=
}
# The simulator goes with the script, however it ends.
trap stop_sim EXIT
trap 'exit 130' INT TERM
for rate in 9600 115200; do
  "$build/sim/zarq-sim" --link "$ORVANTIS_PORT_DIR/$port" --rate "$rate" \
    >"$ORVANTIS_PORT_DIR/sim.log" 2>&1 &
  sim=$!
  until grep -q '^zarq-sim ready:' "$ORVANTIS_PORT_DIR/sim.log"; do
    kill -0 "$sim" 2>/dev/null || { cat "$ORVANTIS_PORT_DIR/sim.log" >&2; exit 1; }
    sleep 0.1
  done
  ln -sfn "$ORVANTIS_PORT_DIR/$port" "$WINEPREFIX/dosdevices/${port,,}"
  for round in $(seq 1 "$rounds"); do
    "$linux" "\\\\.\\$port" "$rate" "$exchanges" | sed 's/^/linux /'
    wine "$windows" "\\\\.\\$port" "$rate" "$exchanges" | sed 's/^/win32 /'
  done >"$ORVANTIS_PORT_DIR/rounds.txt"
  stop_sim
  cat "$ORVANTIS_PORT_DIR/rounds.txt"
  # Per protocol: the median of the rounds' medians for each link, and their ratio.
  for protocol in plain modbus; do
    median() {
      awk -v link="$1" -v protocol="$protocol" '$1 == link && $2 == protocol { print $4 }' \
        "$ORVANTIS_PORT_DIR/rounds.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
    }
    awk -v p="$protocol" -v rate="$rate" -v l="$(median linux)" -v w="$(median win32)" 'BEGIN {
      printf "%s at %d bit/s: Linux %.2f ms, Win32 under Wine %.2f ms, ratio %.3f\n", p, rate, l, w, w / l
    }'
  done
done
