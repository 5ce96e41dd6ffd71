#!/usr/bin/env bash
# Runs the layering check on small trees that each break one rule, and on one that breaks none.
set -euo pipefail
check=${1:?usage: catches_forbidden_includes.sh CHECK_SCRIPT}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

expect() {  # expected status, file, line
    local want=$1 file=$2 line=$3
    rm -rf "$tree/src"
    mkdir -p "$tree/src/$(dirname "$file")"
    printf '%s\n' "$line" >"$tree/src/$file"
    local got=0
    "$check" "$tree/src" >/dev/null || got=$?
    if [[ $got -ne $want ]]; then
        echo "FAIL: $file with '$line' gave $got, expected $want"
        exit 1
    fi
}

expect 1 core/a.cpp '#include <QString>'
expect 1 core/a.cpp '#include "platform/atomic_file.h"'
expect 1 core/a.h '  #  include "ui/main_window.h"'
expect 1 platform/a.cpp '#include "core/errors.h"'
expect 1 scheme/a.cpp '#include "shell/error_box.h"'
expect 1 image/a.cpp '#include "ui/preview_area.h"'
expect 1 ui/a.cpp '#include "app/anything.h"'
expect 0 core/a.cpp '#include <string>'
expect 0 core/a.cpp '#include <queue>'
expect 1 core/a.cpp '#include <qglobal.h>'
expect 0 core/a.cpp '#include "core/errors.h"'
expect 0 platform/a.cpp '#include <QWidget>'
expect 0 image/a.cpp '#include "core/errors.h"'
expect 0 ui/a.cpp '#include "shell/error_box.h"'
echo "the layering check catches every forbidden include it was shown"
