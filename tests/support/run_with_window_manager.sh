#!/bin/bash
# Runs a test program on a virtual X server of its own under the openbox window manager, on
# Qt's xcb platform. Exits 77 (skipped) where Xvfb or openbox is not installed.
#
# The server picks a free display itself (-displayfd), so programs run side by side never share
# one, and the program starts only once openbox has taken over the screen.
set -u

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed; install xvfb and openbox to run these tests"
        exit 77
    fi
done

work=$(mktemp -d)
server=
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${TINTOREL_XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
read -r -t 20 number <"$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"

openbox --sm-disable --startup "touch $work/ready" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 200); do
    [ -e "$work/ready" ] && break
    sleep 0.05
done
[ -e "$work/ready" ] || { echo "openbox did not start"; exit 1; }

QT_QPA_PLATFORM=xcb "$@"
