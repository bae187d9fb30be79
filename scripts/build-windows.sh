#!/usr/bin/env bash
# Builds Ferrondo and Maltesor for 64-bit Windows with Debian's MinGW-w64, everything from
# Debian's archive: the compiler, libxml2 from Debian's own source package, GoogleTest from
# the sources of Debian's googletest package. Builds into build-windows/ and leaves the
# installer and the .zip in build-windows/dist/. The tests then run under Wine:
#     (cd build-windows && ctest --output-on-failure)
# Set QV_SKIP_INSTALL=1 on a machine that already has the packages and libxml2's source.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
out=$src/build-windows
third=$out/third_party   # libxml2 and GoogleTest, built once and kept between builds
prefix=$third/prefix
toolchain=$src/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
mkdir -p "$out" "$third"

# --- Packages -----------------------------------------------------------------------------
# libxml2's source comes from the same suites as the machine's binary packages, through a
# deb-src entry in a sources file of the project's own; apt checks the signatures.
install_packages() {
    export DEBIAN_FRONTEND=noninteractive
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
    $SUDO tee /etc/apt/sources.list.d/quorvel-fuentes.sources >/dev/null <<EOF
# Source packages for the Windows build of Ferrondo and Maltesor (scripts/build-windows.sh).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $SUDO apt-get update -o DPkg::Lock::Timeout=900
    # Another installation may be running: wait for it rather than fail.
    $SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=900 \
        cmake make dpkg-dev xz-utils \
        g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
        googletest \
        wine wine64 xvfb xauth \
        nsis zip unzip \
        fp-compiler fp-units-misc fp-utils
}

# --- libxml2 ------------------------------------------------------------------------------
# Static, without iconv (windows-1252 comes from our own encoding handler), zlib, lzma,
# HTTP, FTP, Python or its own tests.
build_libxml2() {
    if [ -f "$prefix/lib/libxml2.a" ]; then return; fi
    local dl=$third/libxml2-download
    rm -rf "$dl" "$third/libxml2-src" "$third/libxml2-build"
    mkdir -p "$dl"
    # apt verifies the .dsc against the signed Release file; dpkg-source checks the tarballs
    # against the .dsc and applies Debian's patches.
    (cd "$dl" && apt-get source --download-only libxml2)
    local dsc
    dsc=$(ls "$dl"/libxml2_*.dsc | head -n 1)
    dpkg-source -x "$dsc" "$third/libxml2-src"
    cmake -S "$third/libxml2-src" -B "$third/libxml2-build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
        -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_TESTS=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF \
        -DLIBXML2_WITH_MODULES=OFF
    cmake --build "$third/libxml2-build" -j"$jobs"
    cmake --install "$third/libxml2-build"
}

# --- GoogleTest ---------------------------------------------------------------------------
build_googletest() {
    if [ -f "$prefix/lib/libgtest.a" ]; then return; fi
    rm -rf "$third/googletest-build"
    cmake -S /usr/src/googletest -B "$third/googletest-build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
    cmake --build "$third/googletest-build" -j"$jobs"
    cmake --install "$third/googletest-build"
}

if [ "${QV_SKIP_INSTALL:-}" != 1 ]; then install_packages; fi
build_libxml2
build_googletest

# --- Wine ---------------------------------------------------------------------------------
# A prefix of the build's own, made once (the first start is slow). No Mono or Gecko: the
# programs need neither, and their installers would ask.
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init
    wineserver --wait
fi

# --- The programs -------------------------------------------------------------------------
cmake -S "$src" -B "$out" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON \
    -DLibXml2_DIR="$(ls -d "$prefix"/lib/cmake/libxml2-*)" -DGTest_DIR="$prefix/lib/cmake/GTest" \
    -DQV_BUILD_GUI=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;WINEDLLOVERRIDES=$WINEDLLOVERRIDES;wine"
cmake --build "$out" -j"$jobs"

# --- Package ------------------------------------------------------------------------------
# The programs, their help files and icons, with the Spanish guide, as a folder, a .zip of it
# and an installer.
dist=$out/dist
stage="$dist/Ferrondo y Maltesor"
rm -rf "$dist"
mkdir -p "$stage"
contents=""
add_file() {  # path description
    cp "$1" "$stage/"
    contents+=$(printf '  %-19s %s' "$(basename "$1")" "$2")$'\n'
}
built() {  # name: the file of that name made by this build, if any
    find "$out" \( -path "$third" -o -path "$dist" -o -path "$WINEPREFIX" \) -prune \
        -o -type f -name "$1" -print | sort | head -n 1
}
for entry in \
    "Ferrondo.exe|Ferrondo en su ventana, la que abre Quorvel (Gestión Aula)" \
    "Maltesor.exe|Maltesor en su ventana, la que abre Quorvel (SIGAD)" \
    "ferrondo-cli.exe|Ferrondo en la línea de órdenes" \
    "maltesor-cli.exe|Maltesor en la línea de órdenes" \
    "GESTIONAULA.chm|la ayuda de Ferrondo (tecla F1)" \
    "SIGAD.chm|la ayuda de Maltesor (tecla F1)"; do
    file=$(built "${entry%%|*}")
    # A package without one of them would install a converter that cannot work or help.
    if [ -z "$file" ]; then
        echo "build-windows.sh: this build made no ${entry%%|*}; no package" >&2
        exit 1
    fi
    add_file "$file" "${entry#*|}"
done
add_file apps/win32/ferrondo.ico "el icono de Ferrondo"
add_file apps/win32/maltesor.ico "el icono de Maltesor"
contents+=$(printf '  %-19s %s' LEEME.txt "esta guía")
# The guide as Windows' own editor reads it best: Windows-1252, CRLF.
awk -v contents="$contents" '{ if ($0 == "@CONTENIDO@") print contents; else print }' \
    packaging/windows/LEEME.txt | iconv -f UTF-8 -t WINDOWS-1252 | sed 's/$/\r/' >"$stage/LEEME.txt"

(cd "$dist" && zip -qr ferrondo-maltesor-windows.zip "$(basename "$stage")")

list=$dist/archivos.nsh
: >"$list"
for f in "$stage"/*; do
    name=$(basename "$f")
    printf '!ifdef INSTALL_FILES\n    File "%s"\n!else\n    Delete "$INSTDIR\\%s"\n!endif\n' "$f" "$name" >>"$list"
done
makensis -V2 -DSTAGE="$stage" -DFILES="$list" -DOUTFILE="$dist/ferrondo-maltesor-instalador.exe" \
    packaging/windows/instalador.nsi
rm "$list"
echo "Paquetes en $dist:"
ls -1 "$dist"
