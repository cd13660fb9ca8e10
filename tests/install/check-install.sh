#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and checks that the program, the
# desktop entry, the metainfo and every icon land where desktops look for
# them, that they name each other rightly, and that no other program is
# installed.
#
#   check-install.sh CMAKE BUILD_DIR BINDIR DATADIR APP_ID MODULE
#
# MODULE is where the program looks for its update module, from BINDIR.
set -eu

cmake=$1 build=$2 bindir=$3 datadir=$4 app_id=$5 module=$6

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

[ -x "$prefix/$bindir/calvane" ] || fail "$bindir/calvane missing or not executable"
programs=$(ls -A "$prefix/$bindir")
[ "$programs" = calvane ] || fail "$bindir holds more than calvane: $(echo "$programs" | tr '\n' ' ')"

# The update check's module, where the installed program looks for it.
[ -f "$prefix/$bindir/$module" ] || fail "the update module is not at $bindir/$module"

desktop=$prefix/$datadir/applications/$app_id.desktop
metainfo=$prefix/$datadir/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "$datadir/applications/$app_id.desktop missing"
[ -f "$metainfo" ] || fail "$datadir/metainfo/$app_id.metainfo.xml missing"

# The launcher starts the installed program and the software centre finds
# the launcher.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" 2>/dev/null || true)
[ "$exec_name" = calvane ] || fail "desktop entry runs '$exec_name', not calvane"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" 2>/dev/null \
    || fail "metainfo does not launch $app_id.desktop"

icon=$(sed -n 's/^Icon=//p' "$desktop" 2>/dev/null || true)
[ -n "$icon" ] || { fail "desktop entry names no icon"; icon=calvane; }
icons=$prefix/$datadir/icons/hicolor
grep -q '<svg' "$icons/scalable/apps/$icon.svg" 2>/dev/null || fail "scalable/apps/$icon.svg missing or not SVG"

# Each PNG must be a PNG of its folder's size: width and height are the
# big-endian numbers at bytes 16-23.
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then
        fail "${size}x${size}/apps/$icon.png missing"
        continue
    fi
    signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || { fail "$png is not a PNG"; continue; }
    # shellcheck disable=SC2046 # the eight byte values become $1..$8
    set -- $(od -An -tu1 -j16 -N8 "$png")
    width=$(( ($1 << 24) + ($2 << 16) + ($3 << 8) + $4 ))
    height=$(( ($5 << 24) + ($6 << 16) + ($7 << 8) + $8 ))
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "${size}x${size}/apps/$icon.png is ${width}x${height}"
    fi
done

# The documents a Debian package carries: copyright, changelog and the
# manual page, the last two compressed.
doc=$prefix/$datadir/doc/calvane
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" 2>/dev/null \
    || fail "doc/calvane/copyright missing or not machine-readable"
grep -q '^License: MIT' "$doc/copyright" 2>/dev/null || fail "doc/calvane/copyright names no MIT licence"
gzip -t "$doc/changelog.gz" 2>/dev/null || fail "doc/calvane/changelog.gz missing or not gzip"
gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n 1 | grep -q '^calvane (4\.3' || fail "changelog has no 4.3 entry"
gzip -dc "$prefix/$datadir/man/man1/calvane.1.gz" 2>/dev/null | grep -q '^\.TH CALVANE 1' \
    || fail "man/man1/calvane.1.gz missing"

[ "$failures" = 0 ] || exit 1
echo "installed layout is complete"
