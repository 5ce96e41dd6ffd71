#!/usr/bin/env bash
# Runs every benchmark program of a build; each prints its own ratios against the reference
# it measures in the same run. The *_x11_bench programs need a real X server and window
# manager: they run under a virtual one.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
status=0
for exe in "$build"/bench/*_bench; do
    [[ -x "$exe" ]] || continue
    echo "== $(basename "$exe")"
    if [[ "$exe" == *_x11_bench ]]; then
        code=0
        "$here/tests/support/run_with_window_manager.sh" "$exe" || code=$?
        [[ $code -eq 0 || $code -eq 77 ]] || status=1
    else
        QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$exe" --benchmark_color=false || status=1
    fi
done
exit $status
