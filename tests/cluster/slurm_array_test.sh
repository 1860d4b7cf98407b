#!/usr/bin/env bash
# The guide's Slurm recipe on a real one-node cluster: scripts/run_folders.sbatch submitted as a
# job array of 2 folders a task. Every folder ends byte for byte as after a local
# scripts/run_folders.sh run of the same folders; each task's exit code (scontrol) and summary
# (.out file) tell whether one of its runs failed.
#
# Usage: slurm_array_test.sh MAIN10 SOURCE_DIR
set -euo pipefail
main10=$(realpath "$1")
source_dir=$(realpath "$2")
# shellcheck source=cluster_fixture.sh
source "$source_dir/tests/cluster/cluster_fixture.sh"
# shellcheck source=run_folders_fixture.sh
source "$source_dir/tests/cluster/run_folders_fixture.sh"
cluster_require parallel sbatch

fixture_prepare "$main10" "$source_dir" "slurm array"
cluster_slurm_start "$fixture_state"
work=$fixture_work
checkout=$fixture_checkout

cores=$((cluster_slurm_cpus < 2 ? cluster_slurm_cpus : 2))
recipe=$(fixture_recipe "$source_dir/docs/user_guide.md" slurm-array)
recipe=$(fixture_replace_line "$recipe" "per_task=200   # folders per array task" "per_task=2")
recipe=$(fixture_replace_line "$recipe" \
  "cores=8        # cores per array task: GNU parallel runs this many folders at a time" \
  "cores=$cores")

# SBATCH_WAIT: sbatch returns when the whole array has ended, with the highest exit code of
# its tasks. A job that cannot start (more cores asked than the node has) would wait for ever:
# the recipe gets a bounded time (status 124 from timeout), far beyond the few seconds it takes.
status=0
(cd "$checkout" && SBATCH_WAIT=1 timeout --kill-after=10 120 bash -c "set -e; $recipe") \
  >"$work/recipe.console" 2>"$work/recipe.errors" || status=$?
cat "$work/recipe.errors" >&2
if [ "$status" -eq 124 ]; then
  echo "FAILED: the job array did not end within 120 s; the queue:" >&2
  squeue >&2
  exit 1
fi
expect_equal "the recipe's exit status (the highest of its tasks)" 1 "$status"
job=$(sed -n 's/^Submitted batch job \([0-9][0-9]*\)$/\1/p' "$work/recipe.console")
[ -n "$job" ] || {
  echo "FAILED: no job id in the recipe's output: $(cat "$work/recipe.console")" >&2
  exit 1
}

# The folder list holds the five examples and the faulty run, in order: tasks 0 and 1 run two
# examples each, task 2 runs halpha and the faulty run.
expected_list=""
for folder in "${fixture_examples[@]}" "$fixture_faulty_folder"; do
  expected_list+="$checkout/runs/$folder"$'\n'
done
expect_equal "folders.txt" "$expected_list" "$(cat "$checkout/folders.txt")"$'\n'

# Each task: its exit code as scontrol shows it, its summary and its job log.
declare -A exit_code_of
while read -r task code; do exit_code_of[$task]=$code; done < <(fixture_array_exit_codes "$job")
for task in 0 1 2; do
  first=$((task * 2 + 1))
  failed=$((task == 2 ? 1 : 0))
  expect_equal "task $task's ExitCode" "$failed:0" "${exit_code_of[$task]:-none}"
  summary="run_folders.sbatch: task $task, lines $first to $((first + 1)) of folders.txt:"
  summary+=" $failed failed (see main10-${job}_$task.joblog)"
  expect_equal "task $task's summary" "$summary" "$(cat "$checkout/main10-${job}_$task.out" 2>&1)"
  expect_equal "task $task's job log lines" 3 \
    "$(wc -l 2>&1 <"$checkout/main10-${job}_$task.joblog")"
done
expect_equal "the tasks" "0 1 2" "$(printf '%s\n' "${!exit_code_of[@]}" | sort | xargs)"

expect_same_folders "the run folders after the job array" "$work/local" "$checkout/runs"
exit "$fixture_failed"
