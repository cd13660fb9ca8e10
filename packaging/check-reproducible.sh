#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the Debian package builds reproducibly: builds it once more
# from a copy of the source tree in another folder, at another depth and
# under another umask, and compares the packages (the program's and its
# debug symbols') with the ones in BUILD_DIR, byte for byte. A difference
# fails, shown by diffoscope (Debian package diffoscope-minimal).
#
#   check-reproducible.sh BUILD_DIR [CMAKE_OPTION...]
#
# Both builds need the same SOURCE_DATE_EPOCH (the last commit's time).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
first=$(cd "${1:?usage: $0 BUILD_DIR [CMAKE_OPTION...]}" && pwd)
shift
: "${SOURCE_DATE_EPOCH:?set SOURCE_DATE_EPOCH to the time of the last commit, for both builds}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/another/deeper/calvane-copy
mkdir -p "$copy"
# The source tree as it is now: its files, new ones and changes included,
# without what git ignores (build folders).
(cd "$repo" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    [[ -e "$file" ]] && cp --parents -p -- "$file" "$copy"
done)

(
    umask 077
    cmake -S "$copy" --preset package -B "$copy/build" "$@" > "$work/configure.log"
    cmake --build "$copy/build" -j"$(nproc)" > "$work/build.log"
    cd "$copy/build" && cpack -G DEB > "$work/cpack.log"
)

status=0
compared=0
for package in "$first"/calvane*_*.deb; do
    name=$(basename "$package")
    compared=$((compared + 1))
    if cmp -s "$package" "$copy/build/$name"; then
        echo "same to the byte: $name"
        continue
    fi
    echo "FAIL: $name differs between the two builds" >&2
    if command -v diffoscope > /dev/null; then
        diffoscope --text - "$package" "$copy/build/$name" | head -n 300 >&2 || true
    fi
    status=1
done
if ((compared < 2)); then
    echo "FAIL: $first holds no package and debug package to compare" >&2
    status=1
fi
exit $status
