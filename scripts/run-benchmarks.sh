#!/usr/bin/env bash
# Runs every benchmark program of a build; each prints its own ratios against the reference
# it measures in the same run.
set -euo pipefail
build=$1
status=0
for exe in "$build"/bench/*_bench; do
    [[ -x "$exe" ]] || continue
    echo "== $(basename "$exe")"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$exe" --benchmark_color=false || status=1
done
exit $status
