#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the project's root) over the plain-C++ sources with the
# build's compile commands; any finding fails. Exits 77 (skipped) without clang-tidy.
# Usage: run_clang_tidy.sh PROJECT_DIR BUILD_DIR
set -euo pipefail
root=${1:?usage: run_clang_tidy.sh PROJECT_DIR BUILD_DIR}
build=${2:?usage: run_clang_tidy.sh PROJECT_DIR BUILD_DIR}
if ! command -v clang-tidy >/dev/null; then
    echo "clang-tidy is not installed (scripts/install-deps.sh test installs it)"
    exit 77
fi
cd "$root"
mapfile -t files < <(find src/core src/files src/gif src/profile -name '*.cpp' | sort)
files+=(src/scheme/scheme_file.cpp)
# The compile commands are GCC's: clang knows not all of its warning options, and the
# findings, not the compiler's -Werror, decide.
printf '%s\n' "${files[@]}" |
    xargs -P 4 -n 4 clang-tidy -p "$build" --quiet \
        --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-error
echo "clang-tidy found nothing in ${#files[@]} files"
