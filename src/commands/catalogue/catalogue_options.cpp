/*
 * Parses the catalogue command's arguments into CatalogueOptions and holds its help text.
 */
#include "commands/catalogue/catalogue_options.hpp"

#include "commands/command_line.hpp"

namespace kest::catalogue {

namespace {

CommandError bad_usage(const std::string& message) { return usage_error(message + " (--help shows the usage)"); }

}  // namespace

CatalogueOptions parse_catalogue_options(const std::vector<std::string>& arguments) {
  CatalogueOptions options;
  bool runs_given = false, options_end = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Anything that does not start with two dashes, including - and -h, and anything after --, is
    // the RUNS folder; only one may be given.
    if (options_end || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (runs_given) throw bad_usage("one folder of run folders at a time: '" + argument + "' is a second one");
      options.runs = argument;
      runs_given = true;
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    const OptionArgument option = split_option(argument);
    // --help takes no value, so --help=x falls through to the unknown-option error.
    if (option.name == "--help" && !option.attached) {
      options.help = true;
      continue;
    }
    if (option.name != "--csv" && option.name != "--fits" && option.name != "--history") {
      throw bad_usage("unknown option '" + argument + "'");
    }
    // The value comes after = or from the next argument, which is then skipped; an empty value is
    // refused either way.
    const std::optional<std::string_view> value = option_value(option, arguments, i);
    if (!value || value->empty()) throw bad_usage(std::string(option.name) + " needs a file name");
    // --history may repeat and keeps its files in order; --csv and --fits may each be given only
    // once.
    if (option.name == "--history") {
      options.history.emplace_back(*value);
    } else {
      std::string& target = option.name == "--csv" ? options.csv : options.fits;
      if (!target.empty()) throw bad_usage(std::string(option.name) + " given twice");
      target = *value;
    }
  }
  // RUNS may be left out only with --help. The same name for csv and fits is refused because both
  // would be written to that one path.
  if (!options.help && !runs_given) throw bad_usage("give the folder of run folders");
  if (!options.csv.empty() && options.csv == options.fits) throw bad_usage("--csv and --fits name the same file");
  return options;
}

std::string catalogue_usage() {
  return R"(Usage: main10-catalogue [--csv FILE] [--fits FILE] [--history FILE]... RUNS

Gathers the fits of the run folders below RUNS (each subfolder that holds batch-status.txt,
fit-report.json or FDftn.txt) into one table, one row per spectrum, sorted by its file name:
file, object, status (ok or failed), reason, chi2, dof, reduced_chi2, every fitted parameter
N.FIELD with N.FIELD_sigma, every line quantity of the report's components N.quantity (with
N.quantity_sigma where the report has it), and warnings (their number).

Options:
  --csv FILE      write the table as CSV to FILE
  --fits FILE     write the table as a FITS binary table to FILE, with each column's unit
  --history FILE  put each line of FILE into the FITS header as HISTORY, after the file's name
                  (repeatable; the batch gives its options and template)
  --help          show this help and exit
Without --csv and --fits the CSV goes to standard output. The same folders give the same
bytes: nothing of the moment of writing (no date) is written.

Exit status: 0 when the table is written; 2 for bad usage or input (nothing is written);
1 when writing fails.
)";
}

}  // namespace kest::catalogue
