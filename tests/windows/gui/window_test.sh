#!/usr/bin/env bash
# window_test.sh WINE_ENV ZARQ_SIM PROGRAM_FOLDER TEST_EXE QT_TEST_DLL
# The window test (window_test.cpp) under Wine and Xvfb, zarq-sim at 19200 bit/s behind COM3
# and at 9600 bit/s behind COM35 and COM200.
set -euo pipefail
. "$1"
export ZARQ_SIM=$2
folder=$3 test_exe=$4 qt_test=$5

wine_env_init
wine_env_sim 3 --rate 19200
wine_env_sim 35
wine_env_sim 200
wine_env_display
run=$WINEPREFIX/drive_c/run
cp -r "$folder" "$run"
cp "$test_exe" "$qt_test" "$run/"
cd "$run"
# Qt Test's report through a file: Wine does not pass on this console's output here.
status=0
timeout 120 wine "./$(basename "$test_exe")" -o result.txt,txt || status=$?
cat result.txt
exit "$status"
