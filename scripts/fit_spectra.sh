#!/usr/bin/env bash
# Fits every spectrum of a batch folder the same way and gathers the results into one
# catalogue: each spectrum imported (main10-import --init), given the batch's template of
# components and fitted (main10-fit) in its own run folder BATCH/runs/<stem>/, by GNU parallel on
# every core, on other machines over ssh (-S) or as a Slurm job array (--slurm); then
# main10-catalogue writes BATCH/catalogue.csv and BATCH/catalogue.fits. Finished spectra are
# skipped when the batch is started again, so an interrupted batch resumes.
set -uo pipefail

readonly SELF=fit_spectra.sh
# The checkout's scripts folder as the script was called (a link to it is followed, not
# resolved): build/ beside it holds the commands.
here=$(cd -- "$(dirname -- "$0")" && pwd)
readonly ONE_SPECTRUM=$here/fit_one_spectrum.sh SBATCH_SCRIPT=$here/fit_spectra.sbatch
# shellcheck source=fit_spectra_lib.sh
source "$here/fit_spectra_lib.sh"

usage() {
  cat <<EOF2
Usage: $SELF [--jobs N] [-S HOSTS] [--slurm [--per-task K] [--wait]] [--redo] [--bin DIR] BATCH
       $SELF --catalogue [--bin DIR] BATCH

Fits every spectrum listed in BATCH/spectra.txt with the components of BATCH/template.txt and
the options of BATCH/import-options.txt and BATCH/fit-options.txt, each in its run folder
BATCH/runs/<file name without extension>/, and writes BATCH/catalogue.csv and
BATCH/catalogue.fits (main10-catalogue). A spectrum that fails is recorded with its reason in
its folder's batch-status.txt and does not stop the batch. A spectrum fitted before with the
same template and options is not fitted again, so a batch started again resumes.

Options:
  --jobs N      fit N spectra at a time (default: one per core); with --slurm, the cores of
                each array task (default 1)
  -S HOSTS      fit on these machines over ssh, as GNU parallel's -S ("8/node1,8/node2"; ":"
                is this machine); BATCH and this checkout must be at the same path on each
  --slurm       submit a Slurm job array (scripts/fit_spectra.sbatch) and a job that writes
                the catalogue after it; Slurm's SBATCH_PARTITION, SBATCH_ACCOUNT,
                SBATCH_TIMELIMIT (and the like) pass to sbatch
  --per-task K  with --slurm: K spectra per array task (default 100)
  --wait        with --slurm: wait until the catalogue is written; then the exit status is
                that of the batch
  --redo        fit every spectrum again, also those already fitted
  --catalogue   fit nothing: write the summary and the catalogue of the run folders as they are
  --bin DIR     the folder of main10-import, main10-fit and main10-catalogue (default: build/
                of this checkout, else the folder of main10-fit on the PATH)
  --help        show this help and exit

Exit status: 0 when every spectrum is fitted, 1 when any failed (they are listed), 2 on bad
usage or a batch folder that cannot be read. With --slurm and without --wait: 0 once the jobs
are submitted.
EOF2
}

bad_usage() {
  echo "$SELF: $1 (see $SELF --help)" >&2
  exit 2
}

jobs="" hosts="" slurm=0 per_task="" wait=0 redo=0 catalogue_only=0 bin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --help) usage; exit 0 ;;
    --jobs) [ $# -ge 2 ] || bad_usage "--jobs needs a number"; jobs=$2; shift 2 ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    -S) [ $# -ge 2 ] || bad_usage "-S needs the hosts"; hosts=$2; shift 2 ;;
    --slurm) slurm=1; shift ;;
    --per-task) [ $# -ge 2 ] || bad_usage "--per-task needs a number"; per_task=$2; shift 2 ;;
    --per-task=*) per_task=${1#--per-task=}; shift ;;
    --wait) wait=1; shift ;;
    --redo) redo=1; shift ;;
    --catalogue) catalogue_only=1; shift ;;
    --bin) [ $# -ge 2 ] || bad_usage "--bin needs a folder"; bin=$2; shift 2 ;;
    --bin=*) bin=${1#--bin=}; shift ;;
    --) shift; break ;;
    -*) bad_usage "unknown option '$1'" ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || bad_usage "give exactly one BATCH folder"
whole_number() { [[ "$2" =~ ^[1-9][0-9]*$ ]] || bad_usage "$1 '$2': not a positive whole number"; }
[ -z "$jobs" ] || whole_number --jobs "$jobs"
[ -z "$per_task" ] || whole_number --per-task "$per_task"
[ "$slurm" -eq 1 ] || [ -z "$per_task" ] || bad_usage "--per-task goes with --slurm"
[ "$slurm" -eq 1 ] || [ "$wait" -eq 0 ] || bad_usage "--wait goes with --slurm"
[ "$slurm" -eq 0 ] || [ -z "$hosts" ] || bad_usage "-S and --slurm exclude each other"
if [ "$catalogue_only" -eq 1 ] && { [ "$slurm" -eq 1 ] || [ -n "$hosts" ] || [ "$redo" -eq 1 ]; }; then
  bad_usage "--catalogue fits nothing: it takes no -S, --slurm or --redo"
fi

[ -d "$1" ] || bad_usage "'$1': no such folder"
batch=$(realpath "$1")
[ -f "$batch/spectra.txt" ] || bad_usage "'$batch/spectra.txt': no such file"
[ -f "$batch/template.txt" ] || bad_usage "'$batch/template.txt': no such file"
grep -qE '^[[:space:]]*W([[:space:],/]|$)' "$batch/template.txt" ||
  bad_usage "'$batch/template.txt': no end record of kind W"

# The options files: their quotes must close, and the batch itself gives what names the folder.
for name in import-options.txt fit-options.txt; do
  words=()
  mapfile -d '' -t words < <(batch_words "$batch/$name" 2>/dev/null)
  batch_words "$batch/$name" >/dev/null 2>&1 || bad_usage "'$batch/$name': a quote is left open"
  for word in "${words[@]}"; do
    case "$name:$word" in
      *:--help | import-options.txt:--folder | import-options.txt:--folder=* | \
        import-options.txt:--init | import-options.txt:--force)
        bad_usage "'$batch/$name': $word is the batch's own (each spectrum gets --folder, --init)" ;;
    esac
  done
done

spectra=()
mapfile -t spectra < <(batch_spectra "$batch")
[ ${#spectra[@]} -gt 0 ] || bad_usage "'$batch/spectra.txt' lists no spectrum"
# One run folder per spectrum: two spectra of one stem are refused.
stems=()
mapfile -t stems < <(printf '%s\n' "${spectra[@]}" | batch_stems)
duplicates=$(paste <(printf '%s\n' "${stems[@]}") <(printf '%s\n' "${spectra[@]}") |
  awk -F '\t' '$1 == "" || $1 == "." || $1 == ".." { print "\"" $2 "\" gives no folder name"; exit }
    ($1 in first) { print "\"" first[$1] "\" and \"" $2 "\" would share runs/" $1; exit }
    { first[$1] = $2 }')
[ -z "$duplicates" ] || bad_usage "'$batch/spectra.txt': $duplicates: rename or link one of them"

if [ -z "$bin" ]; then
  bin="$here/../build"
  [ -x "$bin/main10-fit" ] || bin=$(dirname "$(command -v main10-fit 2>/dev/null || echo /nonexistent/x)")
fi
for program in main10-import main10-fit main10-catalogue; do
  [ -x "$bin/$program" ] || bad_usage "no $program in '$bin': build it, or give --bin DIR"
done
bin=$(realpath "$bin")

# The summary of the run folders as they are (on standard output: a line of counts, then each
# spectrum not fitted with its reason) and the catalogue; the exit status. One awk process reads
# every status file, so that a batch of a million spectra is summed up in minutes.
collect() {
  local runs="$batch/runs" summary catalogue_status=0
  summary=$(paste <(printf '%s\n' "${stems[@]}") <(printf '%s\n' "${spectra[@]}") |
    awk -F '\t' -v runs="$runs" -v key="$inputs_key" '
    {
      file = runs "/" $1 "/batch-status.txt"
      $0 = $2
      spectrum = status = reason = inputs = ""
      while ((getline line < file) > 0) {
        if (line ~ /^spectrum=/) spectrum = substr(line, 10)
        else if (line ~ /^status=/) status = substr(line, 8)
        else if (line ~ /^reason=/) reason = substr(line, 8)
        else if (line ~ /^inputs=/) inputs = substr(line, 8)
      }
      close(file)
      if (status == "") reason = "not fitted"
      else if (inputs != key || spectrum != $0) {
        status = "stale"
        reason = "fitted with another template, other options or another spectrum (start the batch again)"
      }
      if (status != "ok") { failed++; report = report "failed: " $0 " (" reason ")\n" }
    }
    END {
      printf "%d spectra: %d fitted, %d failed\n%s", NR, NR - failed, failed, report
    }')
  # Run folders of spectra that spectra.txt no longer lists stay in the catalogue.
  if [ -d "$runs" ]; then
    comm -13 <(printf '%s\n' "${stems[@]}" | LC_ALL=C sort) \
      <(find "$runs" -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n' | LC_ALL=C sort) |
      while IFS= read -r name; do
        echo "$SELF: warning: runs/$name is no spectrum of spectra.txt: it stays in the catalogue (remove it to leave it out)" >&2
      done
    local history=(--history "$batch/template.txt") name
    for name in import-options.txt fit-options.txt; do
      [ ! -f "$batch/$name" ] || history+=(--history "$batch/$name")
    done
    "$bin/main10-catalogue" --csv "$batch/catalogue.csv" --fits "$batch/catalogue.fits" "${history[@]}" \
      "$runs" 2>&1 | { grep -v ' spectra (.* ok, .* failed)' >&2 || true; }
    catalogue_status=${PIPESTATUS[0]}
  fi
  echo "$SELF: $(head -n 1 <<<"$summary"); catalogue in $batch/catalogue.csv and catalogue.fits"
  tail -n +2 <<<"$summary"
  if [ "$catalogue_status" -ne 0 ] || [ ! -d "$runs" ]; then
    echo "$SELF: the catalogue could not be written" >&2
    return 1
  fi
  [ "$(sed -n 's/.* \([0-9]*\) failed$/\1/p' <<<"$(head -n 1 <<<"$summary")")" = 0 ]
}

if [ "$catalogue_only" -eq 1 ]; then
  inputs_key=$(batch_inputs_key "$batch")
  collect
  exit
fi
command -v parallel >/dev/null || { echo "$SELF: GNU parallel is not installed (Debian package 'parallel')" >&2; exit 2; }
mkdir -p "$batch/runs" || { echo "$SELF: '$batch/runs': cannot make the folder" >&2; exit 2; }
inputs_key=$(batch_inputs_key "$batch")
job_flags=(--inputs-key "$inputs_key")
[ "$redo" -eq 0 ] || job_flags+=(--redo)

if [ "$slurm" -eq 1 ]; then
  command -v sbatch >/dev/null || { echo "$SELF: sbatch is not installed (Debian package 'slurm-client')" >&2; exit 2; }
  per_task=${per_task:-100}
  redo_flag=()
  [ "$redo" -eq 0 ] || redo_flag=(--redo)
  tasks=$(((${#spectra[@]} + per_task - 1) / per_task))
  mkdir -p "$batch/slurm" || exit 2
  # sbatch hands its environment to the jobs: where the scripts and the commands are.
  export KEST_CHECKOUT=$here/.. KEST_BIN=$bin
  array=$(sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task="${jobs:-1}" \
    --output="$batch/slurm/fit-%A_%a.out" "$SBATCH_SCRIPT" "${redo_flag[@]}" "$batch" "$per_task") ||
    { echo "$SELF: sbatch refused the job array" >&2; exit 2; }
  array=${array%%;*}
  wait_flag=()
  [ "$wait" -eq 0 ] || wait_flag=(--wait)
  catalogue_job=$(sbatch --parsable --dependency="afterany:$array" --output="$batch/slurm/catalogue-%j.out" \
    "${wait_flag[@]}" "$SBATCH_SCRIPT" --catalogue "$batch")
  code=$?
  catalogue_job=${catalogue_job%%;*}
  echo "$SELF: submitted the job array $array ($tasks tasks of at most $per_task spectra) and the catalogue job $catalogue_job after it" >&2
  if [ "$wait" -eq 0 ]; then
    [ -n "$catalogue_job" ] || exit 2
    echo "$SELF: the catalogue job writes its summary to $batch/slurm/catalogue-$catalogue_job.out" >&2
    exit 0
  fi
  cat "$batch/slurm/catalogue-$catalogue_job.out" 2>/dev/null
  [ "$code" -le 1 ] || code=1
  exit "$code"
fi

parallel_options=(--null --quote --jobs "${jobs:-100%}")
[ -z "$hosts" ] || parallel_options+=(-S "$hosts")
# Progress: GNU parallel's bar on a terminal, else one line per spectrum.
if [ -t 2 ]; then
  parallel_options+=(--bar)
  job_flags+=(--quiet)
fi
printf '%s\0' "${spectra[@]}" |
  parallel "${parallel_options[@]}" "$ONE_SPECTRUM" "${job_flags[@]}" "$bin" "$batch"
collect
