#!/usr/bin/env bash
# The guide's Slurm recipe for a batch fit on a real one-node cluster: scripts/fit_spectra.sh
# --slurm submits the job array (2 spectra a task) and the catalogue job after it, waits, and
# the catalogue equals, byte for byte, the one of a local GNU parallel run of the same batch.
# Each task's exit code (scontrol) tells whether one of its spectra failed.
#
# Usage: fit_spectra_slurm_test.sh BUILD SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
# shellcheck source=cluster_fixture.sh
source "$source_dir/tests/cluster/cluster_fixture.sh"
# shellcheck source=run_folders_fixture.sh
source "$source_dir/tests/cluster/run_folders_fixture.sh"
# shellcheck source=fit_spectra_fixture.sh
source "$source_dir/tests/cluster/fit_spectra_fixture.sh"
cluster_require parallel sbatch

fit_spectra_prepare "$source_dir" "$build" "fit slurm"
cluster_slurm_start "$fixture_state"
work=$fixture_work
checkout=$fixture_checkout

cores=$((cluster_slurm_cpus < 2 ? cluster_slurm_cpus : 2))
recipe=$(fixture_recipe "$source_dir/docs/user_guide.md" fit-slurm)
recipe=$(fixture_replace_line "$recipe" "per_task=500   # spectra per array task" "per_task=2")
recipe=$(fixture_replace_line "$recipe" \
  "cores=8        # cores per array task: GNU parallel fits this many spectra at a time" "cores=$cores")

# A job that cannot start would wait for ever: the recipe gets a bounded time (status 124).
status=0
(cd "$checkout" && timeout --kill-after=10 300 bash -c "set -e; $recipe") \
  >"$work/recipe.console" 2>"$work/recipe.errors" || status=$?
cat "$work/recipe.errors" >&2
if [ "$status" -eq 124 ]; then
  echo "FAILED: the jobs did not end within 300 s; the queue:" >&2
  squeue >&2
  exit 1
fi
total=$((fit_spectra_count + fit_spectra_broken))
expect_equal "the recipe's exit status (a spectrum failed)" 1 "$status"
expect_equal "the recipe's summary" \
  "fit_spectra.sh: $total spectra: $fit_spectra_count fitted, $fit_spectra_broken failed; catalogue in $checkout/survey/catalogue.csv and catalogue.fits" \
  "$(head -n 1 "$work/recipe.console")"
expect_equal "the failed spectra" "$(tail -n +2 "$work/local.console")" "$(tail -n +2 "$work/recipe.console")"
expect_same_catalogue "the Slurm run" "$checkout/survey"

array=$(sed -n 's/^fit_spectra.sh: submitted the job array \([0-9]*\) .*/\1/p' "$work/recipe.errors")
[ -n "$array" ] || { echo "FAILED: no job array named on standard error" >&2; exit 1; }
# The broken spectra come first: tasks 0 and 1 hold one or two of them, tasks 2 and 3 none.
declare -A exit_code_of
while read -r task code; do exit_code_of[$task]=$code; done < <(fixture_array_exit_codes "$array")
expect_equal "the tasks" "0 1 2 3" "$(printf '%s\n' "${!exit_code_of[@]}" | sort | xargs)"
for task in 0 1 2 3; do
  failed=$((task < 2 ? (task == 0 ? 2 : 1) : 0))
  expect_equal "task $task's ExitCode" "$((failed > 0 ? 1 : 0)):0" "${exit_code_of[$task]:-none}"
  expect_equal "task $task's summary" \
    "fit_spectra.sbatch: task $task, spectra $((task * 2 + 1)) to $((task * 2 + 2)) of $checkout/survey/spectra.txt: $failed failed" \
    "$(tail -n 1 "$checkout/survey/slurm/fit-${array}_$task.out" 2>&1)"
done
exit "$fixture_failed"
