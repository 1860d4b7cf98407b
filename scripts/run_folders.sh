#!/usr/bin/env bash
# Runs main10 in every subfolder of a folder that holds an fsm.txt, one job per folder, with
# GNU parallel on every core of this machine (or --jobs N). Each folder keeps its console
# output in main10.log; a summary of the exit statuses follows on standard output.
set -uo pipefail

readonly SELF=run_folders.sh
readonly ONE_FOLDER=$(realpath "$(dirname "$0")/run_one_folder.sh")
readonly LOG_NAME=main10.log

usage() {
  cat <<EOF
Usage: $SELF [--jobs N] [--program PATH] FOLDER

Runs main10 in every subfolder of FOLDER (one level down) that holds an fsm.txt, one job per
subfolder, with GNU parallel. Each run's console output (standard output and standard error)
is kept in $LOG_NAME in its subfolder. A summary of exit statuses follows on standard output.

Options:
  --jobs N        run at most N jobs at a time (default: one per CPU core)
  --program PATH  the main10 program to run (default: build/main10 of this checkout, then
                  main10 on the PATH)
  --help          show this help and exit

Exit status: 0 when every run ended with status 0, 1 when any run failed, 2 on bad usage.
EOF
}

bad_usage() {
  echo "$SELF: $1 (see $SELF --help)" >&2
  exit 2
}

failure() {
  echo "$SELF: $1" >&2
  exit 1
}

jobs=""
program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --help) usage; exit 0 ;;
    --jobs) [ $# -ge 2 ] || bad_usage "--jobs needs a number"; jobs=$2; shift 2 ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    --program) [ $# -ge 2 ] || bad_usage "--program needs a path"; program=$2; shift 2 ;;
    --program=*) program=${1#--program=}; shift ;;
    --) shift; break ;;
    -*) bad_usage "unknown option '$1'" ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || bad_usage "give exactly one FOLDER"
root=$1

if [ -n "$jobs" ]; then
  [[ "$jobs" =~ ^[1-9][0-9]*$ ]] || bad_usage "--jobs '$jobs': not a positive whole number"
else
  jobs=100%  # GNU parallel's way of saying one job per CPU core
fi
[ -d "$root" ] || bad_usage "'$root': no such folder"

if [ -z "$program" ]; then
  program="$(dirname "$0")/../build/main10"
  [ -x "$program" ] || program=$(command -v main10 || true)
  [ -n "$program" ] || bad_usage "no main10 in build/ of this checkout or on the PATH: use --program"
fi
[ -f "$program" ] && [ -x "$program" ] || bad_usage "--program '$program': not an executable file"
program=$(realpath "$program")
command -v parallel >/dev/null ||
  failure "GNU parallel is not installed (Debian package 'parallel')"

folders=()
while IFS= read -r -d '' folder; do
  [ -f "$folder/fsm.txt" ] && folders+=("$folder")
done < <(find "$root" -mindepth 1 -maxdepth 1 -type d -print0 | LC_ALL=C sort -z)
[ ${#folders[@]} -gt 0 ] || bad_usage "'$root': no subfolder holds an fsm.txt"

joblog=$(mktemp "${TMPDIR:-/tmp}/run_folders-joblog.XXXXXX") ||
  failure "cannot create a temporary file"
trap 'rm -f "$joblog"' EXIT

# One job per folder: run_one_folder.sh runs main10 there and keeps its console in main10.log.
printf '%s\0' "${folders[@]}" |
  parallel --null --quote --jobs "$jobs" --joblog "$joblog" "$ONE_FOLDER" "$program"

# The job log: a header line, then one tab-separated line per finished job, whose first field is
# its place in the input (from 1) and whose 7th and 8th are its exit status and signal.
declare -A exit_of signal_of
while IFS=$'\t' read -r seq _host _start _runtime _send _receive exitval signal _command; do
  [[ "$seq" =~ ^[0-9]+$ ]] || continue
  exit_of[$seq]=$exitval
  signal_of[$seq]=$signal
done < "$joblog"

declare -A folders_with_status
failed=0
report=""
for i in "${!folders[@]}"; do
  seq=$((i + 1))
  folder=${folders[$i]}
  if [ -z "${exit_of[$seq]+set}" ]; then
    outcome="not run"
  elif [ "${signal_of[$seq]}" != 0 ]; then
    outcome="killed by signal ${signal_of[$seq]}"
  else
    outcome="exit status ${exit_of[$seq]}"
  fi
  folders_with_status[$outcome]=$(( ${folders_with_status[$outcome]:-0} + 1 ))
  if [ "$outcome" != "exit status 0" ]; then
    failed=$((failed + 1))
    report+="failed: $folder ($outcome; see $folder/$LOG_NAME)"$'\n'
  fi
done

echo "$SELF: ${#folders[@]} folders run, $failed failed"
for outcome in "${!folders_with_status[@]}"; do
  echo "  $outcome: ${folders_with_status[$outcome]}"
done | LC_ALL=C sort
printf '%s' "$report"
[ "$failed" -eq 0 ]
