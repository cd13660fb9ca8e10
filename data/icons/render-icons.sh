#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders calvane.svg into the PNG sizes of the hicolor icon theme, next to
# this script as <size>x<size>/calvane.png. The PNGs are kept in the tree so
# that building and installing need no SVG renderer; run this again after
# changing the SVG. Needs rsvg-convert (Debian package librsvg2-bin).
set -eu

cd "$(dirname "$0")"

if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "render-icons.sh: rsvg-convert not found (install librsvg2-bin)" >&2
    exit 1
fi

for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert --width="$size" --height="$size" --format=png \
        --output="${size}x${size}/calvane.png" calvane.svg
done
