#!/usr/bin/env bash
# Checks which folders of src/ each folder includes from, so the layers stay apart:
#   core/      only core/ and the standard library (no Qt, no other library)
#   platform/  only platform/ among the project's folders
#   scheme/, image/  never ui/, shell/ or app/
#   nothing outside app/ includes app/
# Usage: check_includes.sh SRC_DIR. Prints each offending line; exits 1 if there is one.
set -euo pipefail
src=${1:?usage: check_includes.sh SRC_DIR}
status=0

offend() {  # folder, pattern of forbidden includes, reason
    local folder=$1 pattern=$2 reason=$3
    [[ -d "$src/$folder" ]] || return 0
    local found
    found=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*$pattern" \
        "$src/$folder" || true)
    if [[ -n "$found" ]]; then
        printf '%s: %s\n%s\n' "$folder" "$reason" "$found"
        status=1
    fi
}

offend core '"(platform|scheme|image|shell|ui|app)/' 'includes only core/'
offend core '<(Q[A-Za-z]|q[a-z0-9_]+\.h>|qt|xcb|gif_lib|X11|gtest|gmock|benchmark)' 'uses no library but the standard one'
offend platform '"(core|scheme|image|shell|ui|app)/' 'includes only platform/'
offend scheme '"(ui|shell|app)/' 'never includes ui/, shell/ or app/'
offend image '"(ui|shell|app)/' 'never includes ui/, shell/ or app/'
for folder in core platform scheme image shell ui; do
    offend "$folder" '"app/' 'nothing outside app/ includes app/'
done
exit $status
