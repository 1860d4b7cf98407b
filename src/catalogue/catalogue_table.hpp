#pragma once
// The catalogue of many run folders as one table: one row per spectrum, sorted by its file name;
// the columns file, object, status, reason, chi2, dof, reduced_chi2, every parameter of the
// reports with its uncertainty (N.FIELD, N.FIELD_sigma), every quantity of their components
// (N.quantity, N.quantity_sigma) and warnings. Parameters and quantities take the order in which
// they first appear in the runs as added; a run without one has no value there. Each column has
// its unit, as FITS writes it (TUNITn): "Angstrom", "km/s", the flux unit of the spectra's notes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/run_summary.hpp"

namespace kest::catalogue {

// Where a column's values stand in a row.
enum class ColumnSource : std::uint8_t { file, object, status, reason, degrees_of_freedom, warnings, number };

struct CatalogueColumn {
  std::string name;
  ColumnSource source = ColumnSource::number;
  std::size_t number = 0;  // ColumnSource::number: the index in CatalogueRow::numbers
  std::string unit;        // empty: none
  std::string description;
};

struct CatalogueRow {
  std::string file, object, status, reason;
  std::optional<std::int64_t> degrees_of_freedom;
  std::int64_t warnings = 0;
  std::vector<double> numbers;  // NaN where the run has no value (a report never holds NaN)
};

struct CatalogueTable {
  std::vector<CatalogueColumn> columns;
  std::vector<CatalogueRow> rows;
  // Said on standard error by the command (notes whose flux units disagree).
  std::vector<std::string> warnings;
};

// The unit of a parameter ("1.WIDTH", "C0"), given the shapes of the records as applied.
std::string parameter_unit(const std::string& name, const std::map<std::int32_t, std::string>& shapes);
// The unit of a quantity ("2.fwhm"), given the flux unit of the spectra (empty: unknown).
std::string quantity_unit(const std::string& name, const std::string& flux_unit);

class CatalogueBuilder {
 public:
  void add(const RunSummary& run);
  // The table, its rows sorted by file name (byte order; runs of one name in the order added).
  CatalogueTable finish();

 private:
  std::size_t index_of(std::unordered_map<std::string, std::size_t>& index, std::vector<std::string>& names,
                       const std::string& name);

  std::vector<CatalogueRow> rows_;
  std::vector<std::string> parameters_, quantities_;
  std::unordered_map<std::string, std::size_t> parameter_index_, quantity_index_;
  std::size_t numbers_ = 0;
  std::map<std::int32_t, std::string> shapes_;
  std::vector<std::string> flux_units_;
};

}  // namespace kest::catalogue
