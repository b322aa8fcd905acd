#!/usr/bin/env bash
# scripts/demo publishes its unit only in a folder that no one but the user may write into:
# anyone who could would put another device behind COM1. Each refused folder ends the demo
# at once with one line, before anything is built or started.
#   demo_folder_test.sh SOURCE_DIR
set -uo pipefail
demo=$1/scripts/demo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "demo_folder_test: $*" >&2; exit 1; }

mkdir -m 777 "$work/open"
mkdir -m 770 "$work/group"
folders="open group link file"
# Another user's folder can be made only as root.
if [ "$(id -u)" -eq 0 ]; then
  mkdir -m 700 "$work/other" && chown nobody "$work/other"
  folders+=" other"
fi
mkdir -m 700 "$work/real" && ln -s "$work/real" "$work/link"
touch "$work/file"

for folder in $folders; do
  out=$(ORVANTIS_PORT_DIR=$work/$folder timeout 20 bash "$demo" 2>&1 </dev/null)
  status=$?
  [ $status -eq 1 ] || fail "$folder: status $status, not 1: $out"
  [ "$(wc -l <<<"$out")" -eq 1 ] || fail "$folder: more than one line: $out"
  [[ $out == "demo: $work/$folder must be a folder of this user's"* ]] || fail "$folder: $out"
done
[ -z "$(ls "$work/real")" ] || fail "the link's target got entries"
echo "refused: $folders"
