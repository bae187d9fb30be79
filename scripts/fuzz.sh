#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (in build-fuzz) and runs each for as many seconds as
# asked (default 60): the XML load with each converter's export, each write-back, the table
# reader on arbitrary bytes, the INI editor, the streamed loads against the whole tree. Seeds:
# the examples, the test fixtures and fuzz/seeds. Prints executions and crashes per target; any
# crash fails the run, its input kept in build-fuzz/crashes to become a regression test.
#   scripts/fuzz.sh [seconds] [target…]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
all=(fuzz_exportar_ferrondo fuzz_exportar_maltesor fuzz_importar_ferrondo fuzz_importar_maltesor fuzz_copia fuzz_tabla fuzz_ini)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
jobs=$(nproc)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_FUZZ=ON -DQV_BUILD_GUI=OFF -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"

# The seeds of each target: what its input is in the programs' own use.
seeds() {
    case "$1" in
        fuzz_exportar_*|fuzz_importar_*) echo "$root/examples $root/tests/data $root/fuzz/seeds/xml" ;;
        fuzz_copia) echo "$root/examples $root/tests/data $root/fuzz/seeds/xml $root/fuzz/seeds/copia" ;;
        fuzz_tabla) echo "$root/fuzz/seeds/tabla" ;;
        fuzz_ini) echo "$root/fuzz/seeds/ini" ;;
    esac
}
# The pieces of XML that the targets reading XML are given to put in (libFuzzer's -dict).
options() {
    case "$1" in
        fuzz_exportar_*|fuzz_importar_*|fuzz_copia) echo "-dict=$root/fuzz/seeds/xml.dict" ;;
    esac
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p build-fuzz/crashes build-fuzz/logs
summary=()
failed=0
for target in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    work=$(mktemp -d "${TMPDIR:-/tmp}/qv-fuzz-run-XXXXXX")
    log="build-fuzz/logs/$target.log"
    status=0
    # shellcheck disable=SC2046
    TMPDIR="$work" "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len=16384 -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$target-" $(options "$target") \
        "$corpus" $(seeds "$target") >"$log" 2>&1 || status=$?
    rm -rf "$work"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    crashes=0
    if [ "$status" -ne 0 ]; then
        crashes=1
        failed=1
        grep -E "^==[0-9]+==ERROR|^SUMMARY|runtime error|deadly signal|Test unit written" "$log" | head -5 >&2 || true
    fi
    summary+=("$(printf '%-26s %12s ejecuciones  %d fallos' "$target" "${runs:-?}" "$crashes")")
done
printf '%s\n' "${summary[@]}"
exit "$failed"
