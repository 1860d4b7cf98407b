#!/usr/bin/env bash
# The cluster fixture keeps its promises: its daemons listen on loopback addresses only, two
# clusters started side by side do not collide, and every daemon it started ends when the test
# ends: by the stop function, by a failing test's EXIT trap, and by a signal.
#
# Usage: fixture_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
# shellcheck source=cluster_fixture.sh
source "$source_dir/tests/cluster/cluster_fixture.sh"
# shellcheck source=run_folders_fixture.sh
source "$source_dir/tests/cluster/run_folders_fixture.sh"
cluster_require ss

new_folder() { mktemp -d "${TMPDIR:-/tmp}/kest-fixture.XXXXXX"; }

# The local addresses on which process PID listens for TCP connections, one a line.
listening_addresses() {
  ss --no-header --tcp --listening --numeric --processes |
    awk -v pid="pid=$1," 'index($0, pid) { print $4 }' | sort
}

expect_loopback_listener() {
  local name=$1 pid=$2 addresses
  addresses=$(listening_addresses "$pid")
  if [ -z "$addresses" ]; then
    echo "FAILED: $name (pid $pid) listens on no TCP port" >&2
    fixture_failed=1
  elif grep -qv '^127\.' <<<"$addresses"; then
    echo "FAILED: $name (pid $pid) listens beyond loopback: $(xargs <<<"$addresses")" >&2
    fixture_failed=1
  fi
}

expect_ended() {
  local what=$1 pid
  shift
  for pid in "$@"; do
    if cluster_alive "$pid"; then
      echo "FAILED: $what: pid $pid still runs" >&2
      fixture_failed=1
    fi
  done
}

# A child test that starts an ssh server, writes the daemon's pid and then runs COMMAND; the
# daemon must have ended, and the child's folder be removed, once the child has ended with
# status EXPECTED. With SIGNAL, the child gets that signal while it waits.
child_test() {
  local what=$1 command=$2 expected=$3 signal=${4:-} folder child_pid status=0
  folder=$(new_folder)
  cluster_remove_on_exit "$folder"
  mkdir "$folder/ssh"
  cat >"$folder/child.sh" <<EOF
set -euo pipefail
folder="$folder"
source "$source_dir/tests/cluster/cluster_fixture.sh"
mkdir "$folder/removed"
cluster_remove_on_exit "$folder/removed"
cluster_ssh_start "$folder/ssh"
printf '%s\n' "\${cluster_pids[@]}" >"$folder/pids.part"
mv "$folder/pids.part" "$folder/pids"
$command
EOF
  bash "$folder/child.sh" 2>"$folder/errors" &
  child_pid=$!
  local deadline=$((SECONDS + cluster_start_timeout))
  until [ -f "$folder/pids" ] || ! cluster_alive "$child_pid" || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.1
  done
  if [ -n "$signal" ]; then kill "-$signal" "$child_pid"; fi
  wait "$child_pid" || status=$?
  [ ! -f "$folder/sleep.pid" ] || kill "$(cat "$folder/sleep.pid")" 2>/dev/null || true
  if [ ! -f "$folder/pids" ]; then
    echo "FAILED: the child ($what) started no daemon: $(cat "$folder/errors")" >&2
    fixture_failed=1
    return
  fi
  expect_equal "the child's exit status ($what)" "$expected" "$status"
  # shellcheck disable=SC2046  # one pid a word
  expect_ended "the daemons of a child ($what)" $(cat "$folder/pids")
  [ ! -e "$folder/removed" ] ||
    { echo "FAILED: the child ($what) left its folder" >&2; fixture_failed=1; }
}

first=$(new_folder) second=$(new_folder) ssh=$(new_folder)
cluster_remove_on_exit "$first"
cluster_remove_on_exit "$second"
cluster_remove_on_exit "$ssh"

cluster_slurm_start "$first"
first_conf=$SLURM_CONF
cluster_slurm_start "$second"
cluster_ssh_start "$ssh"
for i in "${!cluster_pids[@]}"; do
  case "${cluster_names[$i]}" in
    munged) expect_equal "munged's TCP ports" "" "$(listening_addresses "${cluster_pids[$i]}")" ;;
    *) expect_loopback_listener "${cluster_names[$i]}" "${cluster_pids[$i]}" ;;
  esac
done
# Each cluster answers on its own ports with its own munge key.
for conf in "$first_conf" "$SLURM_CONF"; do
  expect_equal "the node of $conf" idle \
    "$(SLURM_CONF=$conf sinfo --noheader --Node --format=%t)"
done
ports_of() { grep -E '^Slurm(ctld|d)Port=' "$1" | cut -d= -f2 | sort; }
[ -z "$(comm -12 <(ports_of "$first_conf") <(ports_of "$SLURM_CONF"))" ] ||
  { echo "FAILED: the two clusters share a port" >&2; fixture_failed=1; }
cmp -s "$first/munge/munge.key" "$second/munge/munge.key" &&
  { echo "FAILED: the two clusters share a munge key" >&2; fixture_failed=1; }

started=("${cluster_pids[@]}")
cluster_stop_all
expect_ended "the daemons after cluster_stop_all" "${started[@]}"
for pid in "${started[@]}"; do
  expect_equal "the listening ports of stopped pid $pid" "" "$(listening_addresses "$pid")"
done

child_test "a failing test" false 1
child_test "a passing test" "exit 0" 0
# The wait is a child of its own, so that bash takes the signal at once. The child expands
# $folder and $!.
# shellcheck disable=SC2016
child_test "a test ended by SIGTERM" 'sleep 600 & echo $! >"$folder/sleep.pid"; wait $!' 143 TERM
exit "$fixture_failed"
