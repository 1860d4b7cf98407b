/*
 * Turns a CatalogueTable into CSV text: a header line of column names, then one line per row with
 * one cell per column, each line ended by "\n". cell picks the row member that the column's source
 * names. It quotes texts through field, writes dof and warnings with std::to_string, and writes
 * numbers through number_text, so a row without dof or with a NaN number leaves an empty field.
 */
#include <charconv>
#include <cmath>

#include "catalogue/catalogue_files.hpp"

namespace kest::catalogue {

namespace {

// RFC 4180: a field that holds a comma, a double quote or a line end is quoted, its quotes
// doubled.
std::string field(const std::string& text) {
  // Text with none of these four characters is written as it stands; a,b becomes "a,b" with its
  // quotes, and a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string cell(const CatalogueColumn& column, const CatalogueRow& row) {
  switch (column.source) {
    case ColumnSource::file: return field(row.file);
    case ColumnSource::object: return field(row.object);
    case ColumnSource::status: return field(row.status);
    case ColumnSource::reason: return field(row.reason);
    case ColumnSource::degrees_of_freedom:
      return row.degrees_of_freedom ? std::to_string(*row.degrees_of_freedom) : "";
    case ColumnSource::warnings: return std::to_string(row.warnings);
    // column.number must index row.numbers; finish pads every row to the full count of numbers, so
    // each column's index is in range.
    case ColumnSource::number: return number_text(row.numbers[column.number]);
  }
  return "";
}

}  // namespace

std::string number_text(double v) {
  if (std::isnan(v)) return "";
  // The longest shortest text of a double: sign, 17 digits, point, "e-308".
  char text[32];
  // to_chars without a format gives the shortest text that reads back as the same double; the
  // buffer holds the longest such text, so an error is not expected here.
  const auto [end, error] = std::to_chars(text, text + sizeof text, v);
  if (error != std::errc()) return "";
  return std::string(text, end);
}

std::string catalogue_csv(const CatalogueTable& table) {
  std::string out;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (c > 0) out += ',';
    out += field(table.columns[c].name);
  }
  out += '\n';
  for (const CatalogueRow& row : table.rows) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (c > 0) out += ',';
      out += cell(table.columns[c], row);
    }
    out += '\n';
  }
  return out;
}

}  // namespace kest::catalogue
