#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package in a minimal Debian 12 (debootstrap's minbase), installed as a
# user would with its Depends alone: it installs, answers --version, says in
# one line that it has no display when it has none, and every caption of
# every window fits with the faces its Depends brought (the test program
# tst_textsfit, run offscreen inside, with Qt's test library added).
# Needs root, debootstrap and the Debian archive.
#
#   check-minimal-install.sh PACKAGE TST_TEXTSFIT
set -euo pipefail

package=${1:?usage: $0 PACKAGE TST_TEXTSFIT}
textsfit=${2:?usage: $0 PACKAGE TST_TEXTSFIT}

root=$(mktemp -d /var/tmp/calvane-minbase.XXXXXX)
cleanup() {
    mountpoint -q "$root/proc" && umount "$root/proc"
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# debootstrap's own default archive.
debootstrap --variant=minbase bookworm "$root" > "$root.log" 2>&1 || {
    cat "$root.log" >&2
    rm -f "$root.log"
    fail "debootstrap did not make a minimal system"
}
rm -f "$root.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$package" "$root/tmp/"
cp "$textsfit" "$root/tmp/tst_textsfit"
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }

inside apt-get update -q > /dev/null
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$package")" > "$root/tmp/install.log" 2>&1 || {
    cat "$root/tmp/install.log" >&2
    fail "the package does not install with its Depends alone"
}

# The version it answers is the package's (which may add a patch level).
version=$(inside calvane --version) || fail "calvane --version failed: $version"
package_version=$(dpkg-deb -f "$package" Version)
[[ $version =~ ^calvane\ ([0-9][0-9.]*)$ && $package_version == "${BASH_REMATCH[1]}"* ]] \
    || fail "calvane --version says \"$version\" for the package's version $package_version"

said=$(inside calvane 2>&1 > /dev/null) && fail "calvane started without a display"
code=$(inside sh -c 'calvane > /dev/null 2>&1; echo $?')
[[ $code == 1 ]] || fail "without a display calvane exits $code"
[[ $said == "calvane: cannot open a display: none is set. "* && $(wc -l <<< "$said") -eq 1 ]] \
    || fail "without a display calvane says: $said"

# Qt's test library is all the test program needs beyond the package's own.
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends libqt6test6 > /dev/null
mkdir -p "$root/tmp/config"
inside env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=/tmp/config /tmp/tst_textsfit \
    || fail "captions are cut off with the package's Depends alone"
inside fc-list : family | sort -u
echo "the package works in a minimal Debian with its Depends alone"
