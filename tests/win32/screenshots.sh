#!/bin/bash
# Pictures of both Windows programs under Wine, alone and embedded in the stand-in host
# window, for the documentation. Needs xwd (x11-apps) and netpbm, installed when missing.
#
#   screenshots.sh FERRONDO.exe MALTESOR.exe HOST.exe OUTPUT_DIR WINE_COMMAND...
set -eu
ferrondo=$1 maltesor=$2 host=$3 out=$4
shift 4
wine_command=("$@")
if ! command -v xwd >/dev/null || ! command -v xwdtopnm >/dev/null; then
    apt-get install -y x11-apps netpbm
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 800x500x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
win() { printf 'Z:%s' "$1" | tr / '\\'; }

# The X window of the top-level window with that title.
window_titled() { xwininfo -root -tree | awk -v t="\"$1\"" 'index($0, t) {print $1; exit}'; }
wait_for_window() {
    until [ -n "$(window_titled "$1")" ]; do sleep 0.2; done
    sleep 1  # painted
}
picture() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"; echo "$2"; }

shoot() {  # name program embedded-mode caption
    local name=$1 program=$2 mode=$3 caption=$4
    mkdir -p "$work/$name"
    cp "$program" "$work/$name/"
    local exe=$work/$name/$(basename "$program")

    # Alone: the program's own top-level window.
    "${wine_command[@]}" "$exe" >/dev/null 2>&1 &
    local pid=$!
    pids+=($pid)
    wait_for_window "$caption"
    picture "$(window_titled "$caption")" "$out/windows-$name.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true

    # Embedded: the host's window with the converter inside it, closed after the picture.
    "${wine_command[@]}" "$host" "$(win "$exe")" "$mode" \
        --cerrar-cuando-exista "$(win "$work/$name/hecho")" >"$work/$name/host.log" 2>&1 &
    pid=$!
    pids+=($pid)
    until grep -q "es hija" "$work/$name/host.log"; do sleep 0.2; done
    wait_for_window "Quorvel (sustituto)"
    picture "$(window_titled "Quorvel (sustituto)")" "$out/windows-$name-embedded.png"
    touch "$work/$name/hecho"
    wait "$pid"
}

shoot ferrondo "$ferrondo" abrir "Exportar e importar datos entre Quorvel y Gestión Aula "
shoot maltesor "$maltesor" exportar "Exportar e importar datos entre Quorvel y SIGAD"
