#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for the given number of seconds, all at once, and fails
# if any of them reports a crash, a leak or a sanitizer finding.
set -uo pipefail
build=$1 seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
shared=$(sed -n 's/^TINTOREL_SHARED_DIR:PATH=//p' "$build/CMakeCache.txt")
mkdir -p "$build/fuzz-runs"
work=$(cd "$build/fuzz-runs" && pwd)

pids=() names=()
for exe in "$build"/fuzz/*_fuzz; do
    [[ -x "$exe" ]] || continue
    name=$(basename "$exe")
    corpus="$work/$name.corpus"
    mkdir -p "$corpus"
    seeds=("$root/fuzz/seeds/${name%_fuzz}")
    # The GIF fuzzers also start from the shared test files where they are present.
    if [[ "$name" == gif* || "$name" == image* ]] && [[ -n "$shared" && -d "$shared/gif-suite" ]]; then
        seeds+=("$shared/gif-suite" "$shared/gif-corpus")
    fi
    existing=()
    for s in "${seeds[@]}"; do [[ -d "$s" ]] && existing+=("$s"); done
    echo "fuzzing $name for ${seconds}s"
    exe=$(realpath "$exe")
    (cd "$work" && "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=0 "$corpus" "${existing[@]}" >"$name.log" 2>&1) &
    pids+=($!) names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "${names[$i]}: no findings"
    else
        echo "${names[$i]}: FAILED"; tail -n 40 "$work/${names[$i]}.log"; status=1
    fi
done
[[ ${#pids[@]} -gt 0 ]] || { echo "no fuzzers were built"; exit 1; }
exit $status
