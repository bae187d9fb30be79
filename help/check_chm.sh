#!/bin/bash
# Checks a compiled help file against the folder it was compiled from:
#   check_chm.sh FILE.chm FOLDER TOPIC CONTEXT
# - the archive holds every page, style sheet and picture of FOLDER, and its contents (.hhc)
#   and index (.hhk);
# - its table of contents, read back from the archive, leads to every page;
# - help context CONTEXT opens TOPIC.
set -u
chm=$1 folder=$2 topic=$3 context=$4
name=$(basename "$chm" .chm)
status=0
fail() { echo "FAIL $name: $*" >&2; status=1; }

[ -s "$chm" ] || { echo "FAIL $name: $chm is missing or empty" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

chmls --no-page -n list "$chm" >"$work/list" 2>&1 || fail "chmls cannot list the file"
for file in "$folder"/*.html "$folder"/*.css "$folder"/*.png "$folder/$name.hhc" "$folder/$name.hhk"; do
    grep -qxF "/$(basename "$file")" "$work/list" || fail "$(basename "$file") is not in the archive"
done

chmls extracttoc "$chm" "$work/toc" >/dev/null 2>&1
[ -s "$work/toc" ] || fail "the archive has no table of contents"
for page in "$folder"/*.html; do
    grep -qiF "value=\"$(basename "$page")\"" "$work/toc" 2>/dev/null ||
        fail "the table of contents does not lead to $(basename "$page")"
done

# chmls writes the map as map.h (#define IDH_n n) and map.ali (IDH_n=topic) in the current
# folder. The topic must be the page's path inside the archive: a path from the machine that
# compiled the file leads the viewer nowhere.
cp "$chm" "$work/map.chm"
(cd "$work" && chmls extractalias map.chm map IDH_ >/dev/null 2>&1)
grep -qx "#define IDH_$context $context" "$work/map.h" 2>/dev/null ||
    fail "help context $context is not in the context map"
grep -qx "IDH_$context=$topic" "$work/map.ali" 2>/dev/null ||
    fail "help context $context does not open $topic ($(grep "^IDH_$context=" "$work/map.ali" 2>/dev/null))"
[ $status -eq 0 ] && echo "$name.chm: $(grep -c '^/[^#$]' "$work/list") entries; contents and context $context → $topic"
exit $status
