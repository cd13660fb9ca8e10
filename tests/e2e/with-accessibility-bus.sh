#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with a session D-Bus and the accessibility bus up, so that
# Qt sends accessibility events: with-accessibility-bus.sh COMMAND [ARGS...]
# (inside an X server, for example under with-xvfb.sh).
set -euo pipefail
if [[ "${1:-}" == --inside ]]; then
    shift
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap 'kill "$launcher" 2> /dev/null; wait "$launcher" 2> /dev/null' EXIT
    status=0
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" || status=$?
    exit $status
fi
exec dbus-run-session -- "$0" --inside "$@"
