# shellcheck shell=bash disable=SC2034  # fixture_failed and fixture_* are for the tests
# Run folders, a checkout-shaped folder and the guide's batch recipes for the cluster tests.
# Source this file from bash.
#
#   fixture_checkout DIR SOURCE MAIN10  makes DIR stand for the root of a checkout: DIR/scripts
#                                       is SOURCE/scripts, DIR/build/main10 is MAIN10 (links)
#   fixture_runs DIR SOURCE             fills DIR with run folders: five examples, a folder
#                                       whose run fails ("halpha with a fault") and a
#                                       folder without fsm.txt ("notes")
#   fixture_prepare MAIN10 SOURCE NAME  a fresh folder, removed at exit, whose path holds a
#                                       space (the scripts must keep every path whole):
#                                       fixture_work. In it fixture_checkout, a checkout with
#                                       its runs/, and local/, the same run folders after a
#                                       local scripts/run_folders.sh run: the reference. And
#                                       fixture_state, an empty folder for the daemons
#   fixture_recipe GUIDE NAME           prints the shell block that follows the line
#                                       "<!-- recipe: NAME ..." in the guide GUIDE
#   fixture_replace_line RECIPE LINE NEW  prints RECIPE with its line LINE replaced by NEW
#   fixture_array_exit_codes JOB        prints "TASK EXITCODE" for each task of a job array, as
#                                       scontrol shows them ("2 1:0")
#   expect_equal WHAT EXPECTED ACTUAL   and expect_same_folders WHAT A B: report a mismatch
#                                       on standard error and set fixture_failed=1
#
# fixture_prepare needs cluster_fixture.sh sourced first. The faulty run: a component list
# whose last record is followed by an empty line, so that main10 ends with exit status 1 after
# writing its failure report.

# Set to 1 by a failed expectation; the test's exit status.
fixture_failed=0

readonly fixture_examples=(be_star_synthetic every_kind_disc1 every_kind_disc2 grw70_halpha halpha)
readonly fixture_faulty_folder="halpha with a fault"

fixture_checkout() {
  local dir=$1 source=$2 main10=$3
  mkdir -p "$dir/build"
  ln -s "$source/scripts" "$dir/scripts"
  ln -s "$main10" "$dir/build/main10"
}

fixture_runs() {
  local dir=$1 source=$2 example
  mkdir -p "$dir"
  for example in "${fixture_examples[@]}"; do
    cp -R "$source/examples/$example" "$dir/$example"
  done
  cp -R "$source/examples/halpha" "$dir/$fixture_faulty_folder"
  printf '%s\n' title 1 0 '6500.0 6600.0' '1 101' '2.0 1' '1.0 11 1.0 0.0 0.0 0.0' \
    'A G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0' '' >"$dir/$fixture_faulty_folder/fsm.txt"
  mkdir "$dir/notes"
  echo "not a run folder" >"$dir/notes/README.txt"
}

fixture_prepare() {
  local main10=$1 source=$2 name=$3
  # The daemons' folder: a path without white space, as the fixture demands.
  fixture_state=$(mktemp -d "${TMPDIR:-/tmp}/kest-daemons.XXXXXX")
  cluster_remove_on_exit "$fixture_state"
  fixture_work=$(mktemp -d "${TMPDIR:-/tmp}/kest $name.XXXXXX")
  cluster_remove_on_exit "$fixture_work"
  fixture_checkout=$fixture_work/checkout
  fixture_checkout "$fixture_checkout" "$source" "$main10"
  fixture_runs "$fixture_checkout/runs" "$source"
  fixture_runs "$fixture_work/local" "$source"
  # One folder fails and one is no run folder: the exit status is 1.
  "$source/scripts/run_folders.sh" --program "$main10" "$fixture_work/local" \
    >"$fixture_work/local.console" || true
}

fixture_recipe() {
  local guide=$1 name=$2 recipe
  recipe=$(awk -v marker="<!-- recipe: $name " '
    index($0, marker) == 1 { found = 1; next }
    found && !inside && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }
  ' "$guide")
  if [ -z "$recipe" ]; then
    echo "fixture_recipe: no recipe '$name' in $guide" >&2
    return 1
  fi
  printf '%s\n' "$recipe"
}

# Replaces the one line LINE of a recipe by REPLACEMENT; fails when the recipe lacks that line.
fixture_replace_line() {
  local recipe=$1 line=$2 replacement=$3
  if ! grep -qxF -- "$line" <<<"$recipe"; then
    echo "fixture_replace_line: the recipe has no line '$line'" >&2
    return 1
  fi
  awk -v line="$line" -v replacement="$replacement" \
    '{ print ($0 == line ? replacement : $0) }' <<<"$recipe"
}

fixture_array_exit_codes() {
  local fields field task code
  while read -r -a fields; do
    task="" code=""
    for field in "${fields[@]}"; do
      case "$field" in
        ArrayTaskId=*) task=${field#ArrayTaskId=} ;;
        ExitCode=*) code=${field#ExitCode=} ;;
      esac
    done
    [ -z "$task" ] || echo "$task $code"
  done < <(scontrol --oneliner show job "$1")
}

expect_equal() {
  local what=$1 expected=$2 actual=$3
  [ "$expected" = "$actual" ] && return 0
  printf 'FAILED: %s\n  expected: %q\n  actual:   %q\n' "$what" "$expected" "$actual" >&2
  fixture_failed=1
}

# Every file of the two folder trees, byte for byte, and the same names on both sides.
expect_same_folders() {
  local what=$1 expected=$2 actual=$3
  diff -r "$expected" "$actual" >&2 && return 0
  echo "FAILED: $what: the folders $expected and $actual differ (above)" >&2
  fixture_failed=1
}
