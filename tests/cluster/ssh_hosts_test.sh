#!/usr/bin/env bash
# The guide's multi-machine recipe (GNU parallel -S over ssh) as it stands, its two hosts
# reaching an ssh server on 127.0.0.1: every folder ends byte for byte as after a local
# scripts/run_folders.sh run of the same folders, and the exit status counts the failed folders.
#
# Usage: ssh_hosts_test.sh MAIN10 SOURCE_DIR
set -euo pipefail
main10=$(realpath "$1")
source_dir=$(realpath "$2")
# shellcheck source=cluster_fixture.sh
source "$source_dir/tests/cluster/cluster_fixture.sh"
# shellcheck source=run_folders_fixture.sh
source "$source_dir/tests/cluster/run_folders_fixture.sh"
cluster_require parallel

fixture_prepare "$main10" "$source_dir" "ssh hosts"
cluster_ssh_start "$fixture_state"
state=$fixture_state
work=$fixture_work
checkout=$fixture_checkout

recipe=$(fixture_recipe "$source_dir/docs/user_guide.md" ssh-hosts)
logins() { grep -c 'Accepted publickey for' "$state/sshd.log" || true; }
logins_before=$(logins)
# The recipe as it stands; only ssh is the test's: every host name reaches the test's server.
# It gets a bounded time (status 124 from timeout), far beyond the few seconds the runs take.
status=0
(cd "$checkout" && PARALLEL_SSH=$cluster_ssh timeout --kill-after=10 120 bash -c "$recipe") \
  >"$work/recipe.console" 2>"$work/recipe.errors" || status=$?
# The faulty run fails, and run_one_folder.sh refuses the folder without fsm.txt.
expect_equal "the recipe's exit status (the number of failed folders)" 2 "$status"
expect_equal "the recipe's console" "" "$(cat "$work/recipe.console")"
# A login over ssh runs the account's own shell start-up files, whose chatter (a version
# manager's lock message, say) belongs to the machine, not to the recipe: only the lines the
# recipe's scripts, GNU parallel or a shell wrote are compared.
expect_equal "the recipe's errors" \
  "run_one_folder.sh: '$checkout/runs/notes/': no fsm.txt in this folder" \
  "$(grep -E '^(run_one_folder\.sh|run_folders\.sh|main10|parallel|bash|sh):' "$work/recipe.errors" || true)"
# Every job ran over ssh: sshd logged a login for each of the seven folders.
expect_equal "the logins to the test's sshd" 7 "$(($(logins) - logins_before))"

expect_same_folders "the run folders after the runs over ssh" "$work/local" "$checkout/runs"
exit "$fixture_failed"
