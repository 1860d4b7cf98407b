#!/usr/bin/env bash
# Builds the four commands (not the tests and benchmarks: scripts/run_tests.sh builds those),
# runs main10 on the first example (the Sun around the Mg I b triplet) and draws its figure with
# main10-plot; the result files and the figure stay in build/example-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_build_tools.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
mkdir -p build
scripts/build_progress.sh build/commands-build.log -- \
  cmake --build build --target main10 main10-plot main10-fit main10-import
echo "built main10, main10-plot, main10-fit and main10-import in $(pwd)/build"
rm -rf build/example-run && mkdir -p build/example-run
cp examples/sun_mgb/* build/example-run/
status=0
(cd build/example-run && ../main10) || status=$?
echo "exit status $status; result files in $(pwd)/build/example-run"
[ "$status" -eq 0 ] || exit "$status"
(cd build/example-run && ../main10-plot)
echo "figure of the model against the observation: $(pwd)/build/example-run/figure.png"
