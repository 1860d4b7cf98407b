/*
 * Parses main10-fit's arguments into FitOptions and holds its help text. The flags --help, -h,
 * --no-figure and --update are matched whole. Every other argument must be one of the listed
 * options, with its value attached after = or given as the next argument. Values go to parse_free,
 * parse_tie, parse_tie_velocity or parse_window, or are checked as whole numbers within fixed
 * ranges. Every error is an input error that points at --help or names the allowed range.
 */
#include "commands/fit/fit_options.hpp"

#include <optional>

#include "commands/command_line.hpp"

#include <charconv>
#include <limits>
#include <string_view>

#include "errors/command_error.hpp"

namespace kest::fit {

namespace {

// Threads at most: more than any machine this runs on has cores, few enough that a typing
// slip does not start thousands.
constexpr unsigned max_threads = 256;
// Restarts at most: each is a whole fit; more than this is a typing slip, not a search.
constexpr std::int32_t max_restarts = 10000;

// Accepts only a value that from_chars reads completely and that lies in [least, most]. For
// --threads, 8 gives 8, while 8x, 8.5, 0, an empty value and, for an unsigned type, -1 are refused
// with the range in the message.
template <class T>
T whole_number(std::string_view option, std::string_view value, T least, T most) {
  T v{};
  // from_chars neither skips leading spaces nor accepts a leading +, so ' 8' and '+8' are refused
  // too.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || v < least || v > most) {
    throw input_error(std::string(option) + " " + std::string(value) + ": expected a whole number from " +
                        std::to_string(least) + " to " + std::to_string(most));
  }
  return v;
}

}  // namespace

FitOptions parse_fit_options(const std::vector<std::string>& arguments) {
  FitOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Flags are compared whole, so --update=yes is not a flag and ends in the unknown-option error
    // for --update.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    if (argument == "--no-figure") {
      options.figure = false;
      continue;
    }
    if (argument == "--update") {
      options.update = true;
      continue;
    }
    // Any other argument must start with --; a bare word, or a single-dash option other than -h,
    // is refused.
    if (argument.rfind("--", 0) != 0) {
      throw input_error("unexpected argument '" + arguments[i] + "' (see --help)");
    }
    const OptionArgument option = split_option(argument);
    const std::string_view name = option.name;
    // The name is checked before any value is read, so an unknown option never consumes the next
    // argument.
    if (name != "--free" && name != "--tie" && name != "--tie-velocity" && name != "--window" && name != "--max-iterations" &&
        name != "--threads" && name != "--restarts" && name != "--seed") {
      throw input_error("unknown option '" + std::string(name) + "' (see --help)");
    }
    // Only a missing value is refused here; an empty attached value passes and is judged by
    // whatever reads it.
    const std::optional<std::string_view> given = option_value(option, arguments, i);
    if (!given) throw input_error(std::string(name) + ": a value is missing");
    const std::string_view value = *given;
    // --free, --tie, --tie-velocity and --window may repeat and are appended in order; --tie and
    // --tie-velocity share one list of ties.
    if (name == "--free") options.request.free.push_back(parse_free(value));
    if (name == "--tie") options.request.ties.push_back(parse_tie(value));
    if (name == "--tie-velocity") options.request.ties.push_back(parse_tie_velocity(value));
    if (name == "--window") options.request.windows.push_back(parse_window(value));
    // Numeric options may repeat, and the last one wins. Their ranges are 1 to 1000000 for
    // iterations, 1 to 256 for threads, 0 to 10000 for restarts, and any 64-bit unsigned value for
    // the seed.
    if (name == "--max-iterations") {
      options.request.max_iterations = whole_number<std::int32_t>(name, value, 1, 1000000);
    }
    if (name == "--threads") options.request.threads = whole_number<unsigned>(name, value, 1, max_threads);
    if (name == "--restarts") options.request.restarts = whole_number<std::int32_t>(name, value, 0, max_restarts);
    if (name == "--seed") {
      // With the full uint64 range, only the parse itself can reject a seed: 18446744073709551616
      // is out of range and fails.
      options.request.seed =
          whole_number<std::uint64_t>(name, value, 0, std::numeric_limits<std::uint64_t>::max());
    }
  }
  // No option is required here; any field not given keeps FitOptions' default.
  return options;
}

std::string fit_usage() {
  return R"(Usage: main10-fit --free PARAMETER[=LO:HI] ... [options]

Fits the components of fsm.txt to the observation in FDftn.txt: moves the free parameters until
the sum over the samples of (model - observation)^2 on the model flux scale (the fourth column
of RDF1.txt) is least, and says how well each parameter is determined. Run it in a run folder
that holds main10's input files. When the sample records of FDftn.txt carry a third value, the
1-sigma uncertainty of the observation, each difference is divided by it and chi^2 is a true
chi^2.

Parameters:
  N.FIELD            field FIELD of the component record counted N (as main10's LINE shows it;
                     records of kind I count too): TAU, WIDTH, WIDTH2, AMPL, AMPL0, SHIFT, or
                     EPSILON (the limb darkening of shape D, in EXTRA1; bounds 0:1 unless given)
  C0, C1, C2, C3     the continuum coefficients (free C0..Cd move as the coefficients of the
                     same polynomial in x = (t - t_mid)/t_half, -1 to 1 over the samples used:
                     the model is the same, the solver's path and covariance well conditioned)
  DISC_SHIFT, DISC_SCALE   the disc line (disc modes 1 and 2)

Options:
  --free PARAMETER[=LO:HI]  a free parameter, with bounds if given (either may be left out:
                            =0: is a lower bound of 0); repeat for each
  --tie N.FIELD=M.FIELD     N.FIELD keeps the value of M.FIELD; repeat for each
  --tie N.FIELD=F*M.FIELD   N.FIELD keeps F times M.FIELD (F a number): a line ratio,
                            --tie 3.AMPL0=2.96*1.AMPL0
  --tie-velocity N=M        record N keeps the radial velocity of record M: N.SHIFT =
                            M.SHIFT * WAVE0 of N / WAVE0 of M (lines of one star). Ties chain
                            (A to B, B to C); a cycle is refused
  --window W1:W2            use the samples with W1 <= wavelength <= W2; repeatable; all
                            samples by default
  --max-iterations N        at most N iterations (default 200)
  --restarts N              fit again from N starts drawn inside the bounds (within +-30 % of the
                            start where a parameter is not bounded on both sides), keep the
                            lowest chi^2 and report the distinct minima met (default 0)
  --seed S                  the seed of those draws (default 6563): the same seed, the same starts
  --threads N               compute profiles on N threads (default: one per core)
  --update                  after a fit that converged, write the fitted values into fsm.txt
                            (the file before the fit kept as fsm-before-fit.txt) and run main10
                            in the run folder (its console in main10-console.txt), so that its
                            result files show the fitted model; refused (exit 2, fsm.txt left
                            as it was) when the fit did not converge
  --no-figure               draw no figure
  -h, --help                show this text

Writes, when the fit ends: fsm-fit.txt (fsm.txt with the fitted values), fit-report.txt and
fit-report.json (the parameters with their uncertainties and correlations; the continuum's level
and slope at the middle of the samples used; per component its centre, velocity, FWHM (A and
km/s), equivalent width and, for an emission, flux, each with its 1-sigma), and the figure of
the fitted model in the folder fit-figure (main10 run on the fitted values there, and its
figure). Shows one line per iteration on standard error (with --restarts, those of the fit from
fsm.txt, then one line per start), then the warnings: lines
"main10-fit: warning: ..." when the model or the records are not what they seem (a V profile
that departs from the exact Voigt profile, a lower-case kind, a negative width, a damping ratio
outside the Voigt limits) or the uncertainties do not hold (a singular J^T J, a chi^2 that is
not smooth at the solution). The reports list them too.

Exit status: 0 after a fit, 2 for bad usage or input (nothing written), 1 for a failure while
working.
)";
}

}  // namespace kest::fit
