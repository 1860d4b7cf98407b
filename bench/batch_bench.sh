#!/usr/bin/env bash
# The batch fit's cost, measured side by side in one run (the machine may be shared: compare the
# ratios, not the times): for two typical fits, one spectrum's import and fit alone, the batch
# (scripts/fit_spectra.sh) per spectrum on one core and on every core, and the catalogue per
# run folder. Prints a table; docs/user_guide.md (14.5, scale on paper) quotes it.
#
#   the de-blending example: femtemp.fits imported around H-alpha, three Gauss emissions with
#       tied shifts and a continuum (examples/nii_halpha_deblend); 361 samples, 8 free parameters
#   a damped H-alpha: the SDSS A star, an exact Voigt absorption (F) and a sloping continuum;
#       152 samples, 6 free parameters (its damping ratio runs to its bound, 20: over this window
#       the line's wings are those of a Lorentz profile)
#
# Usage: bench/batch_bench.sh BUILD [SPECTRA]   (SPECTRA per batch, default 64)
set -euo pipefail
build=$(realpath "${1:?give the build folder}")
count=${2:-64}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
data=$source_dir/tests/data/fits
cores=$(nproc)
repeats=20
work=$(mktemp -d "${TMPDIR:-/tmp}/kest-batch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export OMP_NUM_THREADS=1

now() { echo "$EPOCHREALTIME"; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.6f", b - a }'; }

# make_batch NAME FITS IMPORT_OPTIONS FIT_OPTIONS TEMPLATE: a batch of $count links to one file.
make_batch() {
  local batch=$work/$1 k
  mkdir -p "$batch/spectra"
  for ((k = 0; k < count; k++)); do
    ln -s "$2" "$batch/spectra/$(printf 's%04d' "$k").fits"
    printf 'spectra/s%04d.fits\n' "$k" >>"$batch/spectra.txt"
  done
  printf '%s\n' "$3" >"$batch/import-options.txt"
  printf '%s\n' "$4" >"$batch/fit-options.txt"
  printf '%s' "$5" >"$batch/template.txt"
}

make_batch deblend "$data/femtemp.fits" "--window 6520:6610" \
  "--free 1.AMPL0=0: --free 2.AMPL0=0: --free 3.AMPL0=0: --free 1.WIDTH --free 2.WIDTH --free 3.WIDTH
--free 2.SHIFT --tie 1.SHIFT=2.SHIFT --tie 3.SHIFT=2.SHIFT --free C0 --no-figure" \
  "E G x 0.9 0.0 0.0 0.0 0.09 0.0 x 6548.05 0.0 0.0   [N II] 6548.05
E G x 1.1 0.0 0.0 0.0 1.0 0.0 x 6562.80 0.0 0.0    H-alpha
E G x 0.9 0.0 0.0 0.0 0.28 0.0 x 6583.45 0.0 0.0   [N II] 6583.45
W /
"
# The emission-line template has no continuum: the import scales it by its peak, and the fit
# takes the continuum C0 down to it (the example sets C0 = 0 by hand instead).
make_batch damped "$data/sdssAstar.fits" "--window 6450:6680 --air" \
  "--free 1.TAU --free 1.WIDTH --free 1.WIDTH2=0.01:20 --free 1.SHIFT --free C0 --free C1 --no-figure" \
  "A F x 5.0 9.0 1.0 0.0 0.0 0.0 x 6562.8 0.0 0.0   H-alpha, exact Voigt
W /
"

printf '%-9s %10s %10s %12s %12s %10s %12s %12s %10s %12s\n' case "import ms" "fit ms" \
  "batch ms/1" "overhead ms" "batch/fit" "spectra/s 1" "spectra/s $cores" "speed-up" "catalogue ms"
for name in deblend damped; do
  batch=$work/$name
  # The batch on one core, then on every core (fitting everything again).
  start=$(now)
  "$source_dir/scripts/fit_spectra.sh" --bin "$build" --jobs 1 "$batch" >/dev/null 2>&1 ||
    { echo "the $name batch failed" >&2; exit 1; }
  one=$(seconds_since "$start")
  start=$(now)
  "$source_dir/scripts/fit_spectra.sh" --bin "$build" --jobs "$cores" --redo "$batch" >/dev/null 2>&1
  all=$(seconds_since "$start")
  # One spectrum's import and fit alone, in a copy of its run folder.
  run=$work/$name-alone
  cp -R "$batch/runs/s0000" "$run"
  mapfile -t import_options < <(tr ' ' '\n' <"$batch/import-options.txt")
  mapfile -t fit_options < <(tr ' ' '\n' <"$batch/fit-options.txt" | grep .)
  start=$(now)
  for ((k = 0; k < repeats; k++)); do
    "$build/main10-import" "$batch/spectra/s0000.fits" --folder "$work/$name-import-$k" --init \
      "${import_options[@]}" 2>/dev/null
  done
  import=$(seconds_since "$start")
  start=$(now)
  for ((k = 0; k < repeats; k++)); do
    (cd "$run" && "$build/main10-fit" "${fit_options[@]}" 2>/dev/null)
  done
  fit=$(seconds_since "$start")
  start=$(now)
  "$build/main10-catalogue" --csv "$work/$name.csv" --fits "$work/$name.fits" "$batch/runs" 2>/dev/null
  catalogue=$(seconds_since "$start")
  awk -v name="$name" -v n="$count" -v r="$repeats" -v one="$one" -v all="$all" -v imp="$import" \
    -v fit="$fit" -v cat="$catalogue" -v cores="$cores" 'BEGIN {
      i = imp / r * 1000; f = fit / r * 1000; b = one / n * 1000
      printf "%-9s %10.1f %10.1f %12.1f %12.1f %10.2f %12.1f %12.1f %5.2f of %d %12.2f\n",
        name, i, f, b, b - i - f, b / f, n / one, n / all, one / all, cores, cat / n * 1000
    }'
done
