#include "commands/import/import_options.hpp"

#include "commands/command_line.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kest::import_command {

CommandError bad_usage(const std::string& message) {
  return usage_error(message + " (--help shows the usage)");
}

namespace {

long positive_whole_number(const std::string& option, const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) {
    throw bad_usage(option + " needs a whole number from 1 up, not '" + text + "'");
  }
  return value;
}

spectra::TextColumns columns_of(const std::string& text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const long column = positive_whole_number("--columns", part);
    if (column > 1000000) throw bad_usage("--columns: column " + part + " is beyond any table");
    numbers.push_back(static_cast<int>(column));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (numbers.size() < 2 || numbers.size() > 3) {
    throw bad_usage("--columns needs WAVE,FLUX or WAVE,FLUX,SIGMA, not '" + text + "'");
  }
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

spectra::Window window_of(const std::string& text) {
  const std::size_t colon = text.find(':');
  auto bound = [&](std::string_view part) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || !std::isfinite(value)) {
      throw bad_usage("--window needs W1:W2 in Angstrom, such as 6500:6620, not '" + text + "'");
    }
    return value;
  };
  if (colon == std::string::npos) bound("");
  const std::string_view all(text);
  const spectra::Window window{bound(all.substr(0, colon)), bound(all.substr(colon + 1))};
  if (!(window.low < window.high)) throw bad_usage("--window " + text + ": W1 must be below W2");
  return window;
}

}  // namespace

ImportOptions parse_import_options(const std::vector<std::string>& arguments) {
  ImportOptions options;
  bool spectrum_given = false;
  bool options_end = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_end || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (spectrum_given) throw bad_usage("one spectrum at a time: '" + argument + "' is a second one");
      options.spectrum = argument;
      spectrum_given = true;
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    const OptionArgument option = split_option(argument);
    const std::string name(option.name);
    auto value = [&]() -> std::string {
      const std::optional<std::string_view> given = option_value(option, arguments, i);
      if (!given) throw bad_usage(name + " needs a value");
      return std::string(*given);
    };
    auto flag = [&](bool& target) {
      if (option.attached) throw bad_usage(name + " takes no value");
      target = true;
    };
    if (name == "--folder") {
      options.folder = value();
      if (options.folder.empty()) throw bad_usage("--folder needs a folder name");
    } else if (name == "--row") {
      options.row = positive_whole_number(name, value());
    } else if (name == "--error-row") {
      options.error_row = positive_whole_number(name, value());
    } else if (name == "--columns") {
      options.columns = columns_of(value());
    } else if (name == "--window") {
      options.window = window_of(value());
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
  if (!options.help && !spectrum_given) throw bad_usage("no spectrum file given");
  return options;
}

std::string import_usage() {
  const std::string most = std::to_string(spectra::main10_max_samples);
  return "Usage: main10-import SPECTRUM [--folder DIR] [--row N] [--columns WAVE,FLUX[,SIGMA]]\n"
         "                     [--error-row N] [--window W1:W2] [--vacuum] [--air] [--init]\n"
         "                     [--force] [--help]\n"
         "\n"
         "Reads one spectrum, a FITS file or a text table, and writes it as FDftn.txt, the observed\n"
         "spectrum of main10, into a run folder.\n"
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
         "  --force            replace files that exist (never done without it)\n"
         "  --help             show this text\n"
         "\n"
         "Samples with a flux that is not a finite number, or with an uncertainty that is zero or\n"
         "negative, are left out and counted. Wavelengths are in Angstrom.\n"
         "Exit status: 0 done, 2 bad usage or bad input (nothing written), 1 a failure while writing.\n";
}

}  // namespace kest::import_command
