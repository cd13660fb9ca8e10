#!/bin/bash
# SPDX-License-Identifier: MIT
# Start-up time and peak memory of Calvane beside the floor program (an empty
# Qt main window with one line edit), both started by startup_mapwait under a
# private Xvfb, interleaved Calvane, floor, Calvane, floor, ...
#
#   run.sh [RUNS] [CALVANE] [FLOOR] [MAPWAIT]
#
# RUNS defaults to 20 of each; the programs default to the build folder
# beside this source tree (or $CALVANE_BUILD_DIR). Builds nothing itself.
# One unmeasured start of each comes first, to warm the file cache.
# Giving the floor as both programs shows how far the machine's own noise
# moves the ratios.
# Exits 0 when everything ran, whether or not the targets are met.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${CALVANE_BUILD_DIR:-$(cd "$here/../.." && pwd)/build}
runs=${1:-20}
calvane=${2:-$build/src/app/calvane}
floor=${3:-$build/bench/startup/startup_floor}
mapwait=${4:-$build/bench/startup/startup_mapwait}

if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: run.sh [RUNS] [CALVANE] [FLOOR] [MAPWAIT]" >&2
    exit 2
fi
for program in "$calvane" "$floor" "$mapwait"; do
    if [[ ! -x $program ]]; then
        echo "run.sh: $program is missing; build first: cmake --build $build -j2" >&2
        exit 1
    fi
done
# shellcheck source=session.sh
source "$here/session.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/calvane-startup.XXXXXX")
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

# One start of "$@"; appends its microseconds and KiB to the files named by $1.
measure() {
    local name=$1
    shift
    "$mapwait" -- "$@" >"$work/line" 2>>"$work/programs.log" &
    mapwait_pid=$!
    if ! wait "$mapwait_pid"; then
        mapwait_pid=
        echo "run.sh: measuring $1 failed; its output:" >&2
        tail -n 20 "$work/programs.log" >&2
        kill -0 "$xvfb_pid" 2>/dev/null || echo "run.sh: Xvfb $DISPLAY is gone: something else stopped it" >&2
        exit 1
    fi
    mapwait_pid=
    local line
    line=$(<"$work/line")
    [[ $line =~ startup_us=([0-9]+)\ vmhwm_kib=([0-9]+) ]] || { echo "run.sh: unexpected line: $line" >&2; exit 1; }
    echo "${BASH_REMATCH[1]}" >>"$work/$name.us"
    echo "${BASH_REMATCH[2]}" >>"$work/$name.kib"
}

measure warmup "$calvane"
measure warmup "$floor"
for ((i = 1; i <= runs; i++)); do
    measure calvane "$calvane"
    measure floor "$floor"
done

# min, median and max of a file of numbers, each divided by $2.
stats() {
    sort -n "$1" | awk -v d="$2" '{ v[NR] = $1 / d }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.2f %.2f %.2f\n", v[1], m, v[NR] }'
}
read -r c_t_min c_t_med c_t_max < <(stats "$work/calvane.us" 1000)
read -r f_t_min f_t_med f_t_max < <(stats "$work/floor.us" 1000)
read -r c_m_min c_m_med c_m_max < <(stats "$work/calvane.kib" 1024)
read -r f_m_min f_m_med f_m_max < <(stats "$work/floor.kib" 1024)
# Each Calvane start over the floor start that follows it. The machine moves
# between fast and slow spells, so two separate medians can fall in different
# spells (the floor measured against itself this way has come out at 1.09);
# a pair shares its spell, and the median of the pairs moves far less.
paired_median=$(paste "$work/calvane.us" "$work/floor.us" | awk '{ print $1 / $2 }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')

echo "display $DISPLAY, $runs runs each, interleaved (plus one warm-up each, not counted)"
printf '%-26s %9s %9s %9s\n' "" min median max
printf '%-26s %9s %9s %9s\n' "calvane start-up (ms)" "$c_t_min" "$c_t_med" "$c_t_max"
printf '%-26s %9s %9s %9s\n' "floor start-up (ms)" "$f_t_min" "$f_t_med" "$f_t_max"
printf '%-26s %9s %9s %9s\n' "calvane peak memory (MiB)" "$c_m_min" "$c_m_med" "$c_m_max"
printf '%-26s %9s %9s %9s\n' "floor peak memory (MiB)" "$f_m_min" "$f_m_med" "$f_m_max"
awk -v ct="$c_t_med" -v ft="$f_t_med" -v cm="$c_m_med" -v fm="$f_m_med" 'BEGIN {
    ratio = ct / ft; diff = cm - fm
    printf "start-up ratio of medians (calvane/floor): %.3f  target <= 1.10: %s\n", ratio, ratio <= 1.1 ? "met" : "NOT met"
    printf "peak memory difference of medians: %+.2f MiB  target <= +4.00 MiB: %s\n", diff, diff <= 4 ? "met" : "NOT met"
}'
echo "median of paired start-up ratios (each calvane run / the floor run after it): $paired_median"
