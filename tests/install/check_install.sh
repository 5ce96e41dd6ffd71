#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_DIR STAGE_DIR APP_ID
# Installs BUILD_DIR into STAGE_DIR and checks the desktop entry, the metainfo, the file type,
# the icons and the manual page. Exits 77 (skipped) where the validators are not installed.
set -uo pipefail
cmake=$1 build=$2 stage=$3 id=$4

for tool in desktop-file-validate appstreamcli update-mime-database; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (Debian: desktop-file-utils, appstream, shared-mime-info)"
        exit 77
    fi
done

rm -rf "$stage"
if ! "$cmake" --install "$build" --prefix "$stage" >"$stage.log" 2>&1; then
    cat "$stage.log"
    echo "FAIL: cmake --install"
    exit 1
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

share=$stage/share
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
mime=$share/mime/packages/$id.xml
man=$share/man/man1/tintorel.1.gz
sizes=(16 24 32 48 64 128 256)

# The licence and the changes reach share/doc through the Debian package, not the install.
expected=("$stage/bin/tintorel" "$desktop" "$metainfo" "$mime" "$man"
    "$share/icons/hicolor/scalable/apps/$id.svg")
for size in "${sizes[@]}"; do
    expected+=("$share/icons/hicolor/${size}x$size/apps/$id.png")
done
for f in "${expected[@]}"; do
    [[ -s "$f" ]] || fail "not installed: ${f#"$stage"/}"
done
[[ -x "$stage/bin/tintorel" ]] || fail "bin/tintorel is not executable"

# Hints are advice; warnings and errors fail.
if [[ -f "$desktop" ]]; then
    out=$(desktop-file-validate "$desktop" 2>&1)
    status=$?
    if [[ $status -ne 0 ]] || grep -qE ': (warning|error):' <<<"$out"; then
        echo "$out"
        fail "desktop-file-validate"
    fi
    key() { sed -n "s/^$1=//p" "$desktop"; }
    [[ "$(key Exec)" == *" %F" ]] || fail "the desktop entry's Exec does not take files (%F): $(key Exec)"
    [[ "$(key Icon)" == "$id" ]] || fail "the desktop entry's Icon is not $id: $(key Icon)"
    [[ "$(key MimeType)" == *"application/x-tintorel-scheme;"* ]] ||
        fail "the desktop entry does not list application/x-tintorel-scheme: $(key MimeType)"
fi

if [[ -f "$metainfo" ]]; then
    if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
        echo "$out"
        fail "appstreamcli validate --no-net"
    fi
    grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
fi

# The type database built from the package must map *.tnr to the scheme type.
if [[ -f "$mime" ]]; then
    # It notes on its standard output that the staged folder is not searched; only failures count.
    if ! out=$(update-mime-database "$share/mime" 2>&1); then
        echo "$out"
        fail "update-mime-database"
    fi
    grep -qx '50:application/x-tintorel-scheme:\*\.tnr' "$share/mime/globs2" ||
        fail "*.tnr does not map to application/x-tintorel-scheme"
    grep -qx 'application/x-tintorel-scheme text/plain' "$share/mime/subclasses" ||
        fail "application/x-tintorel-scheme is not a sub-class of text/plain"
fi

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in "${sizes[@]}"; do
    png=$share/icons/hicolor/${size}x$size/apps/$id.png
    [[ -f "$png" ]] || continue
    # shellcheck disable=SC2207  # od prints plain numbers over two lines
    b=($(od -An -tu1 -N24 "$png"))
    if [[ "${b[*]:0:4}" != "137 80 78 71" ]]; then
        fail "${png#"$stage"/} is not a PNG"
        continue
    fi
    w=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
    h=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
    [[ $w -eq $size && $h -eq $size ]] || fail "${png#"$stage"/} is ${w}x$h"
done
svg=$share/icons/hicolor/scalable/apps/$id.svg
[[ -f "$svg" ]] && ! grep -q '<svg' "$svg" && fail "${svg#"$stage"/} is not an SVG"

if [[ -f "$man" ]]; then
    if ! page=$(gzip -dc "$man"); then
        fail "tintorel.1.gz is not gzipped"
    fi
    # Every option in troff's spelling, where "-" is written "\-".
    for option in help version print-tag print-css check-contrast; do
        grep -qF -- "\\-\\-${option//-/\\-}" <<<"$page" || fail "the manual page lacks --$option"
    done
    grep -qF -- '\-platform' <<<"$page" || fail "the manual page lacks Qt's -platform"
    grep -qF 'Tintorel.ini' <<<"$page" || fail "the manual page lacks the settings file"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed on the install in $stage"
    exit 1
fi
echo "the install in $stage passes"
