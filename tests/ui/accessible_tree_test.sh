#!/bin/sh
# Starts the program on a virtual X server with its own session bus and accessibility bus, and
# checks what a screen reader sees of its windows (accessible_tree_test.py). Exits 77
# (skipped) where a tool it needs is not installed.
set -u

program=$1
here=${0%/*}

skip() {
    echo "SKIPPED: $1; install xvfb, openbox, dbus-daemon, at-spi2-core and python3-pyatspi to run this test"
    exit 77
}

for tool in Xvfb openbox dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
# pyatspi comes with the system's Python, which need not be the first python3 on the path.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import pyatspi" >/dev/null 2>&1; then
        python=$candidate
        break
    fi
done
[ -n "$python" ] || skip "python3-pyatspi is not installed"
[ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] || skip "at-spi2-core is not installed"

exec "$here/../support/run_with_window_manager.sh" \
    dbus-run-session -- "$python" "$here/accessible_tree_test.py" "$program"
