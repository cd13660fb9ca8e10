#!/bin/sh
# SPDX-License-Identifier: MIT
# The real program started where no window system can be: no display set,
# displays that do not answer, a platform plugin that does not exist. Each
# time it must end with exit status 1 (not Qt's abort) and exactly one line
# on standard error. Started where it can, it hands on what Qt printed
# while it connected.
# The set-up script's "run" says the same before it builds anything.
#   check-no-display.sh PROGRAM SETUP_SCRIPT
set -u
program=$1
setup_script=$2
work=$(mktemp -d)
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
pid=
failed=0
fail() { echo "FAIL: $*"; failed=1; }
how="Start Calvane in a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)."
mkdir -m 700 "$work/runtime"

# An X display number with no server behind it.
free_display=4711
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
    free_display=$((free_display + 1))
done

# expect NAME LINE ENV...: the program started with ENV says LINE alone.
expect() {
    name=$1 line=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR XDG_CONFIG_HOME="$work/config" "$@" \
        "$program" > "$work/out" 2> "$work/err" < /dev/null
    code=$?
    [ $code -eq 1 ] || fail "$name: exit status $code"
    [ "$(cat "$work/err")" = "$line" ] || fail "$name: standard error says: $(cat "$work/err")"
    [ "$(wc -l < "$work/err")" -eq 1 ] || fail "$name: not one line"
    [ -s "$work/out" ] && fail "$name: standard output says: $(cat "$work/out")"
}

expect "no display" "calvane: cannot open a display: none is set. $how"
expect "an X display without a server" \
    "calvane: cannot open a display (DISPLAY=:$free_display, WAYLAND_DISPLAY unset). $how" \
    DISPLAY=:$free_display XDG_RUNTIME_DIR="$work/runtime"
expect "a Wayland display without a compositor" \
    "calvane: cannot open a display (DISPLAY unset, WAYLAND_DISPLAY=calvane-none). $how" \
    WAYLAND_DISPLAY=calvane-none XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=wayland
expect "Wayland without a runtime folder" \
    "calvane: cannot open a display (DISPLAY unset, WAYLAND_DISPLAY=wayland-0). $how" \
    WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland
expect "a platform that does not exist" \
    "calvane: cannot start: Qt's platform plugin \"no-such-platform\" is not installed." \
    QT_QPA_PLATFORM=no-such-platform

# Should the set-up script go on regardless, it installs and builds nothing:
# what it would run first answers with a failure the test reports.
mkdir "$work/stubs"
for command in apt-get sudo cmake; do
    printf '#!/bin/sh\necho "%s ran" >> "%s/ran"\nexit 1\n' "$command" "$work" > "$work/stubs/$command"
    chmod +x "$work/stubs/$command"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/stubs:$PATH" CALVANE_BUILD_DIR="$work/build" \
    bash "$setup_script" run > "$work/out" 2> "$work/err" < /dev/null
code=$?
[ -e "$work/ran" ] && fail "setup.sh run went on without a display: $(cat "$work/ran")"
[ $code -eq 1 ] || fail "setup.sh run exits $code"
[ "$(cat "$work/err")" = "calvane: cannot open a display: none is set. $how" ] \
    || fail "setup.sh run says: $(cat "$work/err")"
[ -s "$work/out" ] && fail "setup.sh run writes: $(cat "$work/out")"

# Where it starts, Qt's words from the start (here about a style that does
# not exist) still reach standard error, once the window is up.
env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" "$program" -style no-such-style \
    > /dev/null 2> "$work/started" < /dev/null &
pid=$!
said=no
for _ in $(seq 600); do
    grep -q "no-such-style" "$work/started" && { said=yes; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "the program did not keep running offscreen: $(cat "$work/started")"
[ $said = yes ] || fail "Qt's warning from the start was not handed on: $(cat "$work/started")"

[ $failed -eq 0 ] && echo "no display: one line and exit status 1"
exit $failed
