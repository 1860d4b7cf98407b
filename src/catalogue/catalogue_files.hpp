#pragma once
// The catalogue written out: as CSV (RFC 4180 quoting, "\n" line ends, a header row of the
// column names, an empty field where a row has no value) and as a FITS binary table through
// CFITSIO (an empty primary array, then the table CATALOGUE with each column's unit in TUNITn,
// its description as TTYPEn's comment, and HISTORY cards). Neither holds a date or anything else
// of the moment it was written: the same table gives the same bytes.
#include <string>
#include <vector>

#include "catalogue/catalogue_table.hpp"

namespace kest::catalogue {

// A number as the shortest text that reads back as the same double; "" for NaN.
std::string number_text(double v);

std::string catalogue_csv(const CatalogueTable& table);

// One line of a HISTORY card's text: what the header records of how the catalogue was made
// ("fit-options.txt: --free 1.TAU").
struct HistoryLine {
  std::string text;
};

// The bytes of the FITS file. Throws std::runtime_error with CFITSIO's message when CFITSIO
// fails.
std::string catalogue_fits(const CatalogueTable& table, const std::vector<HistoryLine>& history);

}  // namespace kest::catalogue
