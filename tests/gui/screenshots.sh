#!/bin/bash
# Pictures of both windows for the documentation, taken on a private X server.
#   screenshots.sh SCREENSHOT_TOOL OUTPUT_DIR EXAMPLE_SCHOOL_XML
set -eu
tool=$1 out=$2 school=$3
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 800x500x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb "$tool" "$out" "$school"
