#!/usr/bin/env bash
# The English translation is complete and current: lupdate over the GUI's sources finds no
# text that translations/orvantis_en.ts lacks or keeps in vain, and every text in it has its
# English. A text added to the code without its translation would show in Chinese.
#   translations_test.sh LUPDATE TS_FILE SOURCE_LIST LUPDATE_OPTION...
set -uo pipefail
lupdate=$1 ts=$2 list=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cp "$ts" "$work/current.ts"
if ! "$lupdate" "$@" "@$list" -ts "$work/current.ts" >"$work/lupdate.log" 2>&1; then
  cat "$work/lupdate.log"
  exit 1
fi
if diff -u "$ts" "$work/current.ts"; then
  echo "ok   the texts of the sources and of $(basename "$ts") agree"
else
  echo "FAIL the sources' texts differ from $(basename "$ts"):" \
    "cmake --build build --target update_translations, then translate"
  failures=$((failures + 1))
fi
if grep -n -B2 -E 'type="(unfinished|vanished|obsolete)"' "$ts"; then
  echo "FAIL texts without an English translation (above)"
  failures=$((failures + 1))
else
  echo "ok   every text has its translation"
fi

[ "$failures" -eq 0 ] || exit 1
