#pragma once
// Texts of numbers for input files that main10 reads: the fewest significant digits that the
// list-directed reader (the nearest double, then for a REAL the nearest REAL) takes back as
// exactly the value. Every candidate is read back through the reader's own conversion before it
// is used. The import writes the samples of FDftn.txt with them, the fit the fitted values of
// fsm-fit.txt.
#include "engine/real_arithmetic.hpp"
#include <string>

namespace kest {

// value must be finite.
std::string read_back_text(REAL value);
std::string read_back_text(double value);

}  // namespace kest
