#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs an end-to-end client under Xvfb with a session D-Bus (and with it the
# accessibility bus): run-x-session.sh CLIENT.py PROGRAM [ARGS...]
# The screen is 1280 x 800; the client gets its size after the program.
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
"$here/with-xvfb.sh" 1280x800 \
    dbus-run-session -- "$0" "$client" --inside "$program" 1280 800 "$@"
