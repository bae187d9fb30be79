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

# The sanitizer build leaves the windows out: the toolkit's own allocations are not ours to judge.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_GUI=OFF
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd build-asan && ctest --output-on-failure -j"$jobs")

# Each fuzz target for a short while on every run (scripts/fuzz.sh runs them as long as asked).
bash scripts/fuzz.sh "${QV_FUZZ_SECONDS:-45}"
