#!/bin/bash
# The Slurm side of fit_spectra.sh --slurm, which submits it twice:
#
#   sbatch --array=0-$((tasks - 1)) --cpus-per-task=C fit_spectra.sbatch [--redo] BATCH K
#       array task k fits spectra k*K+1 to (k+1)*K of BATCH/spectra.txt (empty and comment
#       lines not counted) with GNU parallel, C at a time, by scripts/fit_one_spectrum.sh
#   sbatch --dependency=afterany:ARRAY fit_spectra.sbatch --catalogue BATCH
#       after every task has ended, however: fit_spectra.sh --catalogue BATCH (the summary, the
#       failed spectra and BATCH/catalogue.csv and .fits)
#
# fit_spectra.sh passes the checkout (KEST_CHECKOUT) and the commands' folder (KEST_BIN) in the
# environment, which sbatch hands to the job. A task's exit status is 0 when all its spectra are
# fitted, 1 when any failed; its .out file names each spectrum with its outcome and ends with a
# summary line. The #SBATCH lines are defaults for what the sbatch line does not say.
#
#SBATCH --job-name=fit_spectra
#SBATCH --cpus-per-task=1
#SBATCH --time=01:00:00
set -uo pipefail
checkout=${KEST_CHECKOUT:-${SLURM_SUBMIT_DIR:-.}}
bin=${KEST_BIN:-$checkout/build}

if [ "${1:-}" = --catalogue ]; then
  [ $# -eq 2 ] || { echo "fit_spectra.sbatch: --catalogue takes the batch folder" >&2; exit 2; }
  exec "$checkout/scripts/fit_spectra.sh" --catalogue --bin "$bin" "$2"
fi

job_flags=()
if [ "${1:-}" = --redo ]; then
  job_flags+=(--redo)
  shift
fi
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[1-9][0-9]*$ ]]; then
  echo "fit_spectra.sbatch: give the batch folder and the spectra per task" >&2
  exit 2
fi
batch=$1 per_task=$2
task=${SLURM_ARRAY_TASK_ID:?this script runs as a Slurm array task (sbatch --array=...)}
# shellcheck source=fit_spectra_lib.sh
source "$checkout/scripts/fit_spectra_lib.sh"

job_flags+=(--inputs-key "$(batch_inputs_key "$batch")")
first=$((task * per_task + 1))
last=$((first + per_task - 1))
# GNU parallel's exit status is the number of failed jobs (101 stands for more than 100).
batch_spectra "$batch" | sed -n "${first},${last}p" | tr '\n' '\0' |
  parallel --null --quote --jobs "${SLURM_CPUS_PER_TASK:-1}" \
    "$checkout/scripts/fit_one_spectrum.sh" "${job_flags[@]}" "$bin" "$batch"
failed=$?
echo "fit_spectra.sbatch: task $task, spectra $first to $last of $batch/spectra.txt: $failed failed"
[ "$failed" -eq 0 ]
