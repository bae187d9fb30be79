#!/usr/bin/env bash
# Installs what the project needs to build and test, from Debian's archive.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# clang and libfuzzer-14-dev build the fuzz targets (scripts/fuzz.sh), clang-tidy checks the code
# (scripts/tidy.sh); valgrind and linux-perf count the instructions that qv-bench reports.
# libreoffice-calc-nogui is Calc without its windows, with which a test opens the codes file as a
# spreadsheet (tests/check/codes_in_calc.sh).
# fp-compiler and fp-units-misc build the help compiler on Free Pascal's CHM library; fp-utils
# brings chmls, with which the tests read the compiled help back.
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake pkg-config \
    libxml2-dev libxml2-utils \
    libgtest-dev googletest \
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n \
    xvfb x11-utils xdotool fonts-liberation libx11-dev \
    locales \
    fp-compiler fp-units-misc fp-utils \
    clang clang-tidy libfuzzer-14-dev \
    valgrind linux-perf \
    libreoffice-calc-nogui
# The SIGAD converter formats numbers and dates by the user's locale; its tests run under es_ES.
if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
    $SUDO sed -i 's/^# *es_ES.UTF-8 UTF-8/es_ES.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^es_ES.UTF-8 UTF-8' /etc/locale.gen || echo 'es_ES.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen
fi
