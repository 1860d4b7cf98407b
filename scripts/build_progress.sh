#!/usr/bin/env bash
# Shows a build's output as one line that changes as the build goes ("[12/80] Building ..."),
# keeps the whole output in the log file given, and shows that log when the build fails.
# Usage: build_progress.sh LOG -- COMMAND [ARG ...]
set -uo pipefail
log=$1
shift 2
width=$(( $(tput cols 2>/dev/null || echo 100) - 1 ))
"$@" 2>&1 | tee "$log" | while IFS= read -r line; do
  printf '\r%-*.*s' "$width" "$width" "$line"
done
status=${PIPESTATUS[0]}
printf '\r%-*s\r' "$width" ""
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "the build failed (its output is in $log)" >&2
fi
exit "$status"
