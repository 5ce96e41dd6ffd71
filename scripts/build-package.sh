#!/usr/bin/env bash
# Builds the Debian package from a copy of the project's files in OUT_DIR and checks it with
# lintian; the .deb, the .changes and the build log end up in OUT_DIR. The copy keeps
# dpkg-buildpackage's files out of the project and its outputs out of the project's parent.
#   scripts/build-package.sh [OUT_DIR]        (default: build-package)
# JOBS sets the build's parallel jobs (default: all processors).
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$project/build-package}
jobs=${JOBS:-$(nproc)}

mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -l "$project/debian/changelog" -S Version)
upstream=${version%-*}
tree=$out/tintorel-$upstream
rm -rf "$tree" "$out"/tintorel_* "$out"/tintorel-dbgsym_*
mkdir -p "$tree"

# The project's own files as they stand, committed or not; never a build folder.
if git -C "$project" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$project" && git ls-files -z -co --exclude-standard --deduplicate |
        while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
        tar -c --null -T - -f -) | tar -x --touch -C "$tree"
else
    tar -C "$project" -c --exclude='./build*' --exclude='./fuzz-corpus' . | tar -x --touch -C "$tree"
fi

log=$out/build.log
echo "Building the package in $tree (log: $log)"
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc -b) >"$log" 2>&1; then
    tail -n 25 "$log"
    echo "dpkg-buildpackage failed; the whole log is in $log" >&2
    exit 1
fi

changes=$(ls "$out"/tintorel_"${version}"_*.changes)
# Info tags are advice; errors and warnings fail.
lintian --pedantic -I -E --fail-on error,warning "$changes"
echo "lintian: no errors or warnings"
for deb in "$out"/tintorel*_"${version}"_*.deb; do
    echo "Package: $deb"
done
