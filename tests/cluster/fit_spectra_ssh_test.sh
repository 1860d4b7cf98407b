#!/usr/bin/env bash
# The guide's ssh recipe for a batch fit as it stands, its two hosts reaching an ssh server on
# 127.0.0.1: every spectrum is fitted over ssh and the catalogue equals, byte for byte, the one of
# a local GNU parallel run of the same batch.
#
# Usage: fit_spectra_ssh_test.sh BUILD SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
# shellcheck source=cluster_fixture.sh
source "$source_dir/tests/cluster/cluster_fixture.sh"
# shellcheck source=run_folders_fixture.sh
source "$source_dir/tests/cluster/run_folders_fixture.sh"
# shellcheck source=fit_spectra_fixture.sh
source "$source_dir/tests/cluster/fit_spectra_fixture.sh"
cluster_require parallel

fit_spectra_prepare "$source_dir" "$build" "fit ssh"
cluster_ssh_start "$fixture_state"
state=$fixture_state
work=$fixture_work
checkout=$fixture_checkout

recipe=$(fixture_recipe "$source_dir/docs/user_guide.md" fit-ssh)
logins() { grep -c 'Accepted publickey for' "$state/sshd.log" || true; }
logins_before=$(logins)
status=0
(cd "$checkout" && PARALLEL_SSH=$cluster_ssh timeout --kill-after=10 300 bash -c "$recipe") \
  >"$work/recipe.console" 2>"$work/recipe.errors" || status=$?
total=$((fit_spectra_count + fit_spectra_broken))
expect_equal "the recipe's exit status (a spectrum failed)" 1 "$status"
expect_equal "the recipe's summary" \
  "fit_spectra.sh: $total spectra: $fit_spectra_count fitted, $fit_spectra_broken failed; catalogue in $checkout/survey/catalogue.csv and catalogue.fits" \
  "$(head -n 1 "$work/recipe.console")"
expect_equal "the failed spectra" "$(tail -n +2 "$work/local.console")" "$(tail -n +2 "$work/recipe.console")"
# Every spectrum was fitted over ssh: one login each.
expect_equal "the logins to the test's sshd" "$total" "$(($(logins) - logins_before))"
expect_equal "the spectra reported on standard error" "$total" \
  "$(grep -c '^fit_spectra.sh: spectra/.*: \(ok\|failed\)' "$work/recipe.errors" || true)"
expect_same_catalogue "the run over ssh" "$checkout/survey"
exit "$fixture_failed"
