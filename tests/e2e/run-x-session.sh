#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs an end-to-end client under Xvfb with a session D-Bus (and with it the
# accessibility bus): run-x-session.sh CLIENT.py PROGRAM [ARGS...]
# The screen is 1280 x 800, or CALVANE_E2E_SCREEN (WIDTHxHEIGHT); the client
# gets its size after the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
client=$1
shift
if [[ "${1:-}" == --inside ]]; then
    shift
    exec /usr/bin/python3 "$here/$client" "$@"
fi
program=$1
shift
screen=${CALVANE_E2E_SCREEN:-1280x800}
"$here/with-xvfb.sh" "$screen" \
    dbus-run-session -- "$0" "$client" --inside "$program" "${screen%x*}" "${screen#*x}" "$@"
