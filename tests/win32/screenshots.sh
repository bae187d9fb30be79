#!/bin/bash
# Pictures of both Windows programs under Wine, for the documentation. Needs xwd (x11-apps)
# and netpbm, installed when missing.
#
# Only the windows on their own: Wine does not draw a window that another program has made a
# child of its own (it stays in the window tree, and gets its messages, but nothing of it shows),
# so a picture of the window embedded under Wine would show the host's window alone.
#
#   screenshots.sh FERRONDO.exe MALTESOR.exe OUTPUT_DIR WINE_COMMAND...
set -eu
ferrondo=$1 maltesor=$2 out=$3
shift 3
wine_command=("$@")
if ! command -v xwd >/dev/null || ! command -v xwdtopnm >/dev/null; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends x11-apps netpbm
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

# The X window of the top-level window with that title.
window_titled() { xwininfo -root -tree | awk -v t="\"$1\"" 'index($0, t) {print $1; exit}'; }
wait_for_window() {
    until [ -n "$(window_titled "$1")" ]; do sleep 0.2; done
    sleep 1  # painted
}
picture() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"; echo "$2"; }

shoot() {  # name program caption
    local name=$1 program=$2 caption=$3
    mkdir -p "$work/$name"
    cp "$program" "$work/$name/"
    local exe=$work/$name/$(basename "$program")

    "${wine_command[@]}" "$exe" >/dev/null 2>&1 &
    local pid=$!
    pids+=($pid)
    wait_for_window "$caption"
    picture "$(window_titled "$caption")" "$out/windows-$name.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

shoot ferrondo "$ferrondo" "Exportar e importar datos entre Quorvel y Gestión Aula "
shoot maltesor "$maltesor" "Exportar e importar datos entre Quorvel y SIGAD"
