#pragma once
// The text of a fitted value for fsm-fit.txt: the fewest significant digits that main10's
// reader (the nearest double, then for a REAL the nearest REAL) takes back as exactly the value.
// Every candidate is read back through the record layer's own conversion before it is used.
#include <string>

#include "engine/real_arithmetic.hpp"

namespace kest::fit {

// value must be finite.
std::string REAL_VALUE_TEXT(REAL value);
std::string DOUBLE_VALUE_TEXT(double value);

}  // namespace kest::fit
