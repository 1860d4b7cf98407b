#pragma once
// fsm-fit.txt: the bytes of fsm.txt with the text of each fitted value (free and tied) replaced
// where it stands, and every other byte kept.
#include <string>
#include "errors/command_error.hpp"
#include <string_view>

#include "fit/parameter_set.hpp"

namespace kest::fit {

// The text written for a parameter's value (as the model reads it).
std::string fitted_value_text(const ParameterName& name, double value);

// values: the fitted values of the free and tied parameters. Throws CommandError when a value's
// place lies beyond the bytes (fsm.txt changed while the fit ran).
std::string fitted_fsm_text(std::string_view fsm, const ParameterSet& set, const PointValues& values);

}  // namespace kest::fit
