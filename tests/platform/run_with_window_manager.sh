#!/bin/sh
# Runs a test program on a virtual X server under the openbox window manager, on Qt's xcb
# platform. Exits 77 (skipped) where xvfb-run or openbox is not installed.
set -u

if [ "${1:-}" = "--inside" ]; then
    shift
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    exit $status
fi

for tool in xvfb-run openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed; install xvfb and openbox to run these tests"
        exit 77
    fi
done
# TINTOREL_XVFB_SCREEN picks another screen (width x height x depth).
exec xvfb-run -a -s "-screen 0 ${TINTOREL_XVFB_SCREEN:-1024x768x24}" "$0" --inside "$@"
