#!/usr/bin/env bash
# Builds main10 and runs it on the shipped example; the results stay in build/example-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_build_tools.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target main10
rm -rf build/example-run && mkdir -p build/example-run
cp examples/halpha/* build/example-run/
status=0
(cd build/example-run && ../main10) || status=$?
echo "exit status $status; result files in $(pwd)/build/example-run"
exit $status
