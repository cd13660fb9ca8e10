#!/bin/bash
# SPDX-License-Identifier: MIT
# Wake-ups of Calvane while it sits idle with its window shown, beside the
# floor program (an empty Qt main window with one line edit) for reference.
# Each is started under a private Xvfb by startup_mapwait, which waits until
# its window is mapped and keeps it running; after a settle of IDLE_SETTLE seconds (6 by default, past the cursor's blinking):
#  1. for SECONDS, untraced: the kernel's voluntary context switches summed
#     over all its threads (each one is a thread going to sleep and waking up
#     again later), plus perf stat's CPU time when perf works here;
#  2. for another SECONDS under strace -c -f: the calls of the waiting
#     syscalls (poll, ppoll, epoll_wait, select, nanosleep, futex, ...), an
#     upper bound, as it includes calls that return without waiting (a poll
#     with timeout 0, FUTEX_WAKE).
# Under Xvfb there is no window manager to focus a new window, so the floor
# is also measured once more with its window focused by xdotool (if there):
# a focused line edit's blinking cursor wakes a program up on its own.
#
#   idle.sh [SECONDS] [CALVANE] [FLOOR] [MAPWAIT]
#
# SECONDS defaults to 10; the programs default to the build folder beside
# this source tree (or $CALVANE_BUILD_DIR). Needs strace; builds nothing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${CALVANE_BUILD_DIR:-$(cd "$here/../.." && pwd)/build}
seconds=${1:-10}
calvane=${2:-$build/src/app/calvane}
floor=${3:-$build/bench/startup/startup_floor}
mapwait=${4:-$build/bench/startup/startup_mapwait}

if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: idle.sh [SECONDS] [CALVANE] [FLOOR] [MAPWAIT]" >&2
    exit 2
fi
for program in "$calvane" "$floor" "$mapwait"; do
    if [[ ! -x $program ]]; then
        echo "idle.sh: $program is missing; build first: cmake --build $build -j2" >&2
        exit 1
    fi
done
command -v strace >/dev/null || { echo "idle.sh: strace is missing (apt-get install strace)" >&2; exit 1; }
use_perf=no
if command -v perf >/dev/null && perf stat -e task-clock true >/dev/null 2>&1; then
    use_perf=yes
fi

# shellcheck source=session.sh
source "$here/session.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/calvane-idle.XXXXXX")
mapwait_pid=
cleanup() {
    if [[ -n $mapwait_pid ]]; then
        kill "$mapwait_pid" 2>/dev/null || true
        wait "$mapwait_pid" 2>/dev/null || true
    fi
    stop_session
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_session "$work"

# Sum of voluntary context switches over the threads of process $1.
voluntary_switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

# Measures the program "$3..." and prints its figures under the title $1;
# with $2 = focus, its window is given the X input focus first, as a window
# manager would (Calvane takes the focus itself, the floor does not).
idle() {
    local title=$1 focus=$2
    shift 2
    : >"$work/line"
    "$mapwait" -H -- "$@" >"$work/line" 2>>"$work/programs.log" &
    mapwait_pid=$!
    local _
    for _ in $(seq 300); do
        [[ -s $work/line ]] && break
        kill -0 "$mapwait_pid" 2>/dev/null || break
        sleep 0.1
    done
    local line pid
    line=$(<"$work/line")
    if ! [[ $line =~ pid=([0-9]+) ]]; then
        echo "idle.sh: $1 did not show its window; its output:" >&2
        tail -n 20 "$work/programs.log" >&2
        kill -0 "$xvfb_pid" 2>/dev/null || echo "idle.sh: Xvfb $DISPLAY is gone: something else stopped it" >&2
        exit 1
    fi
    pid=${BASH_REMATCH[1]}
    if [[ $focus == focus ]]; then
        [[ $line =~ window=(0x[0-9a-f]+) ]] && xdotool windowfocus "$((BASH_REMATCH[1]))"
    fi
    sleep "${IDLE_SETTLE:-6}"

    # 1. Untraced: voluntary context switches (and CPU time by perf).
    local before after threads
    threads=$(find /proc/"$pid"/task -mindepth 1 -maxdepth 1 | wc -l)
    before=$(voluntary_switches "$pid")
    if [[ $use_perf == yes ]]; then
        perf stat -x, -e task-clock,context-switches -p "$pid" -o "$work/perf.csv" -- sleep "$seconds"
    else
        sleep "$seconds"
    fi
    after=$(voluntary_switches "$pid")

    # 2. Under strace: which syscalls it waits in.
    timeout -s INT "$seconds" strace -qq -c -f -p "$pid" -o "$work/strace.txt" || true

    kill "$mapwait_pid"
    wait "$mapwait_pid" || true
    mapwait_pid=

    echo "== $title ($threads threads, $seconds s idle each) =="
    awk -v d="$((after - before))" -v s="$seconds" 'BEGIN {
        printf "wake-ups (voluntary context switches, untraced): %d in %d s = %.1f per second\n", d, s, d / s }'
    if [[ $use_perf == yes ]]; then
        awk -F, -v s="$seconds" '$3 ~ /^task-clock/ {
                printf "CPU time (perf task-clock): %.1f ms in %d s\n", $1, s }
            $3 ~ /^context-switches/ {
                printf "context switches (perf, all kinds): %d = %.1f per second\n", $1, $1 / s }' "$work/perf.csv"
    fi
    awk -v s="$seconds" '
        $NF ~ /^(poll|ppoll|epoll_wait|epoll_pwait|epoll_pwait2|select|pselect6|nanosleep|clock_nanosleep|futex|restart_syscall)$/ {
            n += $4; list = list sprintf(" %s=%d", $NF, $4) }
        END { printf "waiting syscalls under strace (upper bound): %d in %d s = %.1f per second;%s\n", n, s, n / s, list }' \
        "$work/strace.txt"
    echo "strace -c -f summary:"
    if [[ -s $work/strace.txt ]]; then
        sed 's/^/    /' "$work/strace.txt"
    else
        echo "    (no syscalls at all)"
    fi
    echo
}

echo "display $DISPLAY"
idle calvane - "$calvane"
idle floor - "$floor"
if command -v xdotool >/dev/null; then
    idle "floor, focused by xdotool" focus "$floor"
else
    echo "(xdotool is missing: no focused floor for reference; apt-get install xdotool)"
fi
