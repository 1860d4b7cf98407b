#pragma once
// The command line of main10-catalogue.
#include <string>
#include <vector>

#include "errors/command_error.hpp"

namespace kest::catalogue {

struct CatalogueOptions {
  std::string runs;                  // the folder whose subfolders are run folders
  std::string csv, fits;             // the files to write; neither: CSV on standard output
  std::vector<std::string> history;  // files whose lines go into the FITS header as HISTORY
  bool help = false;
};

// `arguments` without the program name. Throws a usage CommandError.
CatalogueOptions parse_catalogue_options(const std::vector<std::string>& arguments);

// The text of --help.
std::string catalogue_usage();

}  // namespace kest::catalogue
