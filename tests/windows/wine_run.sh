#!/usr/bin/env bash
# Runs a command in a fresh Wine prefix (wine_env.sh), removed again when it ends; the exit
# status is the command's.
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"
wine_env_init
# One Wine server for the whole run; its reports (a pseudo-terminal that hung up) go to a file.
wineserver -p 2>"$WINE_ENV_DIR/wineserver.log"
# The first program starts Wine's own services, which would keep that program's output
# pipes open for as long as they run.
wine cmd /c exit </dev/null >/dev/null 2>&1
# Wine gives the machine's own serial devices (/dev/ttyS0 ...) the first COM names, also
# where a COM name's link leads nowhere. A link to a socket is a COM name with no device
# (a socket cannot be opened), so the tests decide which ports exist.
export WINE_NO_PORT=$WINE_ENV_DIR/no-port
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$WINE_NO_PORT"
for n in $WINE_ENV_COM_PORTS; do
  ln -sfn "$WINE_NO_PORT" "$WINEPREFIX/dosdevices/com$n"
done
"$@"
