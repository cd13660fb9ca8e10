#!/usr/bin/env bash
# Sets Calvane up on Debian 12: installs the Debian packages that are
# missing, builds the program, then starts it ("run") or runs every test
# ("test").
#
#   scripts/setup.sh run     build and start the program
#   scripts/setup.sh test    build and run all tests
set -euo pipefail

mode=${1:-}
if [[ "$mode" != run && "$mode" != test ]]; then
    echo "usage: $0 run|test" >&2
    exit 2
fi

cd "$(dirname "$0")/.."

packages=(
    build-essential
    cmake
    qt6-base-dev
    qt6-qpa-plugins
    libgl-dev
    libbenchmark-dev
    libjpeg62-turbo-dev
    libsodium-dev
    minisign
    pkg-config
    xvfb
    xauth
    dbus
    at-spi2-core
    python3-pyatspi
    desktop-file-utils
    appstream
    dpkg-dev
    file
    fonts-liberation
    fonts-liberation2
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_dir=${CALVANE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)"

case "$mode" in
run)
    exec "$build_dir/src/app/calvane"
    ;;
test)
    cd "$build_dir"
    exec ctest --output-on-failure
    ;;
esac
