#!/usr/bin/env bash
# The user's regional settings as the command-line program reads them itself. It is linked
# statically and the test programs are not, and glibc reads a locale's data by another route
# there: under es_ES a SIGAD number takes a comma, under C a full stop, in the program too.
#   regional_in_program.sh MALTESOR_CLI
set -euo pipefail
cli=$1
if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
    echo "es_ES.UTF-8 is not installed"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# check LOCALE HOURS STATUS SAID: "comprobar" of a school whose one subject has HOURS hours.
check() {
    local locale=$1 hours=$2 expected_status=$3 said=$4
    printf '%s' '<?xml version="1.0" encoding="UTF-8"?>
<centro codigo="1" nombre="IES"><materias><dmaterias codigo="1" abrev="MAT" nombre="Matemáticas" codigo_actividad="DOC"/></materias><profesores><profesor codigo="2" abreviatura="AG" nombre="Ana"/></profesores><grupos><dgrupo codigo="3" nombre="1A"/></grupos><asignaturas><dasignatura cgrupo="3" casig="1" cprofe="2" nhoras="'"$hours"'"/></asignaturas></centro>
' >"$work/centro.xml"
    local out status=0
    out=$(LC_ALL=$locale LANG=$locale "$cli" comprobar "$work/centro.xml" 2>&1) || status=$?
    if [ "$status" != "$expected_status" ] || [[ "$out" != *"$said"* ]]; then
        echo "FAIL: $locale, nhoras=\"$hours\": status $status (expected $expected_status), output:"
        echo "$out"
        failures=$((failures + 1))
    fi
}

check es_ES.UTF-8 "2,5" 0 "La exportación se completaría"
check es_ES.UTF-8 "2.5" 2 "'2.5' no es un valor punto flotante válido"
check C "2.5" 0 "La exportación se completaría"
check C "2,5" 2 "'2,5' no es un valor punto flotante válido"

[ "$failures" -eq 0 ] && echo "ok: the program reads numbers by the user's locale"
exit $((failures > 0))
