#!/usr/bin/env bash
# Kills saves on the in-place path at random moments and counts what each left. Takes a build
# folder (whose tests are built) and the number of kills, 300 by default. The saves run in
# $TMPDIR (or /tmp); on a tmpfs (TMPDIR=/dev/shm) no flush to disk stretches them, so more of
# the kills land around the write itself.
set -euo pipefail
build=${1:-build}
rounds=${2:-300}
folder=$(mktemp -d "${TMPDIR:-/tmp}/kill-saves.XXXXXX")
trap 'rm -rf "$folder"' EXIT
"$build/tests/files/kill_saves" "$folder" "$rounds"
