#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time: SECONDS (default 60) each.
# Prints, per target, how long it ran, its executions per second and the coverage it reached
# (libFuzzer's final stats). A crash, hang, sanitizer report or broken invariant is a finding:
# its input is saved into fuzz/regressions/<target>/ (replayed by the ordinary tests from then
# on) and the script exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

scripts/install_build_tools.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKEST_FUZZ=ON -DKEST_TESTS=OFF -DKEST_BENCH=OFF >/dev/null
targets=(list_reader number_text main10_run plot_reading import_fits import_text fit_request)
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

# The sanitizers report a floating-point trap as a crash (list_reader and number_text enable the
# run's traps while a read statement runs); main10_run installs the run's own handler, which
# writes the report and resumes the target. Any sanitizer report ends the target.
export ASAN_OPTIONS=handle_sigfpe=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A hang of one input beyond this many seconds is a finding.
per_input_timeout=10
work="$(mktemp -d "${TMPDIR:-/tmp}/kest-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT

findings=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts" "fuzz/regressions/$target"
  log="$work/$target/log"
  status=0
  # New inputs go to the scratch corpus (the first folder); the stored ones are only read.
  "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout="$per_input_timeout" \
    -print_final_stats=1 -artifact_prefix="$work/$target/artifacts/" \
    "$work/$target/corpus" "fuzz/corpus/$target" "fuzz/regressions/$target" >"$log" 2>&1 || status=$?

  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)"
  executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  per_second="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  ran="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")"
  coverage="$(sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\).*/\1 edges, \2 features/p' <<<"$done_line")"
  echo "$target: ran ${ran:-?} s, ${executed:-?} executions, ${per_second:-?} per second," \
       "coverage ${coverage:-? (see the log below)}"

  saved=()
  for artifact in "$work/$target/artifacts"/*; do
    [ -e "$artifact" ] || continue
    cp "$artifact" "fuzz/regressions/$target/"
    saved+=("fuzz/regressions/$target/$(basename "$artifact")")
  done
  if [ "$status" -ne 0 ] || [ ${#saved[@]} -gt 0 ]; then
    findings=$((findings + 1))
    echo "$target: FINDING (exit status $status); input saved: ${saved[*]:-none}" >&2
    tail -n 60 "$log" >&2
  fi
done

if [ "$findings" -gt 0 ]; then
  echo "fuzzing found $findings failing target(s); commit the saved inputs with their fix" >&2
  exit 1
fi
echo "fuzzing: no finding"
