#include "outputs/run_folder/run_folder_texts.hpp"

#include <cmath>
#include <string_view>

#include "record_io/read_back_text.hpp"

namespace kest::run_folder {

namespace {

// main10 reads the title of fsm.txt as one line of 80 characters.
constexpr std::size_t title_chars = 80;
// Comments on value lines start in this column, past the values.
constexpr std::size_t comment_column = 30;

std::string one_line(const std::string& text) {
  std::string line = text.substr(0, title_chars);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return line;
}

// A record of values, then blanks to the comment column and the comment.
std::string record(const std::string& values, std::string_view comment) {
  std::string line = values + "  ";
  if (line.size() < comment_column) line.resize(comment_column, ' ');
  return line + std::string(comment) + "\n";
}

// Shown in the end record and in the example record: the middle of the imported range, to 0.1 Å.
std::string middle_wavelength(const spectra::ImportedSamples& samples) {
  const double middle = 0.5 * (samples.wavelengths.front() + samples.wavelengths.back());
  return read_back_text(to_real(std::round(middle * 10.0) / 10.0));
}

// A REAL as a list-directed record shows it: the text main10 reads back as exactly the value,
// with a decimal point when it has neither a point nor an exponent ("1.0", not "1").
std::string real_text(REAL value) {
  std::string text = read_back_text(value);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// Limits of the Voigt damping ratio a in VoigtFtn.txt: a V line with a from 0 to 10 is computed
// as a Voigt profile; above 10 it nearly is a Lorentz profile and is computed as one; a negative
// ratio, which no line has, as a Gauss.
constexpr const char* voigt_lowest = "0.0";
constexpr const char* voigt_highest = "10.0";

}  // namespace

std::string spectrum_file_text(const spectra::ImportedSamples& samples, const SpectrumNotes& notes) {
  const bool with_uncertainties = !samples.uncertainties.empty();
  std::string text = std::to_string(samples.wavelengths.size()) + " 0 0";
  if (!notes.empty()) text += "  " + spectrum_notes_text(notes);
  text += '\n';
  for (std::size_t i = 0; i < samples.wavelengths.size(); ++i) {
    text += read_back_text(to_real(samples.wavelengths[i]));
    text += ' ';
    text += read_back_text(samples.fluxes[i]);
    if (with_uncertainties) {
      text += ' ';
      text += read_back_text(samples.uncertainties[i]);
    }
    text += '\n';
  }
  return text;
}

StartingFiles starting_files(const spectra::ImportedSamples& samples, const ContinuumLevel& level,
                             const StartingContinuum& continuum, const std::string& title) {
  const std::string first = read_back_text(to_real(samples.wavelengths.front()));
  const std::string last = read_back_text(to_real(samples.wavelengths.back()));
  const std::string count = std::to_string(samples.wavelengths.size());
  const std::string middle = middle_wavelength(samples);
  const std::string continuum_pixel = std::to_string(continuum_flux_pixel);
  const std::string zero_pixel = std::to_string(zero_flux_pixel);
  const ContinuumCoefficients& c = continuum.coefficients;
  const std::string coefficients =
      real_text(c.C0) + " " + real_text(c.C1) + " " + real_text(c.C2) + " " + real_text(c.C3);

  StartingFiles files;
  files.fsm = one_line(title) + "\n" +
              record("1", "(no effect)") +
              record("0", "disc mode: 0 = no disc line") +
              record(first + " " + last, "reference wavelengths: the first and the last sample") +
              record("1 " + count, "their pixels: sample numbers") +
              record("1.0 " + continuum_pixel, "model flux 1 (the continuum level of qdqd.txt) at flux pixel " +
                                                   continuum_pixel) +
              record("0.0 " + zero_pixel + " " + coefficients,
                     "model flux 0 at flux pixel " + zero_pixel + "; continuum C0 C1 C2 C3: " + continuum.description) +
              record("W G x 1.0 0.0 0.0 0.0 0.0 0.0 x " + middle + " 0.0 0.0", "end of the component list") +
              "\n"
              "# Nothing below the end record W is read. Put components above it, one record of 13\n"
              "# fields each, applied in file order (wavelengths in the unit of FDftn.txt, Angstrom):\n"
              "#   kind    A absorption, E emission, I ignored, W end of the list\n"
              "#   shape   G Gauss, L Lorentz, V Voigt, R rotation, M rotation-broadened Gauss\n"
              "#   code3   one character, no effect\n"
              "#   width   G, L, V: Gaussian sigma; R, M: rotation velocity in km/s\n"
              "#   width2  V: damping ratio a; M: Gaussian sigma; otherwise no effect\n"
              "#   tau     optical depth at the line centre\n"
              "#   ampl    emission: the flux added where the line is optically thick\n"
              "#   ampl0   emission with tau 0: the flux added at the line centre\n"
              "#   shift   shift of the line centre from wave0\n"
              "#   code4   one character, no effect\n"
              "#   wave0   rest wavelength\n"
              "#   extra1 extra2   two numbers, no effect\n"
              "# Example: a Gauss absorption of sigma 1.5 and central optical depth 0.5 at " + middle + ":\n"
              "# A G x 1.5 0.0 0.5 0.0 0.0 0.0 x " + middle + " 0.0 0.0\n";
  files.qdqd = record(read_back_text(level.value), std::string("observed value of model flux 1: ") +
                                                  describe(level.method)) +
               record("0.0", "observed value of model flux 0");
  files.voigt = record("1", "(no effect)") +
                record(std::string(voigt_lowest) + " " + voigt_highest,
                       std::string("Voigt damping ratio a: below ") + voigt_lowest + " a V line is a Gauss, above " +
                           voigt_highest + " a Lorentz");
  return files;
}

}  // namespace kest::run_folder
