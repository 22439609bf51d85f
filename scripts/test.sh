#!/usr/bin/env bash
# Builds Velmor and runs the whole test suite: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Every test program also moves HOME and the XDG folders into its own temporary folder.
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
trap 'rm -rf "$runtime"' EXIT

# The normal build is optimised as a release is, without debugging information, which would only slow it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The benchmarks keep building and running: each once, at a tiny size.
bench=$(build/bench/velmor_bench --benchmark_filter=Tiny 2>&1)
echo "$bench"
if grep -q "ERROR OCCURRED" <<<"$bench"; then
  echo "A benchmark failed." >&2
  exit 1
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON -DVELMOR_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
