#!/usr/bin/env bash
# Draws the figure of every example: each folder under examples/ that holds an fsm.txt is
# copied to a temporary folder, run there with main10 and drawn with main10-plot, and the
# picture is copied to docs/figures/<example>.png. Then the fits that the examples' READMEs
# show: main10-fit in a copy of the example draws the fitted model, copied to
# docs/figures/<figure>.png. The example folders stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install_build_tools.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target main10 main10-plot main10-fit >/dev/null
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

# The fits: the figure's name, the example, the example's file taken as fsm.txt, and the
# arguments of main10-fit, as the example's README gives them.
fits=(
  "nii_halpha_deblend_fit|nii_halpha_deblend|fsm.txt|--free 1.AMPL0=0: --free 2.AMPL0=0: --free 3.AMPL0=0: --free 1.WIDTH --free 2.WIDTH --free 3.WIDTH --free 2.SHIFT --tie 1.SHIFT=2.SHIFT --tie 3.SHIFT=2.SHIFT"
  "limb_darkening_synthetic_uniform_fit|limb_darkening_synthetic|fsm-uniform-disc.txt|--free 1.TAU --free 1.WIDTH --free 1.SHIFT --free C0"
  "limb_darkening_synthetic_fit|limb_darkening_synthetic|fsm.txt|--free 1.TAU --free 1.WIDTH --free 1.SHIFT --free C0 --free 1.EPSILON"
  "limb_darkening_hd116608_fit|limb_darkening_hd116608|fsm.txt|--free 1.TAU --tie 2.TAU=1.TAU --free 1.WIDTH --tie 2.WIDTH=1.WIDTH --free 1.WIDTH2 --tie 2.WIDTH2=1.WIDTH2 --free 1.SHIFT --tie 2.SHIFT=1.SHIFT --free C0"
)
for entry in "${fits[@]}"; do
  IFS='|' read -r figure example fsm arguments <<<"$entry"
  run="$work/$figure"
  mkdir "$run"
  cp -R "examples/$example/." "$run/"
  [ "$fsm" = fsm.txt ] || cp "$run/$fsm" "$run/fsm.txt"
  # The arguments are words without blanks or wildcards: split them on purpose.
  # shellcheck disable=SC2086
  if ! (cd "$run" && "$root/build/main10-fit" $arguments >"$run/fit.log" 2>&1) || [ ! -f "$run/fit-figure/figure.png" ]; then
    echo "$figure: main10-fit drew no figure: $(tail -n 1 "$run/fit.log")" >&2
    failed=1
    continue
  fi
  cp "$run/fit-figure/figure.png" "docs/figures/$figure.png"
  echo "docs/figures/$figure.png"
done
exit "$failed"
