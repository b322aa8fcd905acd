#!/usr/bin/env bash
# reproducible_test.sh BUILD_DIR
# The same build gives the same bytes, whenever and wherever it is packed: the two programs
# linked again now, and the program folder installed afresh (new file times) and packed into
# a folder of another name, are byte for byte the zip, the installer and every file that
# scripts/windows made.
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=orvantis-$version-win64
SOURCE_DATE_EPOCH=$(cat "$build/source-date-epoch")
export SOURCE_DATE_EPOCH
triplet=x86_64-w64-mingw32

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The programs, linked again from the same objects.
for program in app/orvantis cli/zarqctl; do
  dir=$build/$(dirname "$program")
  exe=$(basename "$program").exe
  link=$(grep -- ' -o ' "$dir/CMakeFiles/$(basename "$program").dir/link.txt" |
    sed -E "s# -o [^ ]+# -o $scratch/$exe#; s#--out-implib,[^ ]+#--out-implib,$scratch/implib.a#")
  (cd "$dir" && eval "$link")
  "$triplet-strip" --strip-unneeded "$scratch/$exe"
  cmp "$scratch/$exe" "$build/$name/$exe" || fail "$exe linked again differs"
  echo "ok: $exe linked again is the same"
done

# The folder installed afresh and packed elsewhere.
mkdir "$scratch/elsewhere"
cmake --install "$build" --prefix "$scratch/elsewhere/$name" >/dev/null
"$top/packaging/windows/package.sh" "$scratch/elsewhere/$name" "$scratch/elsewhere" "$build"
count=0
while IFS= read -r file; do
  cmp "$scratch/elsewhere/$name/$file" "$build/$name/$file" || fail "$file differs"
  count=$((count + 1))
done < <(cd "$build/$name" && find . -type f | sed 's|^\./||')
[ "$(cd "$scratch/elsewhere/$name" && find . -type f | wc -l)" -eq "$count" ] \
  || fail "the folders hold different files"
for file in "$name.zip" "$name-setup.exe"; do
  cmp "$scratch/elsewhere/$file" "$build/$file" || fail "$file differs"
done
echo "ok: the $count files, the zip and the installer packed again are the same"
