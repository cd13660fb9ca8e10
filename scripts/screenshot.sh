#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's screenshot of the main window: starts the built program
# under Xvfb with settings of its own, types a number, picks a conversion and
# captures the window. Needs xvfb, xdotool and imagemagick (Debian packages).
#   scripts/screenshot.sh [PROGRAM] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/src/app/calvane}
output=${2:-docs/screenshot.png}
for tool in xvfb-run xdotool import; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done

if [[ "${3:-}" == --inside ]]; then
    config=$(mktemp -d)
    trap 'rm -rf "$config"' EXIT
    XDG_CONFIG_HOME=$config "$program" > /dev/null 2>&1 &
    pid=$!
    window=$(xdotool search --sync --name '^Calvane v4\.3$' | head -n 1)
    xdotool type --delay 50 "12"
    sleep 0.5
    import -window "$window" "$output"
    kill "$pid"
    exit 0
fi

xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program" "$output" --inside
echo "wrote $output"
