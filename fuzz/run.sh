#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the libFuzzer targets.
#
#   fuzz/run.sh [seconds] [targets...]
#
# seconds: time per target (default 600). targets: convert, settings,
# updatepage, minisign, version (with or without the "fuzz_" prefix;
# default all). The clang build is made in $CALVANE_FUZZ_BUILD_DIR (default
# fuzz/build) when it is missing, with $CALVANE_FUZZ_JOBS compile jobs
# (default 1). Each target runs on a scratch corpus seeded from
# fuzz/corpus/fuzz_<name>/; afterwards the new inputs that add coverage are
# merged into that folder. Crashes, leaks, timeouts and failed properties
# are written to fuzz/findings/fuzz_<name>/. The exit status is 1 when any
# target had a finding.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${CALVANE_FUZZ_BUILD_DIR:-$here/build}
jobs=${CALVANE_FUZZ_JOBS:-1}

seconds=${1:-600}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
    echo "usage: $0 [seconds] [targets...]" >&2
    exit 2
fi
[[ $# -gt 0 ]] && shift

all=(convert settings updatepage minisign version)
targets=()
for t in "${@:-${all[@]}}"; do
    t=${t#fuzz_}
    if ! [[ " ${all[*]} " == *" $t "* ]]; then
        echo "unknown target: $t (known: ${all[*]})" >&2
        exit 2
    fi
    targets+=("$t")
done

# Longest input per target: two control bytes and 64 bytes of text for the
# converter, 1 MiB for the update page.
max_len() {
    case $1 in
        convert) echo 66 ;;
        settings) echo 16384 ;;
        updatepage) echo 1048576 ;;
        minisign) echo 4096 ;;
        version) echo 256 ;;
    esac
}

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" --preset fuzz -B "$build"
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Scratch space, removed on exit: new corpus units, and the settings
# target's temporary configuration folders in memory when /dev/shm is
# there (each settings write syncs the file to disk).
scratch=$(mktemp -d "${TMPDIR:-/tmp}/calvane-fuzz.XXXXXX")
configs=$scratch
if [[ -d /dev/shm && -w /dev/shm ]]; then
    configs=$(mktemp -d /dev/shm/calvane-fuzz.XXXXXX)
fi
trap 'rm -rf "$scratch" "$configs"' EXIT
export CALVANE_FUZZ_TMPDIR=$configs
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

mkdir -p "$build/logs"
status=0
summary=()
for t in "${targets[@]}"; do
    name=fuzz_$t
    binary=$build/fuzz/$name
    corpus=$here/corpus/$name
    findings=$here/findings/$name
    new=$scratch/new-$t
    log=$build/logs/$name.log
    mkdir -p "$corpus" "$findings" "$new"
    dict=()
    [[ -f $here/dict/$name.dict ]] && dict=(-dict="$here/dict/$name.dict")
    before=$(find "$findings" -type f | sort)
    seeds=$(find "$corpus" -type f | wc -l)

    echo "=== $name: $seconds s, max_len $(max_len "$t"), $seeds corpus inputs"
    set +e
    "$binary" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=25 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "$new" "$corpus" 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    set -e

    # Keep the new inputs that add coverage.
    if [[ -n $(find "$new" -type f -print -quit) ]]; then
        "$binary" -merge=1 -max_len="$(max_len "$t")" -timeout=25 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" "$corpus" "$new" >"$log.merge" 2>&1 || true
    fi
    added=$(( $(find "$corpus" -type f | wc -l) - seeds ))

    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    found=$(comm -13 <(echo "$before") <(find "$findings" -type f | sort) | sed '/^$/d')
    line="$name: exit $rc, ${executions:-?} executions, $added inputs added to the corpus"
    if [[ -n $found ]]; then
        line+=", findings:"$'\n'$(sed 's/^/    /' <<<"$found")
        status=1
    elif [[ $rc -ne 0 ]]; then
        line+=" (failed without a finding; see $log)"
        status=1
    fi
    summary+=("$line")
done

echo
echo "=== summary (logs in $build/logs)"
printf '%s\n' "${summary[@]}"
exit $status
