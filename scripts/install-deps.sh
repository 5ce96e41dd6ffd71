#!/usr/bin/env bash
# Installs the Debian packages of the named sets, skipping those already present, and prints one
# line per set; apt's own output goes to a log that is shown only when it fails. Uses sudo when
# not run as root.
#   scripts/install-deps.sh run [test] [bench] [package]
#   run      building the program and running it
#   test     the test suites, the sanitizer build, the fuzzers and the install checks
#   bench    the benchmarks
#   package  building and checking the .deb
# TINTOREL_DEPS_LOG names the log (default: $TMPDIR/tintorel-install-deps.log).
set -euo pipefail

declare -A sets=(
    # the compiler and build tools, Qt (its SVG module only draws the installed icon), and what
    # the program needs at run time: the Qt platform plugins and the fonts the windows ask for
    [run]="make cmake g++ ninja-build pkg-config qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev
           libfontconfig-dev qt6-qpa-plugins fontconfig fonts-dejavu-core xfonts-scalable"
    # giflib only as the decoder's reference; clang-format and clang-tidy check the sources;
    # Xvfb and openbox for the real-X tests; a session bus, the accessibility bus and pyatspi
    # for the screen reader's view; Chromium paints the program's CSS headless
    [test]="libgtest-dev libgmock-dev clang libclang-rt-14-dev clang-format clang-tidy libgif-dev
            xvfb xauth openbox xdotool xclip desktop-file-utils appstream shared-mime-info
            dbus-daemon at-spi2-core python3-pyatspi chromium"
    [bench]="libbenchmark-dev libgif-dev valgrind libxcb-damage0-dev"
    # dpkg-buildpackage over debhelper (debian/control's Build-Depends are in run), and lintian
    [package]="build-essential debhelper dpkg-dev lintian"
)

if [[ $# -eq 0 ]]; then
    echo "usage: $0 SET... (sets: run test bench package)" >&2
    exit 2
fi

for set in "$@"; do
    if [[ -z "${sets[$set]+x}" ]]; then
        echo "$0: unknown set '$set' (sets: run test bench package)" >&2
        exit 2
    fi
done

log=${TINTOREL_DEPS_LOG:-${TMPDIR:-/tmp}/tintorel-install-deps.log}
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
updated=false

# Runs an apt-get command into the log; on failure shows the log's end and where it is.
apt() {
    if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "$@" >>"$log" 2>&1; then
        echo
        tail -n 40 "$log"
        echo "$0: apt-get $1 failed; the whole log is in $log" >&2
        exit 1
    fi
}

declare -A seen=()
for set in "$@"; do
    # shellcheck disable=SC2206  # the lists are plain words over several lines
    packages=(${sets[$set]})
    missing=()
    for p in "${packages[@]}"; do
        [[ -n "${seen[$p]+x}" ]] && continue
        seen[$p]=1
        # dpkg -s exits 0 for removed-but-configured packages, so read the status word itself.
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
    if [[ ${#missing[@]} -eq 0 ]]; then
        echo "Packages for $set: all ${#packages[@]} present"
        continue
    fi
    printf 'Packages for %s: installing %s ...' "$set" "${missing[*]}"
    if [[ $updated == false ]]; then
        : >"$log"
        apt update
        updated=true
    fi
    apt install -y --no-install-recommends "${missing[@]}"
    echo " done"
done
