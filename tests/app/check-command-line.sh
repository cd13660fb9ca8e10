#!/bin/sh
# SPDX-License-Identifier: MIT
# The real program's answers to --help, --version and a wrong option: the
# right streams and exit codes, and no window. There is no display here and
# the platform is one that does not exist, so any attempt to start the
# windowing would end the program with an error.
#   check-command-line.sh PROGRAM
set -u
program=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform "$program" "$@" > "$out" 2> "$err"; }

run --help; code=$?
[ $code -eq 0 ] || fail "--help exits $code"
head -n 1 "$out" | grep -qx 'Usage: calvane \[options\]' || fail "--help prints: $(head -n 1 "$out")"
[ -s "$err" ] && fail "--help writes to standard error: $(cat "$err")"

run --version; code=$?
[ $code -eq 0 ] || fail "--version exits $code"
[ "$(cat "$out")" = "calvane 4.3" ] || fail "--version prints: $(cat "$out")"

# Qt's own options pass the command line.
run -platform offscreen -style fusion --version; code=$?
[ $code -eq 0 ] && [ "$(cat "$out")" = "calvane 4.3" ] || fail "Qt's options refused: $(cat "$err")"

run --frobnicate; code=$?
[ $code -eq 2 ] || fail "an unknown option exits $code"
[ -s "$out" ] && fail "an unknown option writes to standard output: $(cat "$out")"
head -n 1 "$err" | grep -qx "calvane: Unknown option 'frobnicate'." || fail "first error line: $(head -n 1 "$err")"
sed -n 2p "$err" | grep -qx 'Usage: calvane \[options\]' || fail "no usage after the error"

# --help-all explains Qt's options too.
run --help-all; code=$?
[ $code -eq 0 ] && grep -q -- '--platform <platformName\[:options\]>' "$out" || fail "--help-all lists no Qt option"

# An answer that cannot be written is a failure, said on standard error.
for option in --version --help; do
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform "$program" $option > /dev/full 2> "$err"; code=$?
    [ $code -eq 1 ] || fail "$option to a full disk exits $code"
    grep -qx 'calvane: cannot write to standard output: .*' "$err" || fail "$option to a full disk says: $(cat "$err")"
done

[ $failed -eq 0 ] && echo "command line answered"
exit $failed
