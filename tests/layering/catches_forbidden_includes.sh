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

while IFS='|' read -r want file line; do
    expect "$want" "$file" "$line"
done <<'CASES'
1|core/a.cpp|#include <QString>
1|core/a.cpp|#include "files/atomic_file.h"
1|core/a.h|  #  include "ui/main_window.h"
1|core/a.cpp|#include <qglobal.h>
0|core/a.cpp|#include <string>
0|core/a.cpp|#include <queue>
0|core/a.cpp|#include "core/errors.h"
1|files/a.cpp|#include "core/errors.h"
1|files/a.cpp|#include <QFile>
1|gif/a.cpp|#include "widgets/shape.h"
0|gif/a.cpp|#include "files/file_contents.h"
1|profile/a.cpp|#include "shell/settings_path.h"
1|widgets/a.cpp|#include "scheme/scheme_file.h"
0|widgets/a.cpp|#include <QWidget>
1|desktop/a.cpp|#include "ui/main_window.h"
0|placement/a.cpp|#include "profile/private_profile.h"
1|placement/a.cpp|#include "core/errors.h"
1|scheme/a.cpp|#include "shell/error_box.h"
1|image/a.cpp|#include "ui/preview_area.h"
0|image/a.cpp|#include "core/errors.h"
1|ui/a.cpp|#include "app/anything.h"
0|ui/a.cpp|#include "shell/error_box.h"
1|newfolder/a.cpp|#include <string>
CASES
echo "the layering check catches every forbidden include it was shown"
