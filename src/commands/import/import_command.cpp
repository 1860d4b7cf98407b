#include "commands/import/import_command.hpp"

#include "record_io/printable_text.hpp"

#include <filesystem>

#include "commands/import/import_options.hpp"
#include "inputs/spectra/air_wavelength.hpp"
#include "inputs/spectra/spectrum_file.hpp"
#include "outputs/run_folder/continuum_level.hpp"
#include "outputs/run_folder/folder_writer.hpp"
#include "record_io/read_back_text.hpp"
#include "outputs/run_folder/run_folder_texts.hpp"

namespace kest::import_command {

namespace {

namespace fs = std::filesystem;
using spectra::SpectrumError;

constexpr const char* PROGRAM = "main10-import: ";

// The source of the samples, the convention and the keywords that disagreed.
std::string source_line(const ImportOptions& options, const spectra::Spectrum& spectrum) {
  std::string line = PROGRAM + options.spectrum + ": ";
  if (spectrum.convention == spectra::WavelengthConvention::text_column) {
    const spectra::TextColumns columns = options.columns.value_or(spectra::TextColumns{});
    line += "wavelengths from text column " + std::to_string(columns.wavelength) + ", fluxes from column " +
            std::to_string(columns.flux);
    if (columns.uncertainty) line += ", uncertainties from column " + std::to_string(*columns.uncertainty);
    return line;
  }
  if (!spectrum.origin.empty()) line += spectrum.origin + "; ";
  line += "wavelengths " + spectrum.convention_text;
  if (!spectrum.disagreements.empty()) {
    line += "; keywords that disagree, not followed:";
    for (std::size_t i = 0; i < spectrum.disagreements.size(); ++i) {
      line += (i == 0 ? " " : ", ") + spectrum.disagreements[i];
    }
  }
  return line;
}

std::string air_phrase(const ImportOptions& options, const spectra::Spectrum& spectrum,
                       const spectra::Selection& selection) {
  if (selection.converted_to_air) return "vacuum wavelengths converted to air (Morton 2000)";
  if (spectrum.vacuum) return "vacuum wavelengths kept as they are (--air converts them to air)";
  if (options.air) return "no conversion to air: the wavelengths are not marked as vacuum (--vacuum marks them)";
  return "no vacuum-to-air conversion";
}

std::string counts_line(const ImportOptions& options, const spectra::Spectrum& spectrum,
                        const spectra::Selection& selection, const fs::path& spectrum_file) {
  const spectra::SelectionCounts& c = selection.counts;
  std::string line = PROGRAM + std::string("wrote ") + std::to_string(selection.samples.wavelengths.size()) +
                     " samples to " + spectrum_file.string() + " (" + std::to_string(c.read) + " read";
  if (c.outside_window > 0) line += ", " + std::to_string(c.outside_window) + " outside the window";
  if (c.left_out() == 0) {
    line += ", none left out";
  } else {
    line += "; left out " + std::to_string(c.left_out()) + ":";
    const std::string below_air_limit =
        "below " + std::to_string(static_cast<int>(spectra::AIR_WAVELENGTH_LOWER_LIMIT)) +
        " A in vacuum, where air wavelengths are not used";
    const std::pair<std::size_t, const char*> reasons[] = {
        {c.flux_not_finite, "with a flux that is not a finite number"},
        {c.uncertainty_not_positive, "with a zero, negative or non-finite uncertainty"},
        {c.wavelength_not_finite, "with a wavelength that is not a finite number"},
        {c.below_air_limit, below_air_limit.c_str()},
    };
    bool first = true;
    for (const auto& [count, reason] : reasons) {
      if (count == 0) continue;
      line += (first ? " " : ", ") + std::to_string(count) + " " + reason;
      first = false;
    }
  }
  return line + "); " + air_phrase(options, spectrum, selection);
}

int import(const ImportOptions& options, std::ostream& err) {
  const fs::path folder(options.folder);
  spectra::Spectrum spectrum;
  spectra::Selection selection;
  try {
    const bool fits = spectra::spectrum_format(options.spectrum) == spectra::SpectrumFormat::fits;
    if (fits && options.columns) throw UsageError("--columns is for text tables; " + options.spectrum + " is FITS");
    if (!fits && (options.row || options.error_row)) {
      throw UsageError("--row and --error-row are for FITS files; " + options.spectrum + " is not FITS");
    }
    spectrum = spectra::read_spectrum(options.spectrum, spectra::FitsRows{options.row, options.error_row},
                                      options.columns.value_or(spectra::TextColumns{}));
    if (options.vacuum) spectrum.vacuum = true;
    selection = spectra::select_samples(spectrum, spectra::SelectionRequest{options.window, options.air});
  } catch (const SpectrumError& e) {
    err << PROGRAM << PRINTABLE_LINE(options.spectrum) << ": " << PRINTABLE_LINE(e.what()) << "\n";
    return EXIT_BAD_USAGE_OR_INPUT;
  }

  std::vector<run_folder::FileToWrite> files = {
      {"FDftn.txt", run_folder::spectrum_file_text(selection.samples)}};
  run_folder::ContinuumLevel level;
  if (options.init) {
    const auto& w = selection.samples.wavelengths;
    if (READ_BACK_TEXT(static_cast<float>(w.front())) == READ_BACK_TEXT(static_cast<float>(w.back()))) {
      err << PROGRAM << options.spectrum
          << ": the first and the last sample have the same wavelength; --init needs two to calibrate\n";
      return EXIT_BAD_USAGE_OR_INPUT;
    }
    level = run_folder::continuum_level(selection.samples.fluxes);
    const run_folder::StartingFiles starting = run_folder::starting_files(
        selection.samples, level, "Imported from " + fs::path(options.spectrum).filename().string());
    files.push_back({"fsm.txt", starting.fsm});
    files.push_back({"qdqd.txt", starting.qdqd});
    files.push_back({"VoigtFtn.txt", starting.voigt});
  }
  try {
    run_folder::write_files(folder, files, options.force);
  } catch (const run_folder::FolderWriteError& e) {
    err << PROGRAM << PRINTABLE_LINE(e.what()) << "\n";
    return e.refused() ? EXIT_BAD_USAGE_OR_INPUT : EXIT_FAILED_WHILE_WORKING;
  }

  err << source_line(options, spectrum) << "\n";
  err << counts_line(options, spectrum, selection, folder / "FDftn.txt") << "\n";
  if (options.init) {
    err << PROGRAM << "wrote " << (folder / "fsm.txt").string() << ", qdqd.txt and VoigtFtn.txt: model flux 1 is "
        << READ_BACK_TEXT(level.value) << ", " << run_folder::describe(level.method) << "\n";
  }
  return EXIT_DONE;
}

}  // namespace

int run_import(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  try {
    const ImportOptions options = parse_import_options(arguments);
    if (options.help) {
      out << import_usage();
      return EXIT_DONE;
    }
    return import(options, err);
  } catch (const UsageError& e) {
    err << PROGRAM << PRINTABLE_LINE(e.what()) << " (--help shows the usage)\n";
    return EXIT_BAD_USAGE_OR_INPUT;
  } catch (const std::exception& e) {
    err << PROGRAM << "failed: " << PRINTABLE_LINE(e.what()) << "\n";
    return EXIT_FAILED_WHILE_WORKING;
  }
}

}  // namespace kest::import_command
