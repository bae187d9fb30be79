#!/usr/bin/env bash
# The round trip of both converters on the example schools, headless: export, placement by the
# stand-in timetabler, import. Usage: scripts/round-trip.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-ida-y-vuelta-XXXXXX")
status=0

run() {  # program school-file
    local program=$1 input=$2 name
    name=$(basename "$input")
    local dir="$work/$program" ktemp="$work/$program/KTEMP"
    mkdir -p "$ktemp"
    cp "$input" "$dir/$name"
    echo "=== $program: exportar $name"
    "$build/apps/$program-cli" exportar "$dir/$name" --ktemp "$ktemp"
    echo "=== Colocación (sustituto de Quorvel)"
    local placed
    placed=$("$build/tools/qv-placement" "$ktemp" | tee /dev/stderr | sed -n 's/^Colocaciones escritas en SOLUC: //p')
    echo "=== $program: importar $name"
    "$build/apps/$program-cli" importar "$dir/$name" --ktemp "$ktemp"
    local output="$dir/ResultadoQuorvel$name" xpath
    if [ "$program" = ferrondo ]; then xpath='count(/datosGHC/horario/tramo)'; else xpath='count(/centro/solucion_horario/dsolucion)'; fi
    local back
    back=$(xmllint --xpath "$xpath" "$output")
    echo "Archivo de salida: $output"
    if [ "$back" = "$placed" ]; then
        echo "Todas las colocaciones han vuelto: $back de $placed."
    else
        echo "FALTAN colocaciones: han vuelto $back de $placed."
        status=1
    fi
    echo
}

run ferrondo examples/instituto-gestion-aula.xml 2>&1
run maltesor examples/instituto-sigad.xml 2>&1
echo "Resultados en $work"
exit $status
