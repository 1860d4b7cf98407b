/*
 * Reads one spectrum file, FITS or text as spectrum_format decides, selects its samples and hands
 * the result to Python as a dict. The format is known before the options are checked against it,
 * so FITS rows given for a text table, or columns given for a FITS file, stop the import before
 * any reading. Reading and selection run with the GIL released. A CommandError thrown inside the
 * try comes back as an import error whose message starts with the path. The dict carries the kept
 * samples, what the reader found on the way, the selection counts and the notes for FDftn.txt.
 */
#include "outputs/run_folder/imported_notes.hpp"
#include "python/spectrum_import.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <filesystem>

#include "inputs/spectra/sample_selection.hpp"
#include "inputs/spectra/spectrum_file.hpp"
#include "python/module_errors.hpp"
#include "python/python_text.hpp"

namespace py = pybind11;

namespace kest::python {

namespace {

// A convention outside the four listed gets an empty name.
const char* convention_name(spectra::WavelengthConvention c) {
  switch (c) {
    case spectra::WavelengthConvention::linear: return "linear";
    case spectra::WavelengthConvention::log_linear: return "log_linear";
    case spectra::WavelengthConvention::sdss_coefficients: return "sdss_coefficients";
    case spectra::WavelengthConvention::text_column: return "text_column";
  }
  return "";
}

// Accepts any Python sequence of two or three entries, each cast to int; with two, the uncertainty
// column keeps TextColumns' default.
spectra::TextColumns text_columns(const py::object& columns) {
  const py::sequence c = py::cast<py::sequence>(columns);
  if (c.size() != 2 && c.size() != 3) throw input_error_of("columns: give (wavelength, flux) or (wavelength, flux, sigma)");
  spectra::TextColumns t;
  t.wavelength = py::cast<int>(c[0]);
  t.flux = py::cast<int>(c[1]);
  if (c.size() == 3) t.uncertainty = py::cast<int>(c[2]);
  return t;
}

}  // namespace

py::dict import_spectrum_dict(const std::string& path, std::optional<long> row, std::optional<long> error_row,
                              const py::object& columns, std::optional<std::pair<double, double>> window, bool air,
                              bool vacuum) {
  spectra::ImportedSpectrum spectrum;
  spectra::Selection selection;
  bool fits = false;
  try {
    fits = spectra::spectrum_format(path) == spectra::SpectrumFormat::fits;
    if (fits && !columns.is_none()) throw input_error("columns are for text tables; this file is FITS");
    if (!fits && (row || error_row)) throw input_error("row and error_row are for FITS files; this file is not FITS");
    const spectra::TextColumns text = columns.is_none() ? spectra::TextColumns{} : text_columns(columns);
    {
      // The GIL is released only around reading and selection; the Python columns object was
      // already turned into TextColumns above, because that needs the GIL.
      const py::gil_scoped_release released;
      spectrum = spectra::read_spectrum(path, spectra::FitsRows{row, error_row}, text);
      // vacuum can only set the flag, never clear one the reader set.
      if (vacuum) spectrum.vacuum = true;
      spectra::SelectionRequest request;
      if (window) request.window = spectra::Window{window->first, window->second};
      request.convert_to_air = air;
      selection = spectra::select_samples(spectrum, request);
    }
  } catch (const CommandError& e) {
    // The readers' messages do not name the file.
    throw import_error_of(CommandError(e.kind(), path + ": " + e.what()));
  }
  const spectra::ImportedSamples& s = selection.samples;
  py::dict out;
  out["wavelength"] = py::array_t<double>(static_cast<py::ssize_t>(s.wavelengths.size()), s.wavelengths.data());
  out["flux"] = py::array_t<float>(static_cast<py::ssize_t>(s.fluxes.size()), s.fluxes.data());
  // sigma is None, not an empty array, when the selection holds no uncertainties.
  out["sigma"] = s.uncertainties.empty()
                     ? py::object(py::none())
                     : py::object(py::array_t<float>(static_cast<py::ssize_t>(s.uncertainties.size()),
                                                     s.uncertainties.data()));
  out["format"] = fits ? "fits" : "text";
  out["convention"] = convention_name(spectrum.convention);
  out["convention_text"] = python_text(spectrum.convention_text);
  out["origin"] = python_text(spectrum.origin);
  py::list disagreements;
  for (const std::string& d : spectrum.disagreements) disagreements.append(python_text(d));
  out["disagreements"] = disagreements;
  out["vacuum"] = spectrum.vacuum;
  out["converted_to_air"] = selection.converted_to_air;
  const spectra::SelectionCounts& c = selection.counts;
  py::dict counts;
  counts["read"] = c.read;
  counts["outside_window"] = c.outside_window;
  counts["wavelength_not_finite"] = c.wavelength_not_finite;
  counts["below_air_limit"] = c.below_air_limit;
  counts["flux_not_finite"] = c.flux_not_finite;
  counts["uncertainty_not_positive"] = c.uncertainty_not_positive;
  out["counts"] = counts;
  // The notes main10-import writes into FDftn.txt.
  const SpectrumNotes notes = run_folder::imported_notes(spectrum, selection, path);
  // Each note goes through python_text, like the other texts of the dict.
  py::dict n;
  n["object"] = python_text(notes.object);
  n["flux_unit"] = python_text(notes.flux_unit);
  n["wavelengths"] = python_text(notes.wavelengths);
  n["source"] = python_text(notes.source);
  out["notes"] = n;
  return out;
}

}  // namespace kest::python
