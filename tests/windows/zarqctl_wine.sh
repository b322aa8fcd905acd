#!/usr/bin/env bash
# zarqctl.exe under Wine, started as the zarqctl tests start zarqctl: the COM names of their
# ORVANTIS_PORT_DIR become the Wine prefix's COM ports, and no other port exists (wine_run.sh).
for n in $WINE_ENV_COM_PORTS; do
  entry=$ORVANTIS_PORT_DIR/COM$n
  if [ -e "$entry" ] || [ -L "$entry" ]; then
    ln -sfn "$entry" "$WINEPREFIX/dosdevices/com$n"
  else
    ln -sfn "$WINE_NO_PORT" "$WINEPREFIX/dosdevices/com$n"
  fi
done
exec wine "$ZARQCTL_EXE" "$@"
