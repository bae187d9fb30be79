#!/usr/bin/env bash
# Installs what the project needs, builds it and runs its main job: both converters on the
# example schools, headless, into a temporary exchange directory.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QV_SKIP_INSTALL:-}" != 1 ]; then bash scripts/install-deps.sh; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec bash scripts/round-trip.sh build
