#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs an end-to-end client with a headless Wayland compositor (weston) and
# an X display (Xvfb) side by side, and a session D-Bus:
#   run-wayland-session.sh CLIENT.py PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
client=$1
shift
if [[ "${1:-}" == --inside ]]; then
    shift
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=calvane-test
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 > "$runtime/weston.log" 2>&1 &
    weston=$!
    trap 'kill $weston 2>/dev/null; wait $weston 2>/dev/null; rm -rf "$runtime"' EXIT
    for _ in $(seq 600); do [[ -S "$runtime/$WAYLAND_DISPLAY" ]] && break; sleep 0.1; done
    [[ -S "$runtime/$WAYLAND_DISPLAY" ]] || { echo "FAIL: weston did not start"; cat "$runtime/weston.log"; exit 1; }
    /usr/bin/python3 "$here/$client" "$@"
    exit
fi
program=$1
shift
"$here/with-xvfb.sh" 1280x800 \
    dbus-run-session -- "$0" "$client" --inside "$program" 1280 800 "$@"
