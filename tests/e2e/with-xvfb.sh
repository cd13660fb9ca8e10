#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on an X server of its own: with-xvfb.sh WIDTHxHEIGHT COMMAND [ARGS...]
# Xvfb chooses a free display number itself (-displayfd) and says it once it
# is ready, so that tests started at the same moment never pick the same
# one (xvfb-run -a can). The server ends with the command. It never resets:
# an X server resets whenever its last client leaves, and drops any client
# that is connecting at that moment, so a window manager or the program
# starting while a test's short xprop or xdotool ends would fail to connect.
set -euo pipefail
size=${1:?usage: $0 WIDTHxHEIGHT COMMAND [ARGS...]}
shift
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
until [[ -s "$work/display" ]]; do
    if ! kill -0 "$xvfb" 2> /dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
status=0
"$@" || status=$?
exit $status
