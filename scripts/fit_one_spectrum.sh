#!/usr/bin/env bash
# Fits one spectrum of a batch (fit_spectra.sh): the one job that GNU parallel runs, here, over
# ssh or in a Slurm array task. In BATCH/runs/<stem>/ it imports the spectrum with
# main10-import --init and the batch's import options (console in import.log), puts the batch's
# template in place of fsm.txt's component records, fits with main10-fit and the batch's fit
# options (console in fit.log), and writes batch-status.txt last:
#
#   spectrum=<the line of spectra.txt>
#   status=ok | failed
#   reason=<why it failed: the step and the command's message>
#   inputs=<batch_inputs_key>
#
# A folder whose batch-status.txt holds the same spectrum and inputs key is left as it is (the
# batch resumes) unless --redo is given; any other folder is emptied and fitted afresh. Each job computes on one
# thread (OMP_NUM_THREADS=1): the batch runs one job per core.
#
# Exit status: 0 when the spectrum is fitted, 1 when it failed (its reason is recorded), 2 for bad
# usage or a run folder that cannot be written.
set -uo pipefail
readonly SELF=fit_one_spectrum.sh
here=$(cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=fit_spectra_lib.sh
source "$here/fit_spectra_lib.sh"
export OMP_NUM_THREADS=1

redo=0 quiet=0 key=""
while [ $# -gt 0 ]; do
  case "$1" in
    --redo) redo=1; shift ;;
    --quiet) quiet=1; shift ;;
    --inputs-key) key=${2:-}; shift 2 ;;
    --help)
      echo "Usage: $SELF [--redo] [--quiet] [--inputs-key KEY] BIN BATCH SPECTRUM"
      echo "Fits SPECTRUM (a line of BATCH/spectra.txt) into BATCH/runs/<stem>/ with the commands of BIN."
      echo "KEY: batch_inputs_key of BATCH (computed when not given)."
      exit 0 ;;
    *) break ;;
  esac
done
if [ $# -ne 3 ]; then
  echo "$SELF: give BIN, BATCH and SPECTRUM (see $SELF --help)" >&2
  exit 2
fi
bin=$1 batch=$2 spectrum=$3
batch_stem_of "$spectrum" stem
run="$batch/runs/$stem"
status_file="$run/batch-status.txt"
[ -n "$key" ] || key=$(batch_inputs_key "$batch")

say() { [ "$quiet" -eq 1 ] || printf 'fit_spectra.sh: %s: %s\n' "$spectrum" "$1" >&2; }

batch_read_status "$status_file"
if [ "$redo" -eq 0 ] && [ "$status_inputs" = "$key" ] && [ "$status_spectrum" = "$spectrum" ]; then
  say "already fitted ($status_status)"
  [ "$status_status" = ok ]
  exit
fi

if ! { rm -rf -- "$run" && mkdir -p -- "$run"; }; then
  echo "$SELF: '$run': cannot make the run folder" >&2
  exit 2
fi

# The last line of a command's console that says something of its own (not progress), without
# the command's name.
last_message() {
  grep -v -e ': iteration ' -e ': warning: ' "$1" | tail -n 1 | sed -e 's/^main10-[a-z]*: //' | tr -d '\r'
}

finish() {
  local status=$1 reason=${2:-}
  reason=${reason//$'\n'/ }
  if ! printf 'spectrum=%s\nstatus=%s\nreason=%s\ninputs=%s\n' "$spectrum" "$status" "$reason" "$key" \
      >"$run/.batch-status.txt.part" || ! mv -f -- "$run/.batch-status.txt.part" "$status_file"; then
    echo "$SELF: '$run': cannot write batch-status.txt" >&2
    exit 2
  fi
  if [ "$status" = ok ]; then say ok; exit 0; fi
  say "failed ($reason)"
  exit 1
}

# How a command ended, as a reason: its message, or the signal that ended it.
ended() {
  local step=$1 code=$2 log=$3
  if [ "$code" -gt 128 ]; then
    echo "$step: ended by signal $((code - 128))"
  else
    echo "$step: $(last_message "$log") (exit status $code)"
  fi
}

import_options=() fit_options=()
mapfile -d '' -t import_options < <(batch_words "$batch/import-options.txt")
mapfile -d '' -t fit_options < <(batch_words "$batch/fit-options.txt")

# From the batch folder, so that a spectrum's path is taken as spectra.txt gives it (relative to
# the batch, or absolute) and its messages name it so, wherever the batch folder lies.
(cd -- "$batch" && exec "$bin/main10-import" --folder "runs/$stem" --init "${import_options[@]}" -- "$spectrum") \
  >"$run/import.log" 2>&1
code=$?
[ "$code" -eq 0 ] || finish failed "$(ended import "$code" "$run/import.log")"

# main10-import --init writes a header of 7 records (disc mode 0 on the third) and then its end
# record W: the template's records take the place of that W and what follows it.
header_records=7
if [ "$(sed -n '3s/^[[:space:]]*\([^[:space:]]*\).*/\1/p' "$run/fsm.txt")" != 0 ] ||
  [ "$(sed -n "$((header_records + 1))s/^[[:space:]]*\\([^[:space:]]*\\).*/\\1/p" "$run/fsm.txt")" != W ]; then
  finish failed "template: the fsm.txt of main10-import --init is not a header of $header_records records and W"
fi
if ! { { head -n "$header_records" "$run/fsm.txt" && cat "$batch/template.txt"; } >"$run/.fsm.txt.part" &&
  mv -f -- "$run/.fsm.txt.part" "$run/fsm.txt"; }; then
  finish failed "template: cannot write fsm.txt"
fi

(cd -- "$run" && exec "$bin/main10-fit" "${fit_options[@]}") >"$run/fit.log" 2>&1
code=$?
[ "$code" -eq 0 ] || finish failed "$(ended fit "$code" "$run/fit.log")"
if ! grep -q '"converged": true' "$run/fit-report.json"; then
  finish failed "fit: did not converge: $(sed -n 's/^main10-fit: the solver stopped: //p' "$run/fit.log" | tail -n 1)"
fi
finish ok
