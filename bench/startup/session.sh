# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by run.sh and idle.sh: a private Xvfb, a private session bus and
# private settings folders.
#
# start_session WORK: starts Xvfb on a free display number, sets xvfb_pid,
# exports DISPLAY, and points XDG_CONFIG_HOME and XDG_RUNTIME_DIR into WORK
# so that the real settings are never touched. It also starts a private
# D-Bus session bus, as a desktop has one: without any bus, every Qt
# program's start would also run dbus-launch to look for one, which is no
# part of a start on a desktop and slows both compared programs alike.
# stop_session: stops that bus and that Xvfb again.

start_session() {
    local work=$1 _
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; return 1; }
    # A display number from a high range, so as not to meet another user's
    # usual :0 or :99; Xvfb writes it to fd 3 once it is ready for clients.
    local number=$((150 + RANDOM % 700))
    xvfb_pid=
    for _ in $(seq 20); do
        if [[ ! -e /tmp/.X$number-lock && ! -e /tmp/.X11-unix/X$number ]]; then
            : >"$work/display"
            Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
                3>"$work/display" >"$work/xvfb.log" 2>&1 &
            xvfb_pid=$!
            for _ in $(seq 100); do
                [[ -s $work/display ]] && break
                kill -0 "$xvfb_pid" 2>/dev/null || break
                sleep 0.1
            done
            [[ -s $work/display ]] && break
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
            xvfb_pid=
        fi
        number=$((number + 1))
    done
    if [[ -z $xvfb_pid ]]; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2 2>/dev/null
        return 1
    fi
    DISPLAY=":$(tr -dc 0-9 <"$work/display")"
    mkdir -m 700 "$work/config" "$work/runtime"
    export DISPLAY XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb

    if command -v dbus-daemon >/dev/null; then
        dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
        bus_pid=$!
        for _ in $(seq 100); do
            [[ -s $work/bus ]] && break
            kill -0 "$bus_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [[ ! -s $work/bus ]]; then
            echo "dbus-daemon did not start:" >&2
            cat "$work/bus.log" >&2
            return 1
        fi
        DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
        export DBUS_SESSION_BUS_ADDRESS
    else
        echo "note: dbus-daemon is missing (apt-get install dbus-daemon): no session bus" >&2
    fi
}

stop_session() {
    if [[ -n ${bus_pid:-} ]]; then
        kill "$bus_pid" 2>/dev/null || true
        wait "$bus_pid" 2>/dev/null || true
        bus_pid=
    fi
    if [[ -n ${xvfb_pid:-} ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
    return 0
}
