#!/bin/bash
# One converter as the timetabler runs it on Windows, under Wine: the stand-in host window
# starts it with a mode and the host's handle, checks that the converter's window became its
# child, plays the user's part in the dialogs and prints Quorvel.ini, which is checked here.
# Needs an X server (DISPLAY).
#
#   end_to_end.sh ferrondo|maltesor PROGRAM.exe HOST.exe DATA_DIR WINE_COMMAND...
set -u
name=$1 program=$2 host=$3 data=$4
shift 4
wine_command=("$@")
if [ "$name" = ferrondo ]; then input=$data/gestion_aula.xml; else input=$data/sigad.xml; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case_name=setup
fail() {
    echo "FAIL [$name $case_name]: $*" >&2
    [ -f "$work/host.log" ] && cat "$work/host.log" >&2
    exit 1
}
# A path as the Windows programs see it: this machine's root is drive Z:.
win() { printf 'Z:%s' "$1" | tr / '\\'; }

run_case() {  # case name, mode, expected Transformado, expected message, host options...
    case_name=$1
    local mode=$2 expected=$3 message=$4 dir=$work/$1
    shift 4
    mkdir -p "$dir/bin" "$dir/ktemp/sauce"
    cp "$program" "$dir/bin/"
    cp "$input" "$dir/ktemp/sauce/entrada.xml"
    local options=("$@")
    # Maltesor shows the requested panel and waits for its button; Ferrondo starts by itself.
    if [ "$name" = maltesor ] && [ "$mode" != abrir ]; then options+=(--aceptar); fi
    KTEMP=$(win "$dir/ktemp") "${wine_command[@]}" "$host" "$(win "$dir/bin/$(basename "$program")")" \
        "$mode" "${options[@]}" >"$work/host.log" 2>&1 || fail "the host window ended with status $?"
    grep -q "es hija de la ventana anfitriona" "$work/host.log" ||
        fail "the converter's window did not become a child of the host's"
    grep -q "El conversor terminó con estado 0" "$work/host.log" || fail "the converter failed"
    local ini=$dir/bin/Quorvel.ini
    [ -f "$ini" ] || fail "no Quorvel.ini beside the program"
    tr -d '\r' <"$ini" | grep -qx '\[Transformadores\]' || fail "no section [Transformadores]"
    tr -d '\r' <"$ini" | grep -qx "Transformado=$expected" || fail "expected Transformado=$expected"
    if [ -n "$message" ]; then
        grep -q "Mensaje «.*»: .*$message" "$work/host.log" || fail "no message «$message»"
    fi
    if [ "$expected" = 1 ]; then
        [ -f "$dir/ktemp/ASIGNOMT.DBF" ] || fail "the export wrote no ASIGNOMT.DBF"
    else
        [ ! -e "$dir/ktemp/ASIGNOMT.DBF" ] || fail "a run that did not complete wrote tables"
    fi
    echo "ok: $name $case_name (Transformado=$expected)"
}

# The run closes the window by itself after its one message; should it stop on an error
# instead, the host closes the window after that message, and the check of Quorvel.ini fails.
run_case completed exportar 1 "Proceso finalizado" --cerrar-tras 1 \
    --archivo "$(win "$work/completed/ktemp/sauce/entrada.xml")"
run_case cancelled EXPORTAR -1 "No existe archivo" --cerrar-tras 1 --cancelar
run_case neither_word abrir 0 "" --cerrar
