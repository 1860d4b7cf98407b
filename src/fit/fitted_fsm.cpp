/*
 * Builds the text of fsm-fit.txt by collecting one replacement per free and tied parameter (the
 * place of its value in the bytes and the text of its fitted value), then applying them to a copy
 * of fsm.txt from the last place to the first. values.free and values.tied are read by the same
 * indices as set.free and set.tied.
 */
#include "fit/fitted_fsm.hpp"

#include <algorithm>
#include <vector>

#include "errors/command_error.hpp"
#include "record_io/read_back_text.hpp"
#include "run_files/fixed_files.hpp"

namespace kest::fit {

// A real parameter's value is first converted to REAL, so the text written is that of the value
// the model reads.
std::string fitted_value_text(const ParameterName& name, double value) {
  return is_real_parameter(name) ? read_back_text(to_real(value)) : read_back_text(value);
}

std::string fitted_fsm_text(std::string_view fsm, const ParameterSet& set, const PointValues& values) {
  struct Replacement {
    ValueSpan span;
    std::string text;
  };
  std::vector<Replacement> replacements;
  for (std::size_t j = 0; j < set.free.size(); ++j) {
    replacements.push_back({set.free[j].span, fitted_value_text(set.free[j].name, values.free[j])});
  }
  for (std::size_t t = 0; t < set.tied.size(); ++t) {
    replacements.push_back({set.tied[t].span, fitted_value_text(set.tied[t].name, values.tied[t])});
  }
  // From the end of the file backwards, so that the places still to replace do not move.
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.span.offset > b.span.offset; });
  std::string bytes(fsm);
  for (const Replacement& r : replacements) {
    const auto offset = static_cast<std::size_t>(r.span.offset);
    const auto length = static_cast<std::size_t>(r.span.length);
    // Testing offset > size first keeps size - offset from wrapping in the length test; a negative
    // offset fails before its cast value is used.
    if (r.span.offset < 0 || offset > bytes.size() || length > bytes.size() - offset) {
      throw work_failure(std::string(component_file.name) + ": the file changed while the fit ran");
    }
    bytes.replace(offset, length, r.text);
  }
  return bytes;
}

}  // namespace kest::fit
