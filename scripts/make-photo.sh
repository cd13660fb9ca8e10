#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the photo window's picture (a river bank on a summer day with the
# author in it) and writes it as a baseline JFIF JPEG, 320 x 288, three
# colour components. The result is committed; run this only to redraw it.
# Needs ImageMagick.
set -euo pipefail
out=${1:-"$(dirname "$0")/../src/windows/resources/photo.jpg"}
convert -size 320x288 gradient:'#5b9bd5-#dcebf7' \
    -fill '#ffe27a' -draw 'circle 262,52 262,78' \
    -fill '#ffffff' -draw 'ellipse 90,60 38,12 0,360' -draw 'ellipse 120,52 30,10 0,360' \
    -fill '#2f6e2c' -draw 'ellipse 70,250 190,80 180,360' \
    -fill '#4f9a47' -draw 'ellipse 270,262 170,70 180,360' \
    -fill '#3f7fbf' -draw 'polygon 0,250 320,225 320,288 0,288' \
    -fill '#7fb3e0' -draw 'line 20,262 120,256' -draw 'line 180,250 300,242' \
    -fill '#5a3d2b' -draw 'rectangle 196,150 206,215' \
    -fill '#2e7d32' -draw 'circle 201,135 201,105' \
    -fill '#f1c9a5' -draw 'circle 120,128 120,146' \
    -fill '#6b4226' -draw 'ellipse 120,116 19,9 180,360' \
    -fill '#c0392b' -draw 'roundrectangle 100,148 140,205 6,6' \
    -fill '#34495e' -draw 'rectangle 104,205 118,240' -draw 'rectangle 122,205 136,240' \
    -fill '#f1c9a5' -draw 'line 100,155 86,185' -draw 'line 140,155 154,128' \
    -fill '#222222' -draw 'circle 114,128 114,130' -draw 'circle 126,128 126,130' \
    -colorspace sRGB -type TrueColor -interlace none -sampling-factor 2x2 -quality 88 -strip \
    "jpeg:$out"
echo "wrote $out"
