#!/bin/bash
# One program as the timetabler runs it, on a private X server: a host window, the program
# started with a mode and the host's id, the dialogs answered with real key presses and mouse
# clicks, and the outcome read from Quorvel.ini beside the program. A second export whose
# dialog is cancelled must leave the first one's tables byte for byte.
#
#   end_to_end.sh ferrondo|maltesor PROGRAM HOST_WINDOW_PROGRAM DATA_DIR
#
# Without Xvfb, xdotool or xwininfo, or when no X server can start here, the test cannot run:
# it says so and exits with 77, which ctest reports as skipped, never as passed.
set -u
name=$1 program=$2 host_program=$3 data=$4
for tool in Xvfb xdotool xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
if [ "$name" = ferrondo ]; then
    title=Ferrondo input=$data/gestion_aula.xml
else
    title=Maltesor input=$data/sigad.xml
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL [$case_name]: $*" >&2; [ -f "$work/program.log" ] && cat "$work/program.log" >&2; exit 1; }

# Polls until the command succeeds; gives up after about 20 seconds so that a broken program
# fails the test instead of hanging it.
wait_until() {
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The server picks a free display and tells which through the descriptor.
case_name=setup
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_until test -s "$work/display"; then
    echo "SKIP: no X server could start here: $(cat "$work/xvfb.log")"
    exit 77
fi
export DISPLAY=:$(head -1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$host_program" 1024 768 >"$work/host.id" &
pids+=($!)
wait_until test -s "$work/host.id" || fail "the host window did not open"
host=$(head -1 "$work/host.id")

visible_window() { xdotool search --onlyvisible --name "$1" | head -1; }
has_visible_window() { [ -n "$(visible_window "$1")" ]; }
# The program's window among the host's children.
embedded_window() {
    xwininfo -children -id "0x$host" | awk '/"Exportar e importar datos entre Quorvel y/ {print $1; exit}'
}
is_embedded() { [ -n "$(embedded_window)" ]; }
# Clicks at x,y of the program's embedded window.
click_in_program() {
    local win x y
    win=$(embedded_window)
    x=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
}
# Gives the keyboard to a window and presses keys (or types text with "type").
keys_to() {
    local win
    win=$(visible_window "$1") || return 1
    [ -n "$win" ] || return 1
    xdotool windowfocus --sync "$win"
    shift
    xdotool "$@"
}
answer_file_dialog() {  # $1: the text to type, or empty to cancel
    wait_until has_visible_window '^Archivo XML$' || fail "no file dialog"
    if [ -n "$1" ]; then
        keys_to '^Archivo XML$' type --delay 20 "$1"
        keys_to '^Archivo XML$' key Return
    else
        keys_to '^Archivo XML$' key Escape
    fi
}
confirm_message() {
    wait_until has_visible_window "^$title\$" || fail "no message box titled $title"
    keys_to "^$title\$" key Return
    # A loaded machine (the sanitizer build) may take a moment to close it; a click meant for
    # the window behind it would meet the modal box instead and be lost.
    wait_until eval "! has_visible_window '^$title\$'" || fail "the message box titled $title did not close"
}
# Every file of the exchange folder with its checksum and its time of change, hidden ones
# included: tables written again with the same content (the same school, the same day) would
# pass the checksums alone.
tables_snapshot() {
    (cd "$1/ktemp" && find . -type f -printf '%p %T@\n' | LC_ALL=C sort &&
        find . -type f | LC_ALL=C sort | xargs -r md5sum)
}

# $1: case name (its folder: a later case of the same name runs in the same folder), $2: mode,
# $3: expected Transformado, $4: the tables afterwards (new: written; none: there are none;
# kept: byte for byte as before the run), then the steps to play.
run_case() {
    case_name=$1
    local mode=$2 expected=$3 tables=$4 dir=$work/$1
    shift 4
    mkdir -p "$dir/bin" "$dir/ktemp/sauce"
    cp "$program" "$dir/bin/"
    cp "$input" "$dir/ktemp/sauce/entrada.xml"
    rm -f "$dir/bin/Quorvel.ini"
    local before
    before=$(tables_snapshot "$dir")
    KTEMP=$dir/ktemp "$dir/bin/$(basename "$program")" "$mode" "$host" >"$work/program.log" 2>&1 &
    local pid=$!
    pids+=($pid)
    wait_until is_embedded || fail "the window is not a child of the host window 0x$host"
    "$@"
    wait_until eval "! kill -0 $pid" || fail "the program did not end"
    wait "$pid" || fail "the program ended with status $?"
    local ini=$dir/bin/Quorvel.ini
    [ -f "$ini" ] || fail "no Quorvel.ini beside the program"
    grep -qx '\[Transformadores\]' "$ini" || fail "no section [Transformadores]: $(cat "$ini")"
    grep -qx "Transformado=$expected" "$ini" || fail "expected Transformado=$expected: $(cat "$ini")"
    case $tables in
        new) [ -f "$dir/ktemp/ASIGNOMT.DBF" ] || fail "the export wrote no ASIGNOMT.DBF"
             [ "$(tables_snapshot "$dir")" != "$before" ] || fail "the export changed no table" ;;
        none) [ ! -e "$dir/ktemp/ASIGNOMT.DBF" ] || fail "a run that did not complete wrote tables" ;;
        kept) [ -f "$dir/ktemp/ASIGNOMT.DBF" ] || fail "the tables of the first export are gone"
              [ "$(tables_snapshot "$dir")" = "$before" ] ||
                  fail "the cancelled run changed the tables: $(diff <(echo "$before") <(tables_snapshot "$dir"))" ;;
    esac
    echo "ok: $name $case_name ($mode)"
}

# The steps of each case. Ferrondo starts its run by itself; Maltesor shows only the export
# panel, filling the window, and waits for its button (at 96,120, 89x25).
press_export() { [ "$name" = maltesor ] && click_in_program 140 132; return 0; }
press_salir() { click_in_program 300 212; }  # closeButton on the footer: 0,168 + 256,32 + half its size

completed() {
    press_export
    # Ferrondo's dialog opens in the exchange directory's sauce folder: the bare name is enough.
    if [ "$name" = ferrondo ]; then answer_file_dialog entrada.xml
    else answer_file_dialog "$(dirname "$work")/$(basename "$work")/$case_name/ktemp/sauce/entrada.xml"; fi
    confirm_message
}
cancelled() {
    press_export
    answer_file_dialog ""
    confirm_message
}
neither_word() {
    # Nothing starts: no dialog while the window waits to be closed.
    sleep 0.5
    has_visible_window '^Archivo XML$' && fail "a run started for a mode that is neither word"
    # F1 in the embedded window: no help file beside the program, which the user is told.
    click_in_program 20 200
    xdotool key F1
    confirm_message
    press_salir
}

run_case completed exportar 1 new completed
run_case cancelled EXPORTAR -1 none cancelled
run_case neither_word abrir 0 none neither_word
# Export, then export again and cancel the dialog: nothing converted, the timetabler told so
# (-1), the first export's tables untouched.
run_case export_then_cancel exportar 1 new completed
run_case export_then_cancel exportar -1 kept cancelled
