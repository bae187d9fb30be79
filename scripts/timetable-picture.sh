#!/usr/bin/env bash
# The timetable page of the Gestión Aula example, after the round trip, as a browser shows it:
# writes docs/horario-ferrondo.png with Debian's chromium and checks that the page loads whole.
# Usage: scripts/timetable-picture.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-horario-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/KTEMP"
cp examples/instituto-gestion-aula.xml "$work/"
"$build/apps/ferrondo-cli" exportar "$work/instituto-gestion-aula.xml" --ktemp "$work/KTEMP" >/dev/null
"$build/tools/qv-placement" "$work/KTEMP" >/dev/null
"$build/apps/ferrondo-cli" importar "$work/instituto-gestion-aula.xml" --ktemp "$work/KTEMP" >/dev/null
page="$work/ResultadoQuorvelinstituto-gestion-aula.html"
[ -f "$page" ] || "$build/tools/qv-horario" "$work/ResultadoQuorvelinstituto-gestion-aula.xml" >/dev/null

browser=(chromium --headless --no-sandbox --disable-gpu --hide-scrollbars)
# The page as the browser built it: the summary and the last grid must be there.
dom=$("${browser[@]}" --dump-dom "file://$page" 2>/dev/null)
grep -q 'id="resumen"' <<<"$dom" || { echo "La página no se ha cargado entera." >&2; exit 1; }
grep -q 'class="rejilla aula"' <<<"$dom" || { echo "Faltan las rejillas de las aulas." >&2; exit 1; }
"${browser[@]}" --window-size=1280,1100 --screenshot="$PWD/docs/horario-ferrondo.png" "file://$page" 2>/dev/null
echo "docs/horario-ferrondo.png"
