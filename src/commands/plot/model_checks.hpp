#pragma once
// What the figure's model may mislead about, as the fit says it (fit/model_warnings.hpp): records
// main10 applies otherwise than they read, and V profiles whose quadrature departs from the exact
// Voigt profile by more than the observation's uncertainties allow.
#include <string>
#include <vector>

#include "record_io/record_context.hpp"

namespace kest::plot {

// One "warning: record N: ..." line each, for the run folder's inputs as they stand. Nothing
// when they cannot be read as main10 reads them: the checks of the last run say why.
std::vector<std::string> model_check_lines(RecordContext& context);

}  // namespace kest::plot
