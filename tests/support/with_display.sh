#!/bin/bash
# Runs a command with a private X server of its own (Xvfb), as the X11 tests and the Windows
# programs under Wine need one to open their windows:  with_display.sh COMMAND [ARGUMENT...]
# Without Xvfb, or when no X server can start here, the command cannot run: this says so and
# exits with 77, which ctest reports as skipped, never as passed.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed (scripts/build-windows.sh installs it)"
    exit 77
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
# Wine opens every window through the desktop of its wineserver, which took the display of the
# process that started it: a server left by an earlier test would open this one's windows on a
# display gone by now, and creating a window fails. So this test starts with a server of its
# own and ends it before its display goes (the tests under Wine run one at a time).
stop_wine() {
    if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
    fi
    return 0
}
stop_wine
cleanup() {
    stop_wine
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The server tells its display through the descriptor once it accepts connections.
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "SKIP: no X server could start here: $(cat "$work/xvfb.log")"
        exit 77
    fi
    sleep 0.1
done
export DISPLAY=:$(head -1 "$work/display")
"$@"
