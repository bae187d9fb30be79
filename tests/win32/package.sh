#!/bin/bash
# The package that scripts/build-windows.sh leaves in build-windows/dist/: the .zip holds the
# programs of this build, both help files, both icons and the Spanish guide; the installer,
# run silently under Wine, puts the same files into the timetabler's folder, and its
# uninstaller takes out those files and nothing of the timetabler's.
#
#   package.sh DIST_DIR FERRONDO.exe MALTESOR.exe FERRONDO_CLI.exe MALTESOR_CLI.exe WINE_COMMAND...
set -u
dist=$1 ferrondo=$2 maltesor=$3 ferrondo_cli=$4 maltesor_cli=$5
shift 5
wine_command=("$@")
zip=$dist/ferrondo-maltesor-windows.zip
installer=$dist/ferrondo-maltesor-instalador.exe
folder="Ferrondo y Maltesor"
expected=(Ferrondo.exe Maltesor.exe ferrondo-cli.exe maltesor-cli.exe GESTIONAULA.chm SIGAD.chm
          ferrondo.ico maltesor.ico LEEME.txt)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for f in "$zip" "$installer"; do
    [ -f "$f" ] || { echo "FAIL: no $f; scripts/build-windows.sh makes the package" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win() { printf 'Z:%s' "$1" | tr / '\\'; }

# --- The .zip -----------------------------------------------------------------------------
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
wanted=$(printf "$folder/%s\n" "${expected[@]}" | sort)
if [ "$listed" != "$wanted" ]; then
    fail "the .zip holds other files than expected:"
    diff <(echo "$wanted") <(echo "$listed") >&2
fi
unzip -q "$zip" -d "$work/zip" || fail "the .zip does not extract"
files=$work/zip/$folder

# The programs of this build, not those of an earlier one.
for built in "$ferrondo" "$maltesor" "$ferrondo_cli" "$maltesor_cli"; do
    name=$(basename "$built")
    [ -f "$files/$name" ] || continue
    cmp -s "$built" "$files/$name" || fail "$name in the .zip is not the one built; run scripts/build-windows.sh"
    [ "$(head -c 2 "$files/$name")" = MZ ] || fail "$name is not a Windows program"
done
for chm in GESTIONAULA.chm SIGAD.chm; do
    [ ! -f "$files/$chm" ] || [ "$(head -c 4 "$files/$chm")" = ITSF ] || fail "$chm is not compiled HTML Help"
done
for ico in ferrondo.ico maltesor.ico; do
    [ ! -f "$files/$ico" ] || [ "$(head -c 4 "$files/$ico" | od -An -tx1 | tr -d ' ')" = 00000100 ] ||
        fail "$ico is not an icon"
done
# The guide as Windows' Notepad reads it: Windows-1252, CRLF, every file of the package named.
guide=$files/LEEME.txt
if [ -f "$guide" ]; then
    iconv -f WINDOWS-1252 -t UTF-8 "$guide" >"$work/guide" || fail "LEEME.txt is not Windows-1252"
    grep -q 'Dónde instalarlos' "$work/guide" || fail "LEEME.txt lost its accents"
    [ "$(grep -c $'\r$' "$guide")" = "$(wc -l <"$guide")" ] || fail "LEEME.txt has lines without CRLF"
    grep -q '@CONTENIDO@' "$guide" && fail "LEEME.txt still has the placeholder of its contents"
    for name in "${expected[@]}"; do
        grep -q "^  $name " "$work/guide" || fail "LEEME.txt does not name $name"
    done
fi

# --- The installer ------------------------------------------------------------------------
# Into a folder that already holds the timetabler's own files, which must stay.
target=$work/Quorvel
mkdir -p "$target"
echo programa >"$target/Quorvel.exe"
printf '[Transformadores]\r\nTransformado=1\r\n' >"$target/Quorvel.ini"
"${wine_command[@]}" "$installer" /S "/D=$(win "$target")" >"$work/out" 2>&1 ||
    fail "the installer ended with status $?: $(cat "$work/out")"
uninstaller="Desinstalar Ferrondo y Maltesor.exe"
for name in "${expected[@]}"; do
    if [ ! -f "$target/$name" ]; then fail "the installer did not install $name"; continue; fi
    cmp -s "$files/$name" "$target/$name" || fail "the installer installed another $name than the .zip's"
done
[ -f "$target/$uninstaller" ] || fail "the installer left no uninstaller"

# _?= runs the uninstaller where it is and waits for it.
"${wine_command[@]}" "$target/$uninstaller" /S "_?=$(win "$target")" >"$work/out" 2>&1 ||
    fail "the uninstaller ended with status $?: $(cat "$work/out")"
rm -f "$target/$uninstaller"  # run in place, it cannot delete itself
left=$(cd "$target" && ls -A | sort | tr '\n' ' ')
[ "$left" = "Quorvel.exe Quorvel.ini " ] || fail "after uninstalling, the folder holds: $left"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "ok: the .zip and the installer hold ${expected[*]}"
