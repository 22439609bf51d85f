#!/usr/bin/env bash
# Builds Velmor and starts it; arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target velmor
exec build/src/app/velmor "$@"
