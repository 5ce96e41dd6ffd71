#!/usr/bin/env bash
# Checks that the sources match .clang-format, without changing them: lists each file that
# differs and exits 1 if there is one; 77 (skipped) without clang-format.
# Usage: check_format.sh PROJECT_DIR
set -euo pipefail
root=${1:?usage: check_format.sh PROJECT_DIR}
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed (scripts/install-deps.sh test installs it)"
    exit 77
fi
cd "$root"
mapfile -t files < <(find src tests bench fuzz tools -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) | sort)
# One run over every file; each difference is reported as FILE:LINE:COLUMN: error: ...
status=0
report=$(clang-format --style=file --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t differ < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: .*/\1/p' <<<"$report" | sort -u)
if [[ ${#differ[@]} -gt 0 ]]; then
    echo "These files differ from .clang-format (clang-format -i FILE... mends them):"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
if [[ $status -ne 0 ]]; then
    printf '%s\n' "$report"
    exit 1
fi
echo "${#files[@]} files match .clang-format"
