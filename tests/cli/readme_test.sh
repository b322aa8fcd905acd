#!/usr/bin/env bash
# The README's zarqctl section works as written while scripts/demo runs: its commands, run
# from the top of a tree whose build/cli holds zarqctl, against zarq-sim published as COM1 in
# the folder that scripts/demo uses (a private one here), and its per-channel example file.
#   readme_test.sh SOURCE_DIR ZARQCTL ZARQ_SIM
set -uo pipefail
source_dir=$1
zarqctl=$(realpath "$2")
zarq_sim=$3

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "readme_test: $*" >&2; exit 1; }

# The first block of the given kind after the heading.
block() {
  awk -v heading="$1" -v fence="\`\`\`$2" '
    $0 == heading { inside = 1; next }
    inside && !open && $0 == fence { open = 1; next }
    open && $0 == "```" { exit }
    open { print }' "$source_dir/README.md"
}

commands=$(block "## zarqctl: the device from the command line" sh)
[ -n "$commands" ] || fail "no sh block in the README's zarqctl section"
setup=$(head -n 1 <<<"$commands")
port_dir=$(sed -n 's/^export ORVANTIS_PORT_DIR=\([^ ]*\) PATH="\$PWD\/build\/cli:\$PATH"$/\1/p' <<<"$setup")
[ -n "$port_dir" ] || fail "the block does not begin with the demo's setup: $setup"
grep -qF "port_dir=\${ORVANTIS_PORT_DIR:-$port_dir}" "$source_dir/scripts/demo" ||
  fail "scripts/demo does not publish its unit in $port_dir"
grep -qE -- '--target .*zarqctl' "$source_dir/scripts/demo" || fail "scripts/demo does not build zarqctl"

mkdir -p "$work/top/build/cli" "$work/ports"
ln -s "$zarqctl" "$work/top/build/cli/zarqctl"
mkfifo "$work/sim.log"
"$zarq_sim" --link "$work/ports/COM1" >"$work/sim.log" &
sim_pid=$!
exec 3<"$work/sim.log"
ready=
while IFS= read -r -t 10 line <&3; do
  [[ $line == "zarq-sim ready:"* ]] && { ready=1; break; }
done
[ -n "$ready" ] || fail "zarq-sim did not start"
cat <&3 >/dev/null &
exec 3<&-

# As written, but with the private folder for the demo's.
script="set -e
${commands//ORVANTIS_PORT_DIR=$port_dir/ORVANTIS_PORT_DIR=$work/ports}"
(cd "$work/top" && env -u ORVANTIS_PORT_DIR bash -c "$script") >"$work/out" 2>"$work/err" </dev/null ||
  fail "the commands failed: $(cat "$work/err")"
[ -s "$work/err" ] && fail "the commands wrote errors: $(cat "$work/err")"
for expected in "COM1   $work/ports/COM1 -> /dev/pts/" "COM1 9600" "TX F0 01 07 04 03 05 04" \
  '"request": "01 06 00 09 00 00 59 C8"' "COM1: configuration written and read back equal"; do
  grep -qF -- "$expected" "$work/out" || fail "no '$expected' in: $(cat "$work/out")"
done
grep -qF '"form": "unified"' "$work/top/site.json" || fail "site.json: $(cat "$work/top/site.json")"

# The per-channel example is a file config write takes, and reads back as it was written.
block "## zarqctl: the device from the command line" json >"$work/channels.json"
[ -s "$work/channels.json" ] || fail "no json block in the README's zarqctl section"
export ORVANTIS_PORT_DIR=$work/ports
"$zarqctl" --port COM1 config write "$work/channels.json" >"$work/out" 2>"$work/err" ||
  fail "the per-channel example was refused: $(cat "$work/err")"
"$zarqctl" --port COM1 config read >"$work/read.json" 2>"$work/err" || fail "$(cat "$work/err")"
[ "$(jq -S . "$work/channels.json")" = "$(jq -S 'del(.block)' "$work/read.json")" ] ||
  fail "read back otherwise: $(cat "$work/read.json")"
echo "readme_test: the README's zarqctl commands and per-channel example work"
