#!/usr/bin/env bash
# Checks that each folder of src/ includes only from the folders its layer may use, and that
# every folder is in the table, so a new one cannot slip past. The reusable components know
# nothing of the program; core/ and the plain-C++ components use no library but the standard one.
# Usage: check_includes.sh SRC_DIR. Prints each offending line; exits 1 if there is one.
set -euo pipefail
src=${1:?usage: check_includes.sh SRC_DIR}
status=0

# folder: the project folders it may include from (itself always)
declare -A allowed=(
    [files]=""
    [gif]="files"
    [profile]="files"
    [widgets]=""
    [desktop]=""
    [placement]="profile desktop files"
    [core]=""
    [image]="core files gif"
    [scheme]="core files image"
    [artwork]=""
    [shell]="core widgets desktop files"
    [ui]="core files gif image scheme shell widgets desktop placement profile artwork"
    [app]="core files gif image scheme shell ui widgets desktop placement profile artwork"
)
# Folders whose code is plain C++: no Qt, X11 or other library.
plain="core files gif profile"

include_lines() {  # folder
    grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*' \
        "$src/$1" || true
}

for dir in "$src"/*/; do
    folder=$(basename "$dir")
    if [[ -z "${allowed[$folder]+x}" ]]; then
        printf '%s: a folder the layering table does not know; add it with what it may include\n' "$folder"
        status=1
        continue
    fi
    ok="$folder ${allowed[$folder]}"
    while IFS= read -r line; do
        [[ -n "$line" ]] || continue
        target=$(sed -nE 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([A-Za-z0-9_]+)\/.*/\1/p' <<<"$line")
        [[ -n "$target" ]] || continue
        if [[ -n "${allowed[$target]+x}" && " $ok " != *" $target "* ]]; then
            printf '%s: may include only from %s\n%s\n' "$folder" "$ok" "$line"
            status=1
        fi
    done < <(include_lines "$folder")
    if [[ " $plain " == *" $folder "* ]]; then
        found=$(include_lines "$folder" | grep -E '#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]|q[a-z0-9_]+\.h>|qt|xcb|gif_lib|X11|gtest|gmock|benchmark)' || true)
        if [[ -n "$found" ]]; then
            printf '%s: uses no library but the standard one\n%s\n' "$folder" "$found"
            status=1
        fi
    fi
done
exit $status
