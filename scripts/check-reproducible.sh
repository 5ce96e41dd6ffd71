#!/usr/bin/env bash
# Builds the Debian package twice, in two folders of different names and depths, a few seconds
# apart, under different umasks, time zones and job counts, and checks that the .deb files are
# byte for byte the same. Every file time comes from SOURCE_DATE_EPOCH (the changelog's date),
# so no faked clock is needed. On a difference it runs diffoscope where it is installed.
#   scripts/check-reproducible.sh [WORK_DIR]     (default: a new folder under $TMPDIR)
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/tintorel-reproducible.XXXXXX")}
mkdir -p "$work"
first=$work/first
second=$work/second/a/longer/path

(umask 022 && TZ=UTC JOBS=${JOBS:-6} "$project/scripts/build-package.sh" "$first")
sleep 2
(umask 002 && TZ=Pacific/Kiritimati JOBS=2 "$project/scripts/build-package.sh" "$second")

status=0
echo
for deb in "$first"/*.deb; do
    name=$(basename "$deb")
    sha256sum "$deb" "$second/$name"
    if ! cmp -s "$deb" "$second/$name"; then
        echo "DIFFERENT: $name"
        status=1
        if command -v diffoscope >/dev/null; then
            diffoscope "$deb" "$second/$name" || true
        fi
    fi
done
[[ $status -eq 0 ]] && echo "reproducible: the two builds gave the same packages"
exit $status
