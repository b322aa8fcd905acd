#!/usr/bin/env bash
# Builds the Debian package as scripts/package does and checks it as a packager and apt
# would: lintian --pedantic finds nothing that debian/ does not override with its reason;
# the package holds every program (hardened, stripped, with its debug symbols in
# orvantis-dbgsym), its man page, the desktop entry, the icons, the AppStream data, the
# copyright and changelog; the control fields; the man pages as man shows them; and that
# the packaged orvantis runs its command line.
#   package_test.sh SOURCE_DIR VERSION APP_ID PROGRAM...
set -euo pipefail
source=$1 version=$2 id=$3
shift 3
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$source/scripts/package" "$work" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; exit 1; }
deb=$(tail -n 1 "$work/package.log")
arch=$(dpkg --print-architecture)
[ "$deb" = "$work/orvantis_${version}_$arch.deb" ] ||
  { cat "$work/package.log"; echo "FAIL the last line is not orvantis_${version}_$arch.deb"; exit 1; }
dbgsym=$work/orvantis-dbgsym_${version}_$arch.deb

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Every hint, of any severity, fails unless an override in debian/ gives its reason. Its
# temporary files in here: lintian leaves some behind.
if TMPDIR=$work lintian --pedantic --info --fail-on error,warning,info,pedantic \
  "$work/orvantis_${version}_$arch.changes" >"$work/lintian" 2>&1; then
  echo "ok   lintian --pedantic"
else
  fail "lintian --pedantic:"
  grep -v '^running with root privileges' "$work/lintian" || true
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
wanted=(
  "/usr/share/applications/$id.desktop"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  "/usr/share/icons/hicolor/48x48/apps/$id.png"
  "/usr/share/icons/hicolor/256x256/apps/$id.png"
  "/usr/share/metainfo/$id.metainfo.xml"
  /usr/share/doc/orvantis/copyright
  /usr/share/doc/orvantis/changelog.gz
)
for program in "${programs[@]}"; do
  wanted+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz")
done
for path in "${wanted[@]}"; do
  if grep -qxF "$path" "$work/files"; then echo "ok   $path"; else fail "missing $path"; fi
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvantis ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
# From dh_shlibdeps: the Qt libraries the programs are linked with; the font by name.
for library in libqt6widgets6 libstdc++6 fonts-arphic-uming fonts-dejavu-core; do
  [[ "$(field Depends)" == *"$library"* ]] || fail "Depends lacks $library: $(field Depends)"
done
# The icons are PNGs rendered at build time: no SVG library at run time.
[[ "$(field Depends)" != *libqt6svg6* ]] || fail "Depends has libqt6svg6: $(field Depends)"
[[ "$(field Recommends)" == *qt6-translations-l10n* ]] ||
  fail "Recommends lacks qt6-translations-l10n: $(field Recommends)"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
dpkg-deb -x "$dbgsym" "$work/dbgsym"
grep -qx 'License: GPL-3+' "$root/usr/share/doc/orvantis/copyright" ||
  fail "the copyright file names no GPL-3+"

# Each program hardened by the flags of dpkg-buildflags, stripped, and its debug symbols
# in orvantis-dbgsym under its build ID.
for program in "${programs[@]}"; do
  binary=$root/usr/bin/$program
  elf=$(readelf -hldSnW --dyn-syms "$binary")
  problems=()
  grep -q 'Type: *DYN' <<<"$elf" || problems+=("not PIE")
  grep -q GNU_RELRO <<<"$elf" || problems+=("no RELRO")
  grep -q 'FLAGS.*BIND_NOW' <<<"$elf" || problems+=("no BIND_NOW")
  grep -q ' __stack_chk_fail@' <<<"$elf" || problems+=("no stack protector")
  grep -Eq ' __[a-z]+_chk@' <<<"$elf" || problems+=("no fortified calls")
  grep -Eq ' \.(debug_info|symtab) ' <<<"$elf" && problems+=("not stripped")
  build_id=$(sed -n 's/.*Build ID: *//p' <<<"$elf")
  [ -f "$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ] ||
    problems+=("no debug symbols for build ID '$build_id'")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $program hardened, stripped, debug symbols split off"
  else
    fail "$program: ${problems[*]}"
  fi
done

# The icons are PNG images of their sizes (width and height at bytes 16-23).
for size in 48 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  expected=$(printf '89504e470d0a1a0a%s%08x%08x' "0000000d49484452" "$size" "$size")
  if [ "$header" = "$expected" ]; then
    echo "ok   $size px icon"
  else
    fail "$size px icon is not a ${size}x$size PNG"
  fi
done

# Every man page has these sections in this order, and names --help; man in a UTF-8 locale
# shows it without a warning.
sections="NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|ENVIRONMENT|FILES|EXAMPLES|SEE ALSO"
man_of() {
  LANG=C.UTF-8 LC_ALL= MANPAGER=cat MANWIDTH=100 man --warnings -M "$root/usr/share/man" "$1"
}
for program in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || continue
  text=$(gzip -dc "$page")
  found=$(sed -n 's/^\.SH  *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' <<<"$text" |
    { grep -xE "$sections" || true; } | paste -sd '|')
  if [ "$found" != "$sections" ]; then
    fail "man page of $program: sections $found"
  elif ! grep -qF -- '\-\-help' <<<"$text"; then
    fail "man page of $program does not name --help"
  elif ! man_of "$program" >"$work/man.out" 2>"$work/man.err" || [ -s "$work/man.err" ]; then
    fail "man $program:"
    cat "$work/man.err"
  else
    echo "ok   man page of $program"
  fi
done
# Chinese texts stay Chinese.
man_of orvantis >"$work/man.out" 2>&1 || true
if grep -qF '“打开串口”' "$work/man.out"; then
  echo "ok   man orvantis shows 打开串口"
else
  fail "man orvantis in C.UTF-8 lacks 打开串口"
fi

# The installed entry points at the installed program and icon.
grep -qx "Exec=orvantis" "$root/usr/share/applications/$id.desktop" || fail "Exec of the entry"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "Icon of the entry"

"$source/tests/app/command_line_test.sh" "$root/usr/bin/orvantis" "$version" || fail "command line"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
