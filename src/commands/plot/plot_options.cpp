/*
 * Turns main10-plot's arguments into PlotOptions, starting from its defaults and applying the
 * arguments left to right, so a repeated option keeps its last value. The flags --help and --force
 * stand alone. Every other argument must be one of the long options --output, --window, --scale,
 * --size and --title, whose value split_option and option_value find. Each value is parsed by its
 * own helper, which throws an input error naming the option, the value and the problem. plot_usage
 * builds the help text from the same size limits the parser checks.
 */
#include "commands/plot/plot_options.hpp"

#include "commands/command_line.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include "errors/command_error.hpp"

namespace kest::plot {

namespace {

[[noreturn]] void bad_value(std::string_view option, std::string_view value, std::string_view problem) {
  throw input_error(std::string(option) + " '" + std::string(value) + "': " + std::string(problem));
}

// The whole text as a number of type T, or nothing.
template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // std::from_chars takes no leading blank or '+', and the end check rejects trailing text, so
  // "12a" and " 12" give nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

figure::Range parse_window(std::string_view value) {
  const std::size_t colon = value.find(':');
  const auto low = number<double>(value.substr(0, colon));
  // Without a colon the whole text is read as W1 and W2 is missing: "4800:5000" gives 4800 to
  // 5000, while "4800" is refused.
  const auto high = colon == std::string_view::npos ? std::nullopt : number<double>(value.substr(colon + 1));
  // from_chars accepts "inf" and "nan"; the finiteness test refuses them.
  if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high)) {
    bad_value("--window", value, "expected W1:W2, two wavelengths in Angstrom");
  }
  // Equal ends, such as 5000:5000, are refused, since the test is a strict less-than.
  if (!(*low < *high)) bad_value("--window", value, "W1 must be less than W2");
  return {*low, *high};
}

FluxScale parse_scale(std::string_view value) {
  if (value == "observed") return FluxScale::observed;
  if (value == "model") return FluxScale::model_flux;
  bad_value("--scale", value, "expected observed or model");
}

figure::PictureSize parse_size(std::string_view value) {
  // Only a lowercase 'x' separates the sides: "1200x800" is accepted, "1200X800" is not.
  const std::size_t x = value.find('x');
  const auto width = number<int>(value.substr(0, x));
  const auto height = x == std::string_view::npos ? std::nullopt : number<int>(value.substr(x + 1));
  if (!width || !height) bad_value("--size", value, "expected WIDTHxHEIGHT in pixels, such as 1200x800");
  for (int side : {*width, *height}) {
    // Each side is checked against the same limits, so 100x800 is refused for its width.
    if (side < smallest_side || side > largest_side) {
      bad_value("--size", value, "each side must lie between " + std::to_string(smallest_side) +
                                     " and " + std::to_string(largest_side) + " pixels");
    }
  }
  return {*width, *height};
}

figure::PictureFormat parse_format(std::string_view output) {
  const auto format = figure::picture_format_of(output);
  if (!format) bad_value("--output", output, "the name must end in .png, .pdf or .svg");
  return *format;
}

}  // namespace

PlotOptions parse_plot_options(const std::vector<std::string>& arguments) {
  PlotOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // --help only sets a flag and parsing goes on, so a bad argument after it still throws.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    if (argument == "--force") {
      options.force = true;
      continue;
    }
    // A single-dash argument such as -x is an unknown option; a lone "-" fails the next test and
    // is an unexpected argument.
    if (argument.size() > 1 && argument[0] == '-' && argument.rfind("--", 0) != 0) {
      throw input_error("unknown option '" + arguments[i] + "' (see --help)");
    }
    if (argument.rfind("--", 0) != 0) throw input_error("unexpected argument '" + arguments[i] + "'");
    const OptionArgument option = split_option(argument);
    const std::string_view name = option.name;
    // Bare --force was taken above, so reaching this name means --force came with a value joined
    // to it.
    if (name == "--force") throw input_error("--force: takes no value");
    if (name != "--output" && name != "--window" && name != "--scale" && name != "--size" && name != "--title") {
      throw input_error("unknown option '" + std::string(name) + "' (see --help)");
    }
    const std::optional<std::string_view> given = option_value(option, arguments, i);
    if (!given) throw input_error(std::string(name) + ": a value is missing");
    const std::string_view value = *given;
    if (name == "--output") {
      // The format is taken from the name's extension, so --output both names the picture and
      // chooses its format.
      options.format = parse_format(value);
      options.output = value;
    } else if (name == "--window") {
      options.window = parse_window(value);
    } else if (name == "--scale") {
      options.scale = parse_scale(value);
    } else if (name == "--title") {
      options.title = std::string(value);
    } else {
      options.size = parse_size(value);
    }
  }
  return options;
}

std::string plot_usage() {
  return "Usage: main10-plot [--output FILE] [--window W1:W2] [--scale observed|model]\n"
         "                   [--size WIDTHxHEIGHT] [--title TEXT] [--force] [--help]\n"
         "\n"
         "Run in a folder after main10. Draws the observation (with its 1-sigma uncertainty when\n"
         "FDftn.txt gives one), the model and the continuum against wavelength, the residual\n"
         "below them ((observed - model)/sigma, or observed - model without uncertainties), and\n"
         "at the centre (WAVE0 + SHIFT) of every component main10 applied a tick with the\n"
         "record's label (or its LINE number). The title names the object and the run.\n"
         "Reads RDF.txt (observed scale) or RDF1.txt (model flux scale), continum.txt, fsm.txt,\n"
         "qdqd.txt and FDftn.txt; changes none of them.\n"
         "\n"
         "Refuses to draw when main10's last run stopped (ERROR.TXT holds its reason), or an\n"
         "input file is empty or newer than the results (run main10 again).\n"
         "\n"
         "  --output FILE        the picture; its extension chooses the format: .png, .pdf or\n"
         "                       .svg (default figure.png)\n"
         "  --window W1:W2       draw only the samples from wavelength W1 to W2 (Angstrom)\n"
         "  --scale observed     flux on the observed intensity scale of RDF.txt (default)\n"
         "  --scale model        flux on the model flux scale of RDF1.txt\n"
         "  --size WIDTHxHEIGHT  picture size in pixels, each side " +
         std::to_string(smallest_side) + " to " + std::to_string(largest_side) +
         " (default 1200x800)\n"
         "  --title TEXT         the title, in place of the object and run from the files\n"
         "  --force              draw results that are stale or of a stopped run, with a warning\n"
         "  --help               show this text\n"
         "\n"
         "Exit status: 0 when the picture is written, 2 for a bad argument or input file or\n"
         "results that are not those of the inputs, 1 when the picture cannot be written. No\n"
         "picture file is left after an error.\n";
}

}  // namespace kest::plot
