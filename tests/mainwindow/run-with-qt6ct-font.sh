#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test program under the qt6ct theme plugin with a system font of
# SIZE points, from a configuration folder of its own.
# usage: run-with-qt6ct-font.sh SIZE PROGRAM [ARGUMENTS...]
set -eu
size=$1
shift
if ! ls /usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so >/dev/null 2>&1; then
    echo "qt6ct's theme plugin is not installed (package qt6ct): scripts/setup.sh test installs it" >&2
    exit 1
fi
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir "$config/qt6ct"
cat >"$config/qt6ct/qt6ct.conf" <<END
[Appearance]
custom_palette=false
standard_dialogs=default

[Fonts]
general="DejaVu Sans,$size,-1,5,50,0,0,0,0,0"
fixed="DejaVu Sans Mono,$size,-1,5,50,0,0,0,0,0"
END
export XDG_CONFIG_HOME="$config" QT_QPA_PLATFORMTHEME=qt6ct CALVANE_TEST_THEME_FONT_PT="$size"
"$@"
