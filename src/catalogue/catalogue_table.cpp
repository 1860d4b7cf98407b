/*
 * Builds the catalogue table one run at a time and gives each column its unit. The first time add
 * meets a parameter or quantity name, it gives that name the next free slot in the rows' numbers,
 * after chi2 and reduced_chi2, so every row uses the same slot for a name and the slot count grows
 * as new names appear. add also keeps the first shape given for each record number and the
 * distinct flux units of the runs' notes. finish lays out the columns, each value followed by its
 * uncertainty, pads earlier rows with NaN up to the final slot count, and sorts the rows stably by
 * file. The rows move into the table, so a second finish gives the same columns and no rows.
 */
#include "catalogue/catalogue_table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kest::catalogue {

namespace {

constexpr const char* angstrom = "Angstrom";
constexpr const char* km_per_s = "km/s";
// chi2 and reduced_chi2 stand first in every row's numbers.
constexpr std::size_t chi2_number = 0, reduced_chi2_number = 1, fixed_numbers = 2;

bool ends_with_sigma(const std::string& name) { return name.ends_with(sigma_suffix); }

std::string without_sigma(const std::string& name) {
  return ends_with_sigma(name) ? name.substr(0, name.size() - sigma_suffix.size()) : name;
}

// "N.FIELD" split into N and FIELD; nothing for names without a record number.
std::optional<std::pair<std::int32_t, std::string>> record_and_field(const std::string& name) {
  const std::size_t dot = name.find('.');
  // At most nine digits: every such number fits in an int32.
  constexpr std::size_t max_digits = 9;
  // A dot at the start, or after more than nine characters, gives nothing; "12.SHIFT" gives 12 and
  // "SHIFT", while "C0" and ".X" give nothing; a field holding further dots is kept whole.
  if (dot == std::string::npos || dot == 0 || dot > max_digits) return std::nullopt;
  std::int32_t record = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    record = record * 10 + (name[i] - '0');
  }
  return std::make_pair(record, name.substr(dot + 1));
}

// Each name followed by the uncertainty of it, when there is one; an uncertainty without its value
// keeps its place.
std::vector<std::string> with_sigmas_after(const std::vector<std::string>& names) {
  std::vector<std::string> ordered;
  const auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (const std::string& name : names) {
    // An uncertainty whose value is also listed is skipped here because it is written right after
    // that value; whichever order the two come in, the value comes first and its uncertainty next,
    // at the place of the value.
    if (ends_with_sigma(name) && has(without_sigma(name))) continue;
    ordered.push_back(name);
    const std::string sigma = name + std::string(sigma_suffix);
    if (!ends_with_sigma(name) && has(sigma)) ordered.push_back(sigma);
  }
  return ordered;
}

}  // namespace

// An uncertainty takes the unit of its value. Shapes G, L, V, v and F give WIDTH in Angstrom,
// shapes R, M and D give it in km/s, and a record with no known shape gives no unit; for "3.WIDTH"
// with shape R the result is "km/s".
std::string parameter_unit(const std::string& name, const std::map<std::int32_t, std::string>& shapes) {
  const std::string base = without_sigma(name);
  if (base == "DISC_SHIFT") return angstrom;
  const auto parts = record_and_field(base);
  if (!parts) return "";  // C0 to C3 and DISC_SCALE: model flux and a factor
  const auto& [record, field] = *parts;
  const auto shape = shapes.find(record);
  const std::string s = shape == shapes.end() ? "" : shape->second;
  const bool gauss_sigma = s == "G" || s == "L" || s == "V" || s == "v" || s == "F";
  const bool rotation = s == "R" || s == "M" || s == "D";
  if (field == "SHIFT") return angstrom;
  if (field == "WIDTH") return gauss_sigma ? angstrom : rotation ? km_per_s : "";
  // V and F: the damping ratio; M and D: the Gaussian sigma.
  if (field == "WIDTH2") return s == "M" || s == "D" ? angstrom : "";
  return "";  // TAU, AMPL, AMPL0 (model flux), EPSILON
}

std::string quantity_unit(const std::string& name, const std::string& flux_unit) {
  const auto parts = record_and_field(without_sigma(name));
  // The quantity is the part after "N." when there is one, so "2.fwhm" and "fwhm" both give
  // Angstrom.
  const std::string quantity = parts ? parts->second : without_sigma(name);
  if (quantity == "half_width" || quantity == "equivalent_width" || quantity == "centre" || quantity == "center" ||
      quantity == "fwhm" || quantity == "shift") {
    return angstrom;
  }
  if (quantity == "velocity" || quantity == "fwhm_velocity") return km_per_s;
  // A flux takes the spectra's flux unit times Angstrom, and no unit when the flux unit is unknown
  // or the notes disagree.
  if (quantity == "flux" && !flux_unit.empty()) return flux_unit + " " + angstrom;
  return "";
}

std::size_t CatalogueBuilder::index_of(std::unordered_map<std::string, std::size_t>& index,
                                       std::vector<std::string>& names, const std::string& name) {
  // A new name takes the slot after all those given so far, counted across parameters and
  // quantities together; the first new name gets slot 2, after chi2 and reduced_chi2. A known name
  // keeps its slot, and numbers_ does not grow. The two maps are separate, so one name used as
  // both a parameter and a quantity gets two slots.
  const auto [at, added] = index.try_emplace(name, fixed_numbers + numbers_);
  if (added) {
    names.push_back(name);
    ++numbers_;
  }
  return at->second;
}

void CatalogueBuilder::add(const RunSummary& run) {
  CatalogueRow row;
  row.file = run.file;
  row.object = run.notes.object;
  row.status = run.ok ? "ok" : "failed";
  row.reason = run.reason;
  row.degrees_of_freedom = run.degrees_of_freedom;
  row.warnings = run.warnings;
  const double none = std::numeric_limits<double>::quiet_NaN();
  // Sized to every slot known before this run; put grows the row when this run brings a new name.
  row.numbers.assign(fixed_numbers + numbers_, none);
  const auto put = [&](std::size_t at, const std::optional<double>& v) {
    if (at >= row.numbers.size()) row.numbers.resize(at + 1, none);
    // An absent value stays NaN, which both writers treat as no value.
    row.numbers[at] = v.value_or(none);
  };
  put(chi2_number, run.chi2);
  put(reduced_chi2_number, run.reduced_chi2);
  for (const NamedValue& p : run.parameters) put(index_of(parameter_index_, parameters_, p.name), p.value);
  for (const NamedValue& q : run.quantities) put(index_of(quantity_index_, quantities_, q.name), q.value);
  // try_emplace keeps the first shape seen for a record number; a later run giving another shape
  // for it does not change the unit.
  for (const RecordShape& s : run.shapes) shapes_.try_emplace(s.record, s.shape);
  if (!run.notes.flux_unit.empty() &&
      std::find(flux_units_.begin(), flux_units_.end(), run.notes.flux_unit) == flux_units_.end()) {
    flux_units_.push_back(run.notes.flux_unit);
  }
  rows_.push_back(std::move(row));
}

CatalogueTable CatalogueBuilder::finish() {
  CatalogueTable table;
  std::string flux_unit;
  // One flux unit across all notes is used; several give a warning and no flux unit; none leaves
  // flux_unit empty.
  if (flux_units_.size() == 1) flux_unit = flux_units_.front();
  if (flux_units_.size() > 1) {
    std::string units;
    for (const std::string& u : flux_units_) {
      if (!units.empty()) units += ", ";
      units += "'" + u + "'";
    }
    table.warnings.push_back("the spectra's notes give different flux units (" + units +
                             "): the catalogue's fluxes carry no unit");
  }

  auto& columns = table.columns;
  columns.push_back({"file", ColumnSource::file, 0, "", "the spectrum file as the batch lists it"});
  columns.push_back({"object", ColumnSource::object, 0, "", "OBJECT of the spectrum's notes"});
  columns.push_back({"status", ColumnSource::status, 0, "", "ok, or failed (see reason)"});
  columns.push_back({"reason", ColumnSource::reason, 0, "", "why the spectrum failed"});
  columns.push_back({"chi2", ColumnSource::number, chi2_number, "", "chi^2 of the fit"});
  columns.push_back({"dof", ColumnSource::degrees_of_freedom, 0, "", "degrees of freedom of the fit"});
  columns.push_back({"reduced_chi2", ColumnSource::number, reduced_chi2_number, "", "chi^2 per degree of freedom"});
  for (const std::string& name : with_sigmas_after(parameters_)) {
    columns.push_back({name, ColumnSource::number, parameter_index_.at(name), parameter_unit(name, shapes_),
                       ends_with_sigma(name) ? "1-sigma uncertainty of " + without_sigma(name)
                                             : "fitted value of " + name});
  }
  for (const std::string& name : with_sigmas_after(quantities_)) {
    columns.push_back({name, ColumnSource::number, quantity_index_.at(name), quantity_unit(name, flux_unit),
                       ends_with_sigma(name) ? "1-sigma uncertainty of " + without_sigma(name)
                                             : "line quantity " + name});
  }
  columns.push_back({"warnings", ColumnSource::warnings, 0, "", "number of warnings of the import and the fit"});

  const std::size_t numbers = fixed_numbers + numbers_;
  // Rows added before later names were seen are shorter; NaN padding makes each column's index
  // valid in every row.
  for (CatalogueRow& row : rows_) row.numbers.resize(numbers, std::numeric_limits<double>::quiet_NaN());
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const CatalogueRow& a, const CatalogueRow& b) { return a.file < b.file; });
  table.rows = std::move(rows_);
  // The moved-from vector is cleared so the builder holds no rows; numbers_ and the name lists
  // remain, so later add calls keep the same slots.
  rows_.clear();
  return table;
}

}  // namespace kest::catalogue
