#!/usr/bin/env bash
# Runs main10 in one run folder and keeps its console output (standard output and standard
# error, in the order written) in main10.log there. The log is written to a hidden file first
# and renamed when main10 has ended, so a folder never holds a half-written main10.log. The exit
# status is main10's. This is the one job that run_folders.sh and run_folders.sbatch run.
set -uo pipefail
readonly SELF=run_one_folder.sh
readonly LOG_NAME=main10.log

if [ "${1:-}" = --help ]; then
  echo "Usage: $SELF PROGRAM FOLDER"
  echo "Runs PROGRAM (main10) in FOLDER; its console output goes to FOLDER/$LOG_NAME."
  exit 0
fi
if [ $# -ne 2 ]; then
  echo "$SELF: give PROGRAM and FOLDER (see $SELF --help)" >&2
  exit 2
fi
program=$(realpath -e -- "$1" 2>/dev/null) && [ -x "$program" ] && [ -f "$program" ] || {
  echo "$SELF: '$1': not an executable file" >&2
  exit 2
}
cd -- "$2" 2>/dev/null || { echo "$SELF: '$2': no such folder" >&2; exit 2; }
# main10 creates every missing input file empty: a folder that is not a run folder is left alone.
[ -f fsm.txt ] || { echo "$SELF: '$2': no fsm.txt in this folder" >&2; exit 2; }

"$program" > ".$LOG_NAME.part" 2>&1
status=$?
if ! mv -f ".$LOG_NAME.part" "$LOG_NAME"; then
  echo "$SELF: '$2': cannot rename .$LOG_NAME.part to $LOG_NAME" >&2
  exit 1
fi
exit $status
