#!/bin/bash
# A Slurm job array that runs main10 in many run folders across a cluster. The folders are
# listed in a file, one folder a line; array task k takes lines k*PER_TASK+1 to (k+1)*PER_TASK
# and runs them with GNU parallel on the cores that Slurm gave the task, through the same job
# as run_folders.sh (run_one_folder.sh: console output in main10.log in each folder).
#
# Submit it from the root of this checkout (or set KEST_CHECKOUT to it), on a file system that
# every node sees at the same path, as the user guide's recipe does (docs/user_guide.md, section
# 14.4; tests/cluster/slurm_array_test.sh runs that recipe on a one-node cluster):
#
#   sbatch --array=0-$((tasks - 1)) --cpus-per-task=$cores \
#       scripts/run_folders.sbatch folders.txt $per_task
#
# The cores of a task must fit on one node: a task that asks more never starts (squeue shows it
# pending for PartitionConfig). The #SBATCH lines below are defaults for what the sbatch line
# does not say.
#
# main10 is taken from build/main10 of the checkout, or from the MAIN10 environment variable.
# A task's exit status is 0 when all its runs ended with status 0, else 1 (scontrol show job and
# sacct show it); its summary is in main10-<job>_<task>.out and the exit status of each folder
# in main10-<job>_<task>.joblog, both in the folder it was submitted from.
#
#SBATCH --job-name=main10
#SBATCH --cpus-per-task=8
#SBATCH --time=01:00:00
#SBATCH --output=main10-%A_%a.out
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "run_folders.sbatch: give the folder list and, optionally, the folders per task" >&2
  exit 2
fi
list=$1
per_task=${2:-1}
checkout=${KEST_CHECKOUT:-${SLURM_SUBMIT_DIR:-.}}
program=${MAIN10:-$checkout/build/main10}
task=${SLURM_ARRAY_TASK_ID:?this script runs as a Slurm array task (sbatch --array=...)}
if ! [[ "$per_task" =~ ^[1-9][0-9]*$ ]]; then
  echo "run_folders.sbatch: '$per_task': not a positive whole number" >&2
  exit 2
fi
if [ ! -f "$list" ]; then
  echo "run_folders.sbatch: '$list': no such file" >&2
  exit 2
fi

first=$((task * per_task + 1))
last=$((first + per_task - 1))
joblog="main10-${SLURM_ARRAY_JOB_ID:-job}_${task}.joblog"
# GNU parallel's exit status is the number of failed jobs (101 stands for more than 100); its
# job log names each folder with its exit status.
sed -n "${first},${last}p" "$list" |
  parallel --jobs "${SLURM_CPUS_PER_TASK:-1}" --quote --joblog "$joblog" \
    "$checkout/scripts/run_one_folder.sh" "$program"
failed=$?
echo "run_folders.sbatch: task $task, lines $first to $last of $list: $failed failed (see $joblog)"
[ "$failed" -eq 0 ]
