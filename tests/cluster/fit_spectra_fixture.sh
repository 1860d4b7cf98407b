# shellcheck shell=bash disable=SC2034  # fixture_* are for the tests
# A batch of spectra for the cluster tests of scripts/fit_spectra.sh, and its catalogue from a
# local run as the reference. Source it from bash after cluster_fixture.sh and
# run_folders_fixture.sh (for fixture_recipe, fixture_replace_line, expect_equal).
#
#   fit_spectra_prepare SOURCE BUILD NAME
#       a fresh folder, removed at exit, whose path holds a space: fixture_work. In it
#       fixture_checkout, a checkout (scripts/ and build/ with the four commands, links) with a
#       batch folder survey/, and local/survey, the same batch fitted by a local run of
#       scripts/fit_spectra.sh: the reference. And fixture_state, an empty folder for the daemons.
#   expect_same_catalogue WHAT BATCH  catalogue.csv and catalogue.fits of BATCH byte for byte as
#       the reference's
#
# The batch: fit_spectra_count synthetic spectra made by tests/batch/batch_fixture.py (the
# project's generator, fixed seeds) and its three broken spectra, listed first.

readonly fit_spectra_count=4
readonly fit_spectra_broken=3

fit_spectra_prepare() {
  local source=$1 build=$2 name=$3 program
  fixture_state=$(mktemp -d "${TMPDIR:-/tmp}/kest-daemons.XXXXXX")
  cluster_remove_on_exit "$fixture_state"
  fixture_work=$(mktemp -d "${TMPDIR:-/tmp}/kest $name.XXXXXX")
  cluster_remove_on_exit "$fixture_work"
  fixture_checkout=$fixture_work/checkout
  mkdir -p "$fixture_checkout/build" "$fixture_work/local"
  ln -s "$source/scripts" "$fixture_checkout/scripts"
  for program in main10 main10-import main10-fit main10-catalogue; do
    ln -s "$build/$program" "$fixture_checkout/build/$program"
  done
  KEST_SOURCE=$source KEST_BUILD=$build PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 "$source/tests/batch/batch_fixture.py" "$fixture_checkout/survey" "$fit_spectra_count"
  cp -R "$fixture_checkout/survey" "$fixture_work/local/survey"
  # The broken spectra fail: the exit status is 1.
  "$fixture_checkout/scripts/fit_spectra.sh" --jobs 2 "$fixture_work/local/survey" \
    >"$fixture_work/local.console" 2>"$fixture_work/local.errors" || true
  if [ ! -s "$fixture_work/local/survey/catalogue.fits" ]; then
    echo "fit_spectra_prepare: the local run wrote no catalogue:" >&2
    cat "$fixture_work/local.console" "$fixture_work/local.errors" >&2
    return 1
  fi
}

expect_same_catalogue() {
  local what=$1 batch=$2 name
  for name in catalogue.csv catalogue.fits; do
    cmp "$fixture_work/local/survey/$name" "$batch/$name" >&2 && continue
    echo "FAILED: $what: $name differs from the local run's" >&2
    fixture_failed=1
  done
}
