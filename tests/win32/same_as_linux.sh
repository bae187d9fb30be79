#!/bin/bash
# Both converters on the example schools, once with the Linux programs and once with the .exe
# under Wine, under Spanish regional settings: the exchange tables of an export must be equal
# byte for byte (a table's header carries the day it was written, which may differ), and the
# files an import writes from the same SOLUC must be equal (but for the moment of the import
# that a SIGAD result records). The tools that go with them do the same under Wine: the
# stand-in timetabler places the same timetable, qv-tabla shows the same records and qv-horario
# writes the same page.
#
#   same_as_linux.sh LINUX_BUILD_DIR FERRONDO_CLI.exe MALTESOR_CLI.exe QV_PLACEMENT.exe QV_TABLA.exe
#                    QV_HORARIO.exe EXAMPLES_DIR WINE_COMMAND...
set -u
linux=$1 ferrondo_exe=$2 maltesor_exe=$3 placement_exe=$4 tabla_exe=$5 horario_exe=$6 examples=$7
shift 7
wine_command=("$@")

for tool in apps/ferrondo-cli apps/maltesor-cli tools/qv-placement tools/qv-tabla tools/qv-horario; do
    if [ ! -x "$linux/$tool" ]; then
        echo "FAIL: no Linux program $linux/$tool to compare with; build it first (cmake --build build)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }
# A path as the Windows programs see it: this machine's root is drive Z:.
win() { printf 'Z:%s' "$1" | tr / '\\'; }

# Equal bytes, leaving out bytes 2 to 4 of a dBase table (year, month and day of its writing).
same_bytes() {  # linux-file windows-file
    local size_l size_w
    size_l=$(stat -c %s "$1") size_w=$(stat -c %s "$2")
    if [ "$size_l" != "$size_w" ]; then
        echo "$size_l bytes on Linux, $size_w on Windows"
        return 1
    fi
    local skip=0
    case "${1##*.}" in DBF|dbf) skip=1 ;; esac
    local differences
    differences=$(cmp -l "$1" "$2" | awk -v skip="$skip" '!(skip && $1 >= 2 && $1 <= 4)' | head -n 5)
    if [ -n "$differences" ]; then
        echo "differing bytes (offset from 1, octal Linux, octal Windows):"
        echo "$differences"
        return 1
    fi
}

# Every file of both folders present in both and equal; their names in $compared.
same_folders() {  # linux-dir windows-dir what
    local names
    names=$( (cd "$1" && find . -maxdepth 1 -type f -printf '%f\n'; cd "$2" && find . -maxdepth 1 -type f -printf '%f\n') | sort -u)
    [ -n "$names" ] || fail "$3: no file written"
    local name why
    for name in $names; do
        if [ ! -f "$1/$name" ]; then fail "$3: $name written only on Windows"; continue; fi
        if [ ! -f "$2/$name" ]; then fail "$3: $name written only on Linux"; continue; fi
        local linux_file=$1/$name windows_file=$2/$name
        # A SIGAD result carries the moment of the import in the user's own short date and long
        # time formats: both must have one, whatever its value.
        if grep -q 'fecha_exportacion="' "$linux_file" "$windows_file"; then
            for side in linux windows; do
                local file=${side}_file
                grep -Eq 'fecha_exportacion="[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}"' "${!file}" ||
                    fail "$3: $name from $side has no date and time of the import"
                sed 's/fecha_exportacion="[^"]*"/fecha_exportacion=""/' "${!file}" >"$work/$side.$name"
                printf -v "$file" '%s' "$work/$side.$name"
            done
        fi
        why=$(same_bytes "$linux_file" "$windows_file") || fail "$3: $name differs: $why"
    done
    compared=$(echo "$names" | tr '\n' ' ')
}

compare() {  # name exe example-file
    local name=$1 exe=$2 example=$3 input_name
    input_name=$(basename "$example")
    # Folders named as people name them, not only in ASCII: the programs must find their files
    # by the names given on the command line.
    local l="$work/$name/linux/Jefatura de Estudios Ramón" w="$work/$name/windows/Jefatura de Estudios Ramón"
    mkdir -p "$l/KTEMP" "$w/KTEMP"
    cp "$example" "$l/$input_name"
    cp "$example" "$w/$input_name"

    case_name="$name exportar"
    LC_ALL=es_ES.UTF-8 "$linux/apps/$name-cli" exportar "$l/$input_name" --ktemp "$l/KTEMP" >"$work/out" 2>&1 ||
        { fail "Linux export ended with status $?: $(cat "$work/out")"; return; }
    LC_ALL=es_ES.UTF-8 LANG=es_ES.UTF-8 "${wine_command[@]}" "$exe" exportar "$(win "$w/$input_name")" \
        --ktemp "$(win "$w/KTEMP")" >"$work/out" 2>&1 ||
        { fail "Windows export ended with status $?: $(cat "$work/out")"; return; }
    same_folders "$l/KTEMP" "$w/KTEMP" "exportar"
    echo "$name, compared after exportar: $compared"

    # The same timetable for both imports, placed by the stand-in timetabler of each side.
    case_name="$name importar"
    "$linux/tools/qv-placement" "$l/KTEMP" >"$work/out" 2>&1 ||
        { fail "Linux placement ended with status $?: $(cat "$work/out")"; return; }
    "${wine_command[@]}" "$placement_exe" "$(win "$w/KTEMP")" >"$work/out" 2>&1 ||
        { fail "Windows placement ended with status $?: $(cat "$work/out")"; return; }
    local why
    why=$(same_bytes "$l/KTEMP/SOLUC.DBF" "$w/KTEMP/SOLUC.DBF") || fail "SOLUC.DBF differs: $why"
    LC_ALL=es_ES.UTF-8 "$linux/apps/$name-cli" importar "$l/$input_name" --ktemp "$l/KTEMP" >"$work/out" 2>&1 ||
        { fail "Linux import ended with status $?: $(cat "$work/out")"; return; }
    LC_ALL=es_ES.UTF-8 LANG=es_ES.UTF-8 "${wine_command[@]}" "$exe" importar "$(win "$w/$input_name")" \
        --ktemp "$(win "$w/KTEMP")" >"$work/out" 2>&1 ||
        { fail "Windows import ended with status $?: $(cat "$work/out")"; return; }
    [ -f "$l/ResultadoQuorvel$input_name" ] || fail "the Linux import wrote no ResultadoQuorvel$input_name"
    same_folders "$l" "$w" "importar"
    echo "$name, compared after importar: $compared"

    # The console writes its lines with CR LF on Windows.
    case_name="$name qv-tabla"
    "$linux/tools/qv-tabla" --formato csv "$l/KTEMP/SOLUC.DBF" >"$work/tabla.linux" 2>&1 ||
        fail "Linux qv-tabla ended with status $?: $(cat "$work/tabla.linux")"
    "${wine_command[@]}" "$tabla_exe" --formato csv "$(win "$w/KTEMP/SOLUC.DBF")" 2>&1 |
        sed 's/\r$//' >"$work/tabla.windows"
    local status=${PIPESTATUS[0]}
    [ "$status" -eq 0 ] || fail "Windows qv-tabla ended with status $status: $(cat "$work/tabla.windows")"
    [ -s "$work/tabla.linux" ] || fail "Linux qv-tabla showed nothing"
    cmp -s "$work/tabla.linux" "$work/tabla.windows" || fail "the records shown differ"

    case_name="$name qv-horario"
    local page="Horario de Peñalara.html"
    "$linux/tools/qv-horario" "$l/ResultadoQuorvel$input_name" --salida "$l/$page" >"$work/out" 2>&1 ||
        fail "Linux qv-horario ended with status $?: $(cat "$work/out")"
    "${wine_command[@]}" "$horario_exe" "$(win "$w/ResultadoQuorvel$input_name")" --salida "$(win "$w/$page")" \
        >"$work/out" 2>&1 || fail "Windows qv-horario ended with status $?: $(cat "$work/out")"
    if [ -f "$l/$page" ] && [ -f "$w/$page" ]; then
        why=$(same_bytes "$l/$page" "$w/$page") || fail "the page differs: $why"
    else
        fail "no page \"$page\" written on $([ -f "$l/$page" ] && echo Windows || echo Linux)"
    fi
    echo "$name, the tools compared: qv-placement, qv-tabla, qv-horario"
}

compare ferrondo "$ferrondo_exe" "$examples/instituto-gestion-aula.xml"
compare maltesor "$maltesor_exe" "$examples/instituto-sigad.xml"
if [ "$failures" -ne 0 ]; then
    echo "$failures difference(s) between the Linux and the Windows programs" >&2
    exit 1
fi
echo "ok: the Windows programs wrote the same files as the Linux ones"
