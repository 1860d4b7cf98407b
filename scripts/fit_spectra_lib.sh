# shellcheck shell=bash
# What fit_spectra.sh, fit_one_spectrum.sh and fit_spectra.sbatch share: how a batch folder is
# read. Source it from bash.
#
# A batch folder BATCH holds
#   spectra.txt         one spectrum file a line (FITS or text), relative to BATCH or absolute;
#                       empty lines and lines whose first non-blank character is '#' are skipped
#   template.txt        the component records of every spectrum's fsm.txt, ending with a record
#                       of kind W
#   import-options.txt  the arguments of main10-import, fit-options.txt those of main10-fit
#                       (both may be missing: no arguments)
# and gets runs/<stem>/ for each spectrum, <stem> being its file name without the extension
# (and without .gz before it).

# The spectra, one a line, in the order of spectra.txt.
batch_spectra() {
  tr -d '\r' <"$1/spectra.txt" | grep -v -e '^[[:space:]]*$' -e '^[[:space:]]*#' || true
}

# The run folder's name of a spectrum: its file name without the extension, and without .gz
# before that ("spectra/spec-0266-51602-0001.fits.gz" gives "spec-0266-51602-0001"; a name
# whose only dot comes first, ".hidden", stays whole). For awk programs: the function stem(s).
readonly batch_stem_awk='
function stem(s,    n) {
  n = s
  sub(/.*\//, "", n)
  sub(/\.gz$/, "", n)
  if (n ~ /^.+\./) sub(/\.[^.]*$/, "", n)
  return n
}'

# The run folder's names of the spectra on standard input, one a line.
batch_stems() {
  awk "$batch_stem_awk"' { print stem($0) }'
}

batch_stem() {
  printf '%s\n' "$1" | batch_stems
}

# The words of an options file, each followed by a NUL byte. Words are separated by blanks and
# line ends; '...' or "..." keeps blanks inside a word and a backslash the character after it, as
# in the shell, but nothing is expanded ($, *, ~ stay as they are). Lines whose first non-blank
# character is '#' are comments. A missing file has no words. Fails (xargs says why) on a quote
# left open.
batch_words() {
  [ -f "$1" ] || return 0
  tr -d '\r' <"$1" | grep -v '^[[:space:]]*#' | xargs -r printf '%s\0'
}

# What a run's result depends on beside its spectrum: the template and the options. A finished
# run whose key (or spectrum) differs is fitted again.
batch_inputs_key() {
  local batch=$1 name
  for name in template.txt import-options.txt fit-options.txt; do
    printf '== %s\n' "$name"
    [ ! -f "$batch/$name" ] || cat "$batch/$name"
  done | sha256sum | cut -d ' ' -f 1
}

# A value of a run's batch-status.txt ("status", "reason", "inputs"); empty when missing.
batch_status_value() {
  local file=$1 key=$2
  [ -f "$file" ] || return 0
  sed -n "s/^$key=//p" "$file" | head -n 1
}
