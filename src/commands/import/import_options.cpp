/*
 * Parses the main10-import command line. Each helper checks one option value and throws bad_usage
 * on a bad one. The loop records values, and a repeated value option keeps the last one. Rules
 * that tie options together are checked only after the loop, so the order of the options does not
 * matter to them.
 */
#include "commands/import/import_options.hpp"

#include "commands/command_line.hpp"
#include "outputs/run_folder/continuum_fit.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kest::import_command {

// The hint is added here, so every usage error from this command ends with it.
CommandError bad_usage(const std::string& message) {
  return usage_error(message + " (--help shows the usage)");
}

namespace {

long positive_whole_number(const std::string& option, const std::string& text) {
  long value = 0;
  // from_chars must use the whole text. "", "12a", "+1", "0" and "-3" are all refused, and an
  // out-of-range value is refused through its error code.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) {
    throw bad_usage(option + " needs a whole number from 1 up, not '" + text + "'");
  }
  return value;
}

// For example, "1,2,3" gives wavelength 1, flux 2 and uncertainty 3. "1,,2" and "1,2," fail on an
// empty part.
spectra::TextColumns columns_of(const std::string& text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // With no comma left, npos as the length takes the rest of the text.
    const std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const long column = positive_whole_number("--columns", part);
    // The cap keeps the number within int for the cast below.
    if (column > 1000000) throw bad_usage("--columns: column " + part + " is beyond any table");
    numbers.push_back(static_cast<int>(column));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Each part is checked before the count, so "1" fails here but "x" fails as a bad number first.
  if (numbers.size() < 2 || numbers.size() > 3) {
    throw bad_usage("--columns needs WAVE,FLUX or WAVE,FLUX,SIGMA, not '" + text + "'");
  }
  // Pairwise comparison is enough for at most three numbers. For example, "2,2" names column 2
  // twice.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    for (std::size_t j = i + 1; j < numbers.size(); ++j) {
      if (numbers[i] == numbers[j]) throw bad_usage("--columns names column " + std::to_string(numbers[i]) + " twice");
    }
  }
  spectra::TextColumns columns;
  columns.wavelength = numbers[0];
  columns.flux = numbers[1];
  if (numbers.size() == 3) columns.uncertainty = numbers[2];
  return columns;
}

// W1:W2 of `option`, whose whole value is `value` (several windows for --continuum).
spectra::Window window_of(const std::string& option, const std::string& text, const std::string& value) {
  const std::size_t colon = text.find(':');
  auto bound = [&](std::string_view part) {
    double number = 0.0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || !std::isfinite(number)) {
      throw bad_usage(option + " needs W1:W2 in Angstrom, such as 6500:6620, not '" + value + "'");
    }
    return number;
  };
  // With no colon, the empty part is passed only to throw the same message as a bad bound.
  if (colon == std::string::npos) bound("");
  const std::string_view all(text);
  // For example, "6500:6620" gives low 6500 and high 6620, while "6500:" fails on the empty high
  // bound.
  const spectra::Window window{bound(all.substr(0, colon)), bound(all.substr(colon + 1))};
  // Written as !(low < high), so equal bounds are refused as well as reversed ones.
  if (!(window.low < window.high)) {
    // The single window is named only when it is one of several, as in "--continuum 1:2,5:3: W1
    // must be below W2 in 5:3".
    throw bad_usage(option + " " + value + ": W1 must be below W2" + (text == value ? "" : " in " + text));
  }
  return window;
}

// The word of --continuum that asks for clipping instead of windows.
constexpr std::string_view continuum_auto = "auto";

// --continuum auto, or windows W1:W2[,W3:W4...].
std::vector<spectra::Window> continuum_windows_of(const std::string& value) {
  std::vector<spectra::Window> windows;
  // "auto" gives no windows, which ContinuumChoice takes to mean clipping lines.
  if (value == continuum_auto) return windows;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    const std::string part = value.substr(start, comma == std::string::npos ? comma : comma - start);
    // Each window is checked on its own, and the order given is kept.
    windows.push_back(window_of("--continuum", part, value));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return windows;
}

// The degrees of main10's continuum: 0 (flat) to 3 (cubic).
int continuum_degree_of(const std::string& text) {
  // The upper bound comes from highest_continuum_degree. A leading "+", a sign of a fraction, or
  // trailing text is refused.
  int degree = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), degree);
  if (error != std::errc() || end != text.data() + text.size() || degree < 0 ||
      degree > run_folder::highest_continuum_degree) {
    throw bad_usage("--continuum-degree needs 0, 1, 2 or 3, not '" + text + "'");
  }
  return degree;
}

}  // namespace

ImportOptions parse_import_options(const std::vector<std::string>& arguments) {
  ImportOptions options;
  // These are held until the loop ends, because --continuum-degree may come before --continuum.
  std::optional<std::vector<spectra::Window>> continuum_windows;
  std::optional<int> continuum_degree;
  bool spectrum_given = false;
  bool options_end = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Any argument after "--", any argument shorter than two characters such as "-", and any
    // argument not starting with "--" counts as the spectrum. Only one spectrum is allowed.
    if (options_end || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (spectrum_given) throw bad_usage("one spectrum at a time: '" + argument + "' is a second one");
      options.spectrum = argument;
      spectrum_given = true;
      continue;
    }
    // After "--", a file name that starts with "--" can still be given.
    if (argument == "--") {
      options_end = true;
      continue;
    }
    const OptionArgument option = split_option(argument);
    const std::string name(option.name);
    // A value is fetched only for options that take one; option_value may find none, and that is a
    // usage error.
    auto value = [&]() -> std::string {
      const std::optional<std::string_view> given = option_value(option, arguments, i);
      if (!given) throw bad_usage(name + " needs a value");
      return std::string(*given);
    };
    // Flags refuse an attached "=value". Giving a flag twice is harmless.
    auto flag = [&](bool& target) {
      if (option.attached) throw bad_usage(name + " takes no value");
      target = true;
    };
    if (name == "--folder") {
      options.folder = value();
      // "--folder=" is refused here, although an empty folder in ImportOptions means the current
      // folder.
      if (options.folder.empty()) throw bad_usage("--folder needs a folder name");
    } else if (name == "--row") {
      options.row = positive_whole_number(name, value());
    } else if (name == "--error-row") {
      options.error_row = positive_whole_number(name, value());
    } else if (name == "--columns") {
      options.columns = columns_of(value());
    } else if (name == "--window") {
      const std::string text = value();
      options.window = window_of(name, text, text);
    } else if (name == "--continuum") {
      continuum_windows = continuum_windows_of(value());
    } else if (name == "--continuum-degree") {
      continuum_degree = continuum_degree_of(value());
    } else if (name == "--vacuum") {
      flag(options.vacuum);
    } else if (name == "--air") {
      flag(options.air);
    } else if (name == "--init") {
      flag(options.init);
    } else if (name == "--force") {
      flag(options.force);
    } else if (name == "--help") {
      flag(options.help);
    } else {
      throw bad_usage("unknown option " + name);
    }
  }
  // --help needs no spectrum, but the continuum rules below still apply to it.
  if (!options.help && !spectrum_given) throw bad_usage("no spectrum file given");
  if (continuum_degree && !continuum_windows) {
    throw bad_usage("--continuum-degree needs --continuum (windows W1:W2,... or auto)");
  }
  if (continuum_windows) {
    if (!options.init) throw bad_usage("--continuum needs --init: the continuum goes into the starting fsm.txt");
    ContinuumChoice choice;
    choice.windows = *continuum_windows;
    // Without --continuum-degree, ContinuumChoice's default degree of 1 stays.
    if (continuum_degree) choice.degree = *continuum_degree;
    options.continuum = choice;
  }
  return options;
}

std::string import_usage() {
  // The sample limit in the text comes from main10_max_samples, so the usage text follows that
  // constant.
  const std::string most = std::to_string(spectra::main10_max_samples);
  return "Usage: main10-import SPECTRUM [--folder DIR] [--row N] [--columns WAVE,FLUX[,SIGMA]]\n"
         "                     [--error-row N] [--window W1:W2] [--vacuum] [--air]\n"
         "                     [--init [--continuum W1:W2[,W3:W4...] | --continuum auto]\n"
         "                      [--continuum-degree D]] [--force] [--help]\n"
         "\n"
         "Reads one spectrum, a FITS file or a text table, and writes it as FDftn.txt, the observed\n"
         "spectrum of main10, into a run folder, with notes on its first line: the object, the flux\n"
         "unit, air or vacuum wavelengths, the source file.\n"
         "\n"
         "  SPECTRUM           a FITS file (a one-dimensional primary array, or one row of a\n"
         "                     two-dimensional one) or a text table of columns separated by blanks\n"
         "                     or commas, with # starting a comment\n"
         "  --folder DIR       the run folder (default: the current folder; created when missing)\n"
         "  --row N            FITS: the row of a two-dimensional array that holds the spectrum\n"
         "                     (default 1)\n"
         "  --error-row N      FITS: the row of 1-sigma uncertainties (default: the row named\n"
         "                     'ERROR' by an ARRAYn keyword, as in SDSS spectra)\n"
         "  --columns W,F[,S]  text: the columns of wavelength, flux and uncertainty, counted from 1\n"
         "                     (default 1,2: no uncertainty)\n"
         "  --window W1:W2     keep the samples from W1 to W2 Angstrom (main10 takes at most " + most + ")\n"
         "  --vacuum           the wavelengths are in vacuum (FITS: also said by VACUUM = T)\n"
         "  --air              convert vacuum wavelengths to air (Morton 2000); the window then\n"
         "                     applies to the air wavelengths\n"
         "  --init             also write a starting fsm.txt, qdqd.txt and VoigtFtn.txt: wavelength\n"
         "                     references at the first and last sample, the continuum level of the\n"
         "                     spectrum as model flux 1, a flat continuum at 1, no components\n"
         "  --continuum W1:W2[,W3:W4...]\n"
         "                     with --init: fit the continuum of fsm.txt by least squares to the\n"
         "                     samples in these windows (Angstrom, in the wavelengths written),\n"
         "                     weighted by the uncertainties when there are any; model flux 1 is\n"
         "                     then the fitted continuum in the middle of the spectrum\n"
         "  --continuum auto   the same, fitted to the samples left after clipping lines: samples\n"
         "                     more than 2 robust sigma below or 3 above the fit are left out and\n"
         "                     the fit repeated until the samples used no longer change\n"
         "  --continuum-degree D\n"
         "                     the degree of the fitted continuum, 0 to 3 (default 1: a line)\n"
         "  --force            replace files that exist (never done without it)\n"
         "  --help             show this text\n"
         "\n"
         "Samples with a flux that is not a finite number, or with an uncertainty that is zero or\n"
         "negative, are left out and counted. Wavelengths are in Angstrom.\n"
         "Exit status: 0 done, 2 bad usage or bad input (nothing written), 1 a failure while writing.\n";
}

}  // namespace kest::import_command
