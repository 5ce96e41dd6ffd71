#!/usr/bin/env bash
# Installs the Debian packages of the named sets, skipping those already present. Uses sudo
# when not run as root.
#   scripts/install-deps.sh run [test] [bench] [package]
#   run      building the program and running it
#   test     the test suites, the sanitizer build, the fuzzers and the install checks
#   bench    the benchmarks
#   package  building and checking the .deb
set -euo pipefail

declare -A sets=(
    # the compiler and build tools, Qt (its SVG module only draws the installed icon), and what
    # the program needs at run time: the Qt platform plugins and the fonts the windows ask for
    [run]="make cmake g++ ninja-build pkg-config qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev
           qt6-qpa-plugins fontconfig fonts-dejavu-core xfonts-scalable"
    # giflib only as the decoder's reference; clang-format and clang-tidy check the sources;
    # Xvfb and openbox for the real-X tests; a session bus, the accessibility bus and pyatspi
    # for the screen reader's view
    [test]="libgtest-dev libgmock-dev clang libclang-rt-14-dev clang-format clang-tidy libgif-dev
            xvfb xauth openbox xdotool xclip desktop-file-utils appstream shared-mime-info
            dbus-daemon at-spi2-core python3-pyatspi"
    [bench]="libbenchmark-dev libgif-dev valgrind"
    # dpkg-shlibdeps and file find the package's dependencies
    [package]="dpkg-dev file lintian"
)

if [[ $# -eq 0 ]]; then
    echo "usage: $0 SET... (sets: run test bench package)" >&2
    exit 2
fi

packages=()
for set in "$@"; do
    if [[ -z "${sets[$set]+x}" ]]; then
        echo "$0: unknown set '$set' (sets: run test bench package)" >&2
        exit 2
    fi
    # shellcheck disable=SC2206  # the lists are plain words over several lines
    words=(${sets[$set]})
    packages+=("${words[@]}")
done

missing=()
for p in "${packages[@]}"; do
    # dpkg -s exits 0 for removed-but-configured packages, so read the status word itself.
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
# Two sets may name the same package.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
