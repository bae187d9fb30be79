#!/bin/bash
# Runs clang-tidy with the project's .clang-tidy over the project's own sources (not the tests,
# the fuzz targets or the benchmarks), using the compile commands of a build folder.
#   scripts/tidy.sh [BUILD_DIR]     default: build (configured by scripts/test.sh or cmake)
# Exit status 1 when clang-tidy reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if ! command -v run-clang-tidy >/dev/null || ! command -v clang-tidy >/dev/null; then
    echo "tidy.sh: clang-tidy is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Generated sources (Qt's moc) need their build step first.
cmake --build "$build" --target qv_gui_autogen -j"$(nproc)" >/dev/null 2>&1 || true
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
    "$PWD/(base|xml|tables|shell|gestion_aula|sigad|apps/ferrondo-cli|apps/maltesor-cli|apps/gui|tools)/" \
    >"$log" 2>&1 || true
# Only the findings, each with its place and check. run-clang-tidy colours its output; the
# colours are taken out first.
findings="$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u || true)"
if [ -n "$findings" ]; then
    echo "$findings"
    echo "tidy.sh: clang-tidy found $(echo "$findings" | wc -l) problems" >&2
    exit 1
fi
echo "tidy.sh: no findings"
