#!/bin/bash
# Makes the Windows icons of both programs (apps/win32/*.ico) from their SVG pictures in
# apps/gui/share, at the sizes Windows shows: 16, 24, 32, 48 and 256 pixels.
# Needs librsvg2-bin (rsvg-convert) and icoutils (icotool); run it after changing a picture.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v rsvg-convert >/dev/null || ! command -v icotool >/dev/null; then
    apt-get install -y librsvg2-bin icoutils
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for prog in ferrondo maltesor; do
    pngs=()
    for size in 16 24 32 48 256; do
        rsvg-convert -w $size -h $size -o "$work/$prog-$size.png" "$root/apps/gui/share/$prog.svg"
        pngs+=("$work/$prog-$size.png")
    done
    # The largest one stays PNG-compressed inside the icon, as Windows expects.
    icotool -c -o "$root/apps/win32/$prog.ico" "${pngs[@]:0:4}" -r "${pngs[4]}"
done
