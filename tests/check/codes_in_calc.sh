#!/usr/bin/env bash
# The codes file opens in LibreOffice Calc as it is: Calc finds the character set by the file's
# byte-order mark (none is named to it), splits the fields at commas and takes the double quotes
# as CSV's, and its cells are the header, the codes and the names with their accents, commas and
# quotes. Calc's cells are written out again one a tab, unquoted, to be compared.
# Exits 77 (ctest: skipped, never passed) when LibreOffice is not installed.
# Usage: codes_in_calc.sh FERRONDO_CLI MALTESOR_CLI DATA_DIR
set -euo pipefail
ferrondo=$1 maltesor=$2 data=$3

if ! command -v soffice >/dev/null 2>&1; then
    echo "LibreOffice (soffice) no está instalado: prueba omitida"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ktemp" "$work/calc"
KTEMP="$work/ktemp" "$ferrondo" comprobar "$data/ga_report.xml" --codigos "$work/gestion.csv" >/dev/null
KTEMP="$work/ktemp" "$maltesor" comprobar "$data/sigad_report.xml" --codigos "$work/sigad.csv" >/dev/null

# A profile of its own, so that nothing a user set in Calc decides how the file is read.
HOME="$work" soffice --headless --norestore "-env:UserInstallation=file://$work/perfil" \
    --infilter='CSV:44,34,,1' --convert-to 'csv:Text - txt - csv (StarCalc):9,,76,1' \
    --outdir "$work/calc" "$work/gestion.csv" "$work/sigad.csv" >"$work/soffice.log" 2>&1 || {
    cat "$work/soffice.log"
    exit 1
}

status=0
check() {
    local file=$1 expected=$2
    if [ ! -f "$work/calc/$file" ]; then
        echo "Calc no ha leído $file:"
        cat "$work/soffice.log"
        status=1
    elif ! diff -u <(printf '%s' "$expected") "$work/calc/$file"; then
        echo "Las celdas de $file no son las esperadas"
        status=1
    fi
}
tab=$'\t'
check gestion.csv "tabla${tab}código${tab}nombre${tab}identificador
ASIGNOMT${tab}Lengua${tab}Lengua${tab}
ASIGNOMT${tab}Chino ?${tab}Chino ?${tab}
PROFT${tab}PEREZ${tab}Pérez \"el Viejo\", José${tab}
PROFT${tab}perez1${tab}Pérez Martínez de la Fuente y Sánchez-Villalobos, Luis María de los Ángeles del${tab}
"
check sigad.csv "tabla${tab}código${tab}nombre${tab}identificador
ASIGNOMT${tab}MAT${tab}Matemáticas${tab}1
ASIGNOMT${tab}MAT1${tab}Matemáticas ?${tab}2
ASIGNOMT${tab}LECT${tab}Materia Lectiva de Docencia Directa${tab}LECT
PROFT${tab}LPEREZ${tab}Luis, Pérez Gil${tab}20
"
exit $status
