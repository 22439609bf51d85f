#!/usr/bin/env bash
# Builds Velmor and starts it; arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The same configuration as the test command's normal build, so that either reuses what the other built.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build -j "$(nproc)" --target velmor
# The desktop hands links and files to the program it finds in the user's data folder.
scripts/install-desktop-entry.sh
# Chromium's sandbox, which the previews' web engine keeps, refuses to run as root; only then is it off.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec build/src/app/velmor "$@"
