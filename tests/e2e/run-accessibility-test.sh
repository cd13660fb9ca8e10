#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts Calvane under Xvfb with a session D-Bus and the accessibility bus,
# and drives it with accessibility_client.py.
#   run-accessibility-test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ "${1:-}" == --inside ]]; then
    # Runs inside the X server and the D-Bus session.
    program=$2 work=$3
    export XDG_CONFIG_HOME="$work/config" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    "$program" > "$work/program.log" 2>&1 &
    pid=$!
    status=0
    timeout 240 /usr/bin/python3 "$here/accessibility_client.py" "$work/config/Software/Brantwick.ini" || status=$?
    # Exit ends the program; a sanitizer build's leak check at exit can take
    # a while on a loaded machine.
    for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program did not end after Exit"
        kill "$pid"
        status=1
    fi
    [[ $status -eq 0 ]] || cat "$work/program.log"
    exit $status
fi

program=${1:?usage: $0 PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/with-xvfb.sh" 1280x800 \
    dbus-run-session -- "$here/run-accessibility-test.sh" --inside "$program" "$work"
echo "accessibility test passed"
