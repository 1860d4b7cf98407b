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
# before that ("spectra/sdss-0266-51602-0001.fits.gz" gives "sdss-0266-51602-0001"; a name
# whose only dot comes first, ".hidden", stays whole). batch_stem_of SPECTRUM VARIABLE sets the
# variable, in this shell: a million spectra cost no process each.
batch_stem_of() {
  local name=${1##*/}
  name=${name%.gz}
  [[ "$name" == ?*.* ]] && name=${name%.*}
  printf -v "$2" '%s' "$name"
}

# The run folder's names of the spectra on standard input, one a line.
batch_stems() {
  local line stem
  while IFS= read -r line; do
    batch_stem_of "$line" stem
    printf '%s\n' "$stem"
  done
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

# Reads a run's batch-status.txt into status_spectrum, status_status, status_reason and
# status_inputs (empty when the file or the key is missing), in this shell.
# shellcheck disable=SC2034  # the variables are the caller's
batch_read_status() {
  local line
  status_spectrum="" status_status="" status_reason="" status_inputs=""
  [ -f "$1" ] || return 0
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      spectrum=*) status_spectrum=${line#spectrum=} ;;
      status=*) status_status=${line#status=} ;;
      reason=*) status_reason=${line#reason=} ;;
      inputs=*) status_inputs=${line#inputs=} ;;
    esac
  done <"$1"
}
