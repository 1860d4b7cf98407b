/*
 * Imports one spectrum into a run folder. It reads the file, selects samples by window and air
 * conversion, and writes FDftn.txt. With --init it also writes fsm.txt, qdqd.txt and VoigtFtn.txt
 * from a starting calibration. Every file is built first and then written in one write_files call,
 * and the report lines follow only after that succeeds. run_import parses the options and hands
 * the work to run_command as a lambda.
 */
#include "commands/import/import_command.hpp"

#include <filesystem>
#include <iostream>

#include "commands/command_main.hpp"
#include "commands/import/import_options.hpp"
#include "inputs/spectra/air_wavelength.hpp"
#include "commands/import/starting_calibration.hpp"
#include "inputs/spectra/spectrum_file.hpp"
#include "outputs/run_folder/folder_writer.hpp"
#include "outputs/run_folder/imported_notes.hpp"
#include "outputs/run_folder/run_folder_texts.hpp"
#include "record_io/read_back_text.hpp"

namespace kest::import_command {

namespace {

namespace fs = std::filesystem;
constexpr const char* program = "main10-import";

// The source of the samples, the convention and the keywords that disagreed.
std::string source_line(const ImportOptions& options, const spectra::ImportedSpectrum& spectrum) {
  std::string line = options.spectrum + ": ";
  // A text table reports its columns. The same default TextColumns is passed to read_spectrum, so
  // the report names the columns that were actually read. This case returns before origin and
  // disagreements are added.
  if (spectrum.convention == spectra::WavelengthConvention::text_column) {
    const spectra::TextColumns columns = options.columns.value_or(spectra::TextColumns{});
    line += "wavelengths from text column " + std::to_string(columns.wavelength) + ", fluxes from column " +
            std::to_string(columns.flux);
    if (columns.uncertainty) line += ", uncertainties from column " + std::to_string(*columns.uncertainty);
    return line;
  }
  // An empty origin is left out together with its "; ".
  if (!spectrum.origin.empty()) line += spectrum.origin + "; ";
  line += "wavelengths " + spectrum.convention_text;
  if (!spectrum.disagreements.empty()) {
    line += "; keywords that disagree, not followed:";
    // The first disagreement follows a space and the rest follow ", ". For example, {"A", "B"}
    // gives "...not followed: A, B".
    for (std::size_t i = 0; i < spectrum.disagreements.size(); ++i) {
      line += (i == 0 ? " " : ", ") + spectrum.disagreements[i];
    }
  }
  return line;
}

std::string air_phrase(const ImportOptions& options, const spectra::ImportedSpectrum& spectrum,
                       const spectra::Selection& selection) {
  // The cases are tried in order, so a conversion that was done is reported even when the spectrum
  // was also marked vacuum.
  if (selection.converted_to_air) return "vacuum wavelengths converted to air (Morton 2000)";
  if (spectrum.vacuum) return "vacuum wavelengths kept as they are (--air converts them to air)";
  // Reached only when the spectrum is not vacuum: --air was asked for but had nothing to convert.
  if (options.air) return "no conversion to air: the wavelengths are not marked as vacuum (--vacuum marks them)";
  return "no vacuum-to-air conversion";
}

std::string counts_line(const ImportOptions& options, const spectra::ImportedSpectrum& spectrum,
                        const spectra::Selection& selection, const fs::path& spectrum_file) {
  // For example, 1300 read, 80 outside the window and 20 bad fluxes give "wrote 1200 samples to F
  // (1300 read, 80 outside the window; left out 20: 20 with a flux that is not a finite number);
  // ...".
  const spectra::SelectionCounts& c = selection.counts;
  std::string line = std::string("wrote ") + std::to_string(selection.samples.wavelengths.size()) +
                     " samples to " + spectrum_file.string() + " (" + std::to_string(c.read) + " read";
  if (c.outside_window > 0) line += ", " + std::to_string(c.outside_window) + " outside the window";
  if (c.left_out() == 0) {
    line += ", none left out";
  } else {
    line += "; left out " + std::to_string(c.left_out()) + ":";
    // This is a named string because the reasons array keeps only its c_str(). It must outlive
    // that array, so it is declared before it.
    const std::string below_air_limit =
        "below " + std::to_string(static_cast<int>(spectra::air_wavelength_lower_limit)) +
        " A in vacuum, where air wavelengths are not used";
    const std::pair<std::size_t, const char*> reasons[] = {
        {c.flux_not_finite, "with a flux that is not a finite number"},
        {c.uncertainty_not_positive, "with a zero, negative or non-finite uncertainty"},
        {c.wavelength_not_finite, "with a wavelength that is not a finite number"},
        {c.below_air_limit, below_air_limit.c_str()},
    };
    bool first = true;
    // Only nonzero counts are named. The first follows a space and the rest follow ", ".
    for (const auto& [count, reason] : reasons) {
      if (count == 0) continue;
      line += (first ? " " : ", ") + std::to_string(count) + " " + reason;
      first = false;
    }
  }
  return line + "); " + air_phrase(options, spectrum, selection);
}

int import(const ImportOptions& options) {
  const fs::path folder(options.folder);
  spectra::ImportedSpectrum spectrum;
  spectra::Selection selection;
  try {
    // The format is checked before reading, so a FITS-only or text-only option given to the other
    // kind is a usage error and nothing is read.
    const bool fits = spectra::spectrum_format(options.spectrum) == spectra::SpectrumFormat::fits;
    if (fits && options.columns) throw bad_usage("--columns is for text tables; " + options.spectrum + " is FITS");
    if (!fits && (options.row || options.error_row)) {
      throw bad_usage("--row and --error-row are for FITS files; " + options.spectrum + " is not FITS");
    }
    spectrum = spectra::read_spectrum(options.spectrum, spectra::FitsRows{options.row, options.error_row},
                                      options.columns.value_or(spectra::TextColumns{}));
    // --vacuum overrides the reader's flag before selection, so select_samples and the air
    // conversion see it.
    if (options.vacuum) spectrum.vacuum = true;
    selection = spectra::select_samples(spectrum, spectra::SelectionRequest{options.window, options.air});
  } catch (const CommandError& e) {
    // The readers' messages do not name the file.
    if (e.kind() != ErrorKind::input) throw;
    throw input_error(options.spectrum + ": " + e.what());
  }

  // The notes make up FDftn.txt's first line and also give the title of the starting files.
  const SpectrumNotes notes = run_folder::imported_notes(spectrum, selection, options.spectrum);
  std::vector<run_folder::FileToWrite> files = {
      {"FDftn.txt", run_folder::spectrum_file_text(selection.samples, notes)}};
  StartingCalibration calibration;
  if (options.init) {
    const auto& w = selection.samples.wavelengths;
    // The ends are compared as their read-back text. Equal text means the two wavelength
    // references of fsm.txt would not differ, so --init is refused before anything is written.
    if (read_back_text(to_real(w.front())) == read_back_text(to_real(w.back()))) {
      throw input_error(options.spectrum +
                        ": the first and the last sample have the same wavelength; --init needs two to calibrate");
    }
    calibration = starting_calibration(options.continuum, selection.samples);
    const run_folder::StartingFiles starting = run_folder::starting_files(
        selection.samples, calibration.level, calibration.continuum, run_folder::starting_title(notes));
    files.push_back({"fsm.txt", starting.fsm});
    files.push_back({"qdqd.txt", starting.qdqd});
    files.push_back({"VoigtFtn.txt", starting.voigt});
  }
  // This is the only write. An error thrown above leaves the folder untouched, and files that
  // exist are replaced only with --force.
  run_folder::write_files(folder, files, options.force ? Replace::yes : Replace::no);

  say(program, source_line(options, spectrum));
  say(program, counts_line(options, spectrum, selection, folder / "FDftn.txt"));
  if (options.init) {
    for (const std::string& line : calibration.report) say(program, line);
    say(program, "wrote " + (folder / "fsm.txt").string() + ", qdqd.txt and VoigtFtn.txt: model flux 1 is " +
                     read_back_text(calibration.level.value) + ", " + run_folder::describe(calibration.level.method));
  }
  return exit_success;
}

}  // namespace

int run_import(const std::vector<std::string>& arguments) {
  // --help is answered after parsing and before any file is read.
  return run_command(program, [&] {
    const ImportOptions options = parse_import_options(arguments);
    if (options.help) {
      std::cout << import_usage();
      return exit_success;
    }
    return import(options);
  });
}

}  // namespace kest::import_command
