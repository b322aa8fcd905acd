# Sourced by the tests that run Windows programs under Wine: a fresh Wine prefix in a scratch
# folder, zarq-sim devices behind its COM ports, an X server for windows, and everything
# stopped again when the test's shell exits.
#
#   ZARQ_SIM=path/to/zarq-sim          the Linux simulator (from the Linux build)
#   wine_env_init                      scratch folder, WINEPREFIX, `wineboot -i`, cleanup trap
#   wine_env_sim N [zarq-sim args...]  a simulator behind COMN (N of WINE_ENV_COM_PORTS, from
#                                      3), its pid in WINE_ENV_SIM_PID[N],
#                                      its log in $WINE_ENV_DIR/sim-N.log
#   wine_env_sim_stop N                ends that simulator (its COMN is gone with its link)
#   wine_env_display                   Xvfb on a free display number; exports DISPLAY
#   wine_env_cleanup                   ends all of it (the trap calls it)
#
# Wine's own chatter is off (WINEDEBUG=-all), and it offers no Mono or Gecko download.

export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="

# The COM names a test can give a device: COM1-COM29, and COM35 and COM200 as a USB adapter
# is often numbered. Wine's own list of the ports it has started (SERIALCOMM) names the two
# high ones, as Windows names a plugged-in adapter there.
export WINE_ENV_COM_PORTS="$(seq -s ' ' 1 29) 35 200"
WINE_ENV_LISTED_PORTS="35 200"

WINE_ENV_DIR=
WINE_ENV_XVFB_PID=
declare -A WINE_ENV_SIM_PID=()

wine_env_init() {
  WINE_ENV_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orvantis-wine.XXXXXX")
  trap wine_env_cleanup EXIT
  export WINEPREFIX=$WINE_ENV_DIR/prefix
  local start=${EPOCHREALTIME/./}
  wineboot -i >"$WINE_ENV_DIR/wineboot.log" 2>&1
  # COMn is the link a simulator publishes as $WINE_ENV_DIR/ports/COMn, for each of
  # WINE_ENV_COM_PORTS: a COM name without a simulator is a port that is not there. Wine
  # still gives the machine's own serial devices the first names (/dev/ttyS0 as COM1), so the
  # tests' simulators start at COM3. The ports that Wine's HKLM\Software\Wine\Ports names
  # are started by Wine itself when it next starts: in SERIALCOMM, and linked as here.
  mkdir -p "$WINE_ENV_DIR/ports"
  local n
  {
    printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
    for n in $WINE_ENV_LISTED_PORTS; do
      printf '"COM%s"="%s"\n' "$n" "$WINE_ENV_DIR/ports/COM$n"
    done
  } >"$WINE_ENV_DIR/ports.reg"
  wine regedit /S "$WINE_ENV_DIR/ports.reg" >>"$WINE_ENV_DIR/wineboot.log" 2>&1
  wineserver -w
  rm -f "$WINEPREFIX"/dosdevices/com*
  for n in $WINE_ENV_COM_PORTS; do
    ln -s "$WINE_ENV_DIR/ports/COM$n" "$WINEPREFIX/dosdevices/com$n"
  done
  local ms=$(((${EPOCHREALTIME/./} - start) / 1000))
  printf 'wine_env: fresh prefix in %d.%d s\n' $((ms / 1000)) $((ms % 1000 / 100))
}

wine_env_sim() {
  local n=$1
  shift
  local link=$WINE_ENV_DIR/ports/COM$n log=$WINE_ENV_DIR/sim-$n.log
  "${ZARQ_SIM:?ZARQ_SIM names the simulator}" --link "$link" "$@" >"$log" 2>&1 &
  WINE_ENV_SIM_PID[$n]=$!
  local tries=0
  until grep -q '^zarq-sim ready:' "$log" 2>/dev/null; do
    if ! kill -0 "${WINE_ENV_SIM_PID[$n]}" 2>/dev/null || [ $((tries += 1)) -gt 100 ]; then
      echo "wine_env: zarq-sim for COM$n did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.1
  done
}

wine_env_sim_stop() {
  local pid=${WINE_ENV_SIM_PID[$1]:-}
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  unset "WINE_ENV_SIM_PID[$1]"
}

wine_env_display() {
  # Windows programs draw through Wine into this server, on Qt's windows platform.
  unset QT_QPA_PLATFORM
  local fifo=$WINE_ENV_DIR/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$WINE_ENV_DIR/xvfb.log" 2>&1 &
  WINE_ENV_XVFB_PID=$!
  local number
  if ! read -r -t 20 number <"$fifo"; then
    echo "wine_env: Xvfb did not start:" >&2
    cat "$WINE_ENV_DIR/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=:$number
}

wine_env_cleanup() {
  local n
  for n in "${!WINE_ENV_SIM_PID[@]}"; do
    wine_env_sim_stop "$n"
  done
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$WINE_ENV_XVFB_PID" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    WINE_ENV_XVFB_PID=
  fi
  if [ -n "$WINE_ENV_DIR" ]; then
    rm -rf "$WINE_ENV_DIR"
    WINE_ENV_DIR=
  fi
}
