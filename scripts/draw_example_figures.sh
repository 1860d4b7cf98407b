#!/usr/bin/env bash
# Draws the figure of every example: each folder under examples/ that holds an fsm.txt is
# copied to a temporary folder, run there with main10 and drawn with main10-plot, and the
# picture is copied to docs/figures/<example>.png. The example folders stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install_build_tools.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target main10 main10-plot >/dev/null
mkdir -p docs/figures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for example in examples/*/; do
  [ -f "$example/fsm.txt" ] || continue
  name=$(basename "$example")
  run="$work/$name"
  mkdir "$run"
  cp -R "$example". "$run/"
  if ! (cd "$run" && "$root/build/main10" >/dev/null); then
    echo "$name: main10 ended with an error; no figure drawn" >&2
    failed=1
    continue
  fi
  if ! message=$(cd "$run" && "$root/build/main10-plot" --output figure.png 2>&1); then
    echo "$name: $message" >&2
    failed=1
    continue
  fi
  cp "$run/figure.png" "docs/figures/$name.png"
  echo "docs/figures/$name.png"
done
exit "$failed"
