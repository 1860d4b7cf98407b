/*
 * Builds the notes that describe an imported spectrum, and the title made from them. The object
 * falls back to the file stem, and the source is the file name, each with control bytes replaced
 * by '?'. For the wavelength medium, a conversion to air comes before the spectrum's own flags.
 */
#include "outputs/run_folder/imported_notes.hpp"

#include <filesystem>

namespace kest::run_folder {

namespace {

std::string without_control_bytes(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

const char* wavelength_medium(const spectra::ImportedSpectrum& spectrum, const spectra::Selection& selection) {
  if (selection.converted_to_air) return "air";
  if (spectrum.vacuum) return "vacuum";
  if (spectrum.air) return "air";
  // With neither flag set the medium stays empty, and starting_title then leaves out the
  // parenthesis.
  return "";
}

}  // namespace

SpectrumNotes imported_notes(const spectra::ImportedSpectrum& spectrum, const spectra::Selection& selection,
                             const std::string& spectrum_path) {
  const std::filesystem::path path(spectrum_path);
  SpectrumNotes notes;
  notes.object = spectrum.object.empty() ? without_control_bytes(path.stem().string()) : spectrum.object;
  notes.flux_unit = spectrum.flux_unit;
  notes.wavelengths = wavelength_medium(spectrum, selection);
  notes.source = without_control_bytes(path.filename().string());
  return notes;
}

std::string starting_title(const SpectrumNotes& notes) {
  std::string title = notes.object + " from " + notes.source;
  if (!notes.wavelengths.empty()) title += " (" + notes.wavelengths + " wavelengths)";
  return title;
}

}  // namespace kest::run_folder
