#!/usr/bin/env bash
# Builds the program and every test, and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_build_tools.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release ${KEST_CMAKE_FLAGS:-} >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2
