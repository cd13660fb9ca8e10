#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets Calvane up on Debian 12: installs the Debian packages that are
# missing, builds, then starts the program ("run") or runs every test
# ("test").
#
#   scripts/setup.sh run     install what building and running need, build
#                            the program and its update module, start it
#   scripts/setup.sh test    install that and what the tests need, build
#                            everything and run all tests
set -euo pipefail

mode=${1:-}
if [[ "$mode" != run && "$mode" != test ]]; then
    echo "usage: $0 run|test" >&2
    exit 2
fi

cd "$(dirname "$0")/.."
repo=$(pwd)

# The program needs a display to start on; without one it would only say so
# after the whole build, as it does here.
if [[ "$mode" == run && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "calvane: cannot open a display: none is set." \
        "Start Calvane in a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)." >&2
    exit 1
fi

# What building and running the program needs.
run_packages=(
    build-essential
    cmake
    dpkg-dev
    pkg-config
    qt6-base-dev
    qt6-qpa-plugins
    libgl-dev
    libxcb1-dev
    libjpeg62-turbo-dev
    libfontconfig-dev
    libsodium-dev
    ca-certificates
    fonts-liberation
    fonts-liberation2
)
# What the tests, benchmarks and package checks need besides.
test_packages=(
    libbenchmark-dev
    minisign
    nginx
    openssl
    xvfb
    xauth
    qt6-gtk-platformtheme
    qt6ct
    xdotool
    x11-utils
    x11-xserver-utils
    openbox
    metacity
    xfwm4
    mutter
    kwin-x11
    kwin-style-breeze
    weston
    qt6-wayland
    dbus
    at-spi2-core
    python3-pyatspi
    orca
    speech-dispatcher-espeak-ng
    desktop-file-utils
    appstream
    file
    lintian
    diffoscope-minimal
    debootstrap
    man-db
    groff-base
)
packages=("${run_packages[@]}")
[[ "$mode" == test ]] && packages+=("${test_packages[@]}")

# What needs root runs through sudo for any other user.
as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Times recorded in what is built (the package's files) are the last
# commit's, so that the same commit always builds the same bytes.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]] && epoch=$(git -C "$repo" log -1 --format=%ct 2> /dev/null); then
    export SOURCE_DATE_EPOCH=$epoch
fi

# In CI every compiler warning is an error.
werror=OFF
[[ "${CI:-}" == true ]] && werror=ON

# One build folder for both commands (CMakePresets.json, "default"): "run"
# builds only the program and its update module, "test" everything; neither
# rebuilds what the other has built.
build_dir=${CALVANE_BUILD_DIR:-build}
cmake --preset default -B "$build_dir" -DCALVANE_WERROR=$werror

if [[ "$mode" == run ]]; then
    cmake --build "$build_dir" -j"$(nproc)" --target calvane calvane-webupdate
    exec "$build_dir/src/app/calvane"
fi

cmake --build "$build_dir" -j"$(nproc)"

(cd "$build_dir" && ctest --output-on-failure)

# The same tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run.
sanitize_dir=${build_dir}-sanitize
cmake --preset sanitize -B "$sanitize_dir" -DCALVANE_WERROR=$werror
cmake --build "$sanitize_dir" -j"$(nproc)"
(
    cd "$sanitize_dir"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$repo/tests/sanitizer-suppressions.txt:print_suppressions=0
    ctest --output-on-failure
)

# In CI, also the Debian package: built, installed into the machine, and the
# installed program used once through the accessibility bus.
if [[ "${CI:-}" == true ]]; then
    # The packages' file names follow the project's version: take them from
    # what cpack reports.
    cpack_log=$(cd "$build_dir" && cpack -G DEB)
    package=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<< "$cpack_log")
    debug_package=$(sed -n 's/^-- Debug symbols: //p' <<< "$cpack_log")
    [[ -f "$package" && -f "$debug_package" ]] || { echo "cpack made no package and debug package" >&2; exit 1; }
    # Both packages' fields, checksums and debug files, and lintian on both:
    # any error or warning fails the run, and so does any note that the
    # binaries are not hardened or not stripped as Debian's are.
    tests/install/check-package.sh "$package" "$debug_package"
    # In a minimal Debian 12, with its Depends alone.
    "${as_root[@]}" tests/install/check-minimal-install.sh "$package" "$build_dir/tests/mainwindow/tst_textsfit"
    # The same commit built again elsewhere gives the same packages.
    packaging/check-reproducible.sh "$build_dir" -DCALVANE_WERROR=$werror
    # With its Depends alone, as "--no-install-recommends" installs it.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$package"
    tests/e2e/run-accessibility-test.sh /usr/bin/calvane
fi
