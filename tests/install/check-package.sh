#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian packages cpack made: the program's package names what
# every session needs at run time, its debug symbols' package is laid out
# as Debian's automatic ones are (fields, checksums, modes, a debug file for
# each of the program's binaries), and lintian finds no error or warning in
# either, nor a binary not hardened or not stripped as Debian's are.
# Nothing is installed: the packages are only read and unpacked into a
# temporary folder.
#
#   check-package.sh PACKAGE DEBUG_PACKAGE
set -euo pipefail

package=${1:?usage: $0 PACKAGE DEBUG_PACKAGE}
debug_package=${2:?usage: $0 PACKAGE DEBUG_PACKAGE}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

field() { dpkg-deb -f "$1" "$2"; }
joined() { paste -sd ' '; }

# The package names of a relation field, one a line, without versions;
# every alternative counts.
names_in() {
    tr ',|' '\n' | sed -e 's/([^)]*)//g' -e 's/\[[^]]*\]//g' -e 's/:any//' -e 's/^[[:space:]]*//' \
        -e 's/[[:space:]]*$//' | sed '/^$/d'
}

has_relation() { # FIELD_TEXT NAME
    names_in <<< "$1" | grep -qxF "$2"
}

# --- The program's package ---------------------------------------------------

depends=$(field "$package" Depends)
recommends=$(field "$package" Recommends)
# Qt's X11 platform plugin, the certificate store Qt's https reads, and
# the faces the windows' pixel layout is measured with (Liberation Sans
# Narrow is only in fonts-liberation).
for needed in qt6-qpa-plugins ca-certificates fonts-liberation fonts-liberation2; do
    has_relation "$depends" "$needed" || fail "$(basename "$package") does not depend on $needed"
done
# The shared libraries come from dpkg-shlibdeps.
for needed in libqt6widgets6 libsodium23 libc6; do
    has_relation "$depends" "$needed" || fail "$(basename "$package") does not depend on $needed (shlibdeps)"
done
# Wayland sessions: at least recommended.
has_relation "$depends, $recommends" qt6-wayland || fail "$(basename "$package") neither depends on nor recommends qt6-wayland"

# --- The debug symbols' package ---------------------------------------------

name=$(field "$package" Package)
version=$(field "$package" Version)
architecture=$(field "$package" Architecture)
expect_field() { # FIELD VALUE
    local value
    value=$(field "$debug_package" "$1")
    [[ "$value" == "$2" ]] || fail "$(basename "$debug_package"): $1 is '$value', not '$2'"
}
expect_field Package "$name-dbgsym"
expect_field Source "$name"
expect_field Version "$version"
expect_field Architecture "$architecture"
expect_field Depends "$name (= $version)"
expect_field Section debug
expect_field Priority optional
expect_field Auto-Built-Package debug-symbols
expect_field Description "debug symbols for $name"

# Installed-Size as dpkg-gencontrol counts it: each file and link its size
# in KiB rounded up, each folder (the root too) 1.
listing=$(dpkg-deb -c "$debug_package")
counted=$(awk '{ if ($1 ~ /^-/) total += int(($3 + 1023) / 1024); else total += 1 } END { print total }' <<< "$listing")
expect_field Installed-Size "$counted"

# The documentation folder is the program's (copyright, changelog).
grep -qE '^l[^ ]* .* \./usr/share/doc/'"$name"'-dbgsym -> '"$name"'$' <<< "$listing" \
    || fail "usr/share/doc/$name-dbgsym is not a link to $name"
# Debug files are data, 644 like every file in it.
if grep -E '^-' <<< "$listing" | grep -vE '^-rw-r--r-- root/root '; then
    fail "$(basename "$debug_package") has files above not 644 root/root"
fi

# Each file's checksum is in DEBIAN/md5sums and right; the same for the
# program's package.
for deb in "$package" "$debug_package"; do
    root=$work/$(basename "$deb" .deb)
    dpkg-deb -x "$deb" "$root"
    dpkg-deb -e "$deb" "$root/DEBIAN"
    if [[ ! -f "$root/DEBIAN/md5sums" ]]; then
        fail "$(basename "$deb") has no md5sums"
        continue
    fi
    (cd "$root" && md5sum --quiet -c DEBIAN/md5sums) || fail "$(basename "$deb"): md5sums do not match its files"
    listed=$(sed 's/^[0-9a-f]*  //' "$root/DEBIAN/md5sums" | sort)
    present=$(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\n' | sort)
    [[ "$listed" == "$present" ]] || fail "$(basename "$deb"): md5sums does not list exactly its files"
done

# Build-Ids names exactly the build ids of the program's binaries, and each
# has its debug file where debuggers look for it.
program_root=$work/$(basename "$package" .deb)
debug_root=$work/$(basename "$debug_package" .deb)
binary_ids=$(find "$program_root" -path "$program_root/DEBIAN" -prune -o -type f -print | while read -r file; do
    [[ $(head -c 4 "$file" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || continue
    readelf --notes "$file" | sed -n 's/^ *Build ID: //p'
done | sort)
[[ -n "$binary_ids" ]] || fail "$(basename "$package") holds no binary with a build id"
listed_ids=$(field "$debug_package" Build-Ids | tr ' ' '\n' | sed '/^$/d' | sort)
[[ "$listed_ids" == "$binary_ids" ]] \
    || fail "Build-Ids ($(joined <<< "$listed_ids")) are not the binaries' build ids ($(joined <<< "$binary_ids"))"
debug_files=$(cd "$debug_root" && find usr/lib/debug -type f | sort)
expected_files=$(sed -E 's|^(..)(.*)$|usr/lib/debug/.build-id/\1/\2.debug|' <<< "$binary_ids" | sort)
[[ "$debug_files" == "$expected_files" ]] \
    || fail "the debug files are not one for each binary: $(joined <<< "$debug_files")"

# Every compilation unit was built with the hardening flags that leave a mark
# only where a function needs it (hardening-check reports stack clash
# protection only for a frame above a page): the compiler records its flags
# in each unit's debug information.
for debug_file in $debug_files; do
    producers=$(readelf --debug-dump=info "$debug_root/$debug_file" 2> /dev/null \
        | sed -n 's/^.*DW_AT_producer *:\( *([^)]*)\)*:* *//p')
    [[ -n "$producers" ]] || { fail "$debug_file has no compilation unit"; continue; }
    for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
        unhardened=$(grep -c -v -e " $flag\( \|=\|$\)" <<< "$producers" || true)
        ((unhardened == 0)) || fail "$debug_file: $unhardened compilation units built without $flag"
    done
done

# --- lintian ----------------------------------------------------------------

# Any error or warning fails, and so does any note that a binary is not
# hardened or not stripped as Debian's are, or an override that no longer
# matches anything.
lintian_log=$work/lintian.log
lintian --pedantic --display-info --fail-on error,warning "$package" "$debug_package" 2>&1 | tee "$lintian_log" \
    || fail "lintian found errors or warnings"
if grep -E ': (hardening-|binary-has-unneeded-section|unused-override|mismatched-override)' "$lintian_log"; then
    fail "lintian's notes above: a binary is not built or stripped as Debian's, or an override is stale"
fi

if ((failures)); then
    exit 1
fi
echo "packages are complete: $(basename "$package"), $(basename "$debug_package")"
