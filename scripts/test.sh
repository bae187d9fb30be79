#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the whole test suite: in a plain build,
# then the Windows programs (built with MinGW-w64) and their tests under Wine, then the suite
# again built with AddressSanitizer and UndefinedBehaviorSanitizer. Any failure or sanitizer
# report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${QV_SKIP_INSTALL:-}" != 1 ]; then bash scripts/install-deps.sh; fi
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# The Windows programs, their installer and .zip, and their tests under Wine, with an X server
# of their own for the windows. They compare their tables with those of the plain build above.
bash scripts/build-windows.sh
(cd build-windows && ctest --output-on-failure -j"$jobs")

# The sanitizer build is made with Clang, so that the whole tree, tests and windows included, is
# also built by the second compiler, any warning of it failing the run. What the toolkit's own
# libraries do wrong underneath the windows is not ours to judge: tests/support/*.supp names it.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-asan -j"$jobs"
supp="$PWD/tests/support"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd build-asan && ctest --output-on-failure -j"$jobs")

# Each fuzz target for a short while on every run (scripts/fuzz.sh runs them as long as asked).
bash scripts/fuzz.sh "${QV_FUZZ_SECONDS:-45}"
