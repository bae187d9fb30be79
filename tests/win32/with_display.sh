#!/bin/bash
# Runs a command with a private X server of its own (Xvfb), as the Windows programs under
# Wine need one to open their windows:  with_display.sh COMMAND [ARGUMENT...]
set -u
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The server tells its display through the descriptor once it accepts connections.
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=:$(head -1 "$work/display")
"$@"
