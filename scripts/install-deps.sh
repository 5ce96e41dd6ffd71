#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tintorel need, skipping
# those already present. Uses sudo when not run as root.
set -euo pipefail

packages=(
    # build
    make cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libxcb1-dev
    # tests, benchmarks, sanitizers and fuzzing
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev libgif-dev
    # running: the Qt platform plugins and the fonts the windows ask for
    qt6-qpa-plugins fontconfig fonts-dejavu-core xfonts-scalable
    # tests that need a real X server and window manager
    xvfb xauth openbox xdotool xclip
)

missing=()
for p in "${packages[@]}"; do
    # dpkg -s exits 0 for removed-but-configured packages, so read the status word itself.
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
