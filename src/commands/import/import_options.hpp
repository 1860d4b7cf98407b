#pragma once
// The command line of main10-import.
#include <optional>
#include "errors/command_error.hpp"
#include <string>
#include <vector>

#include "inputs/spectra/sample_selection.hpp"
#include "inputs/spectra/text_spectrum.hpp"

namespace kest::import_command {

// --continuum: the continuum of the starting fsm.txt fitted to the spectrum.
struct ContinuumChoice {
  std::vector<spectra::Window> windows;  // Å, in the wavelengths written; none: clip lines (auto)
  int degree = 1;                        // 0 to 3
};

struct ImportOptions {
  std::string spectrum;                               // the spectrum file
  std::string folder;                                 // the run folder; empty: the current folder
  std::optional<long> row;                            // FITS: row of a two-dimensional array
  std::optional<long> error_row;                      // FITS: row of uncertainties
  std::optional<spectra::TextColumns> columns;        // text: columns, counted from 1
  std::optional<spectra::Window> window;              // Å
  bool vacuum = false;                                // the wavelengths are in vacuum
  bool air = false;                                   // convert vacuum wavelengths to air
  bool init = false;                                  // also write fsm.txt, qdqd.txt, VoigtFtn.txt
  std::optional<ContinuumChoice> continuum;           // with --init: fit the continuum
  bool force = false;                                 // replace existing files
  bool help = false;
};

// A command line that cannot be carried out: the usage error of the message, which the command
// shows followed by " (--help shows the usage)".
CommandError bad_usage(const std::string& message);

// `arguments` without the program name.
ImportOptions parse_import_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string import_usage();

}  // namespace kest::import_command
