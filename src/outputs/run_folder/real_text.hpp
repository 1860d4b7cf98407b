#pragma once
// Number texts for main10's input files. main10 reads a REAL by taking the nearest double to
// the decimal text and then the nearest single-precision value to that double; these texts
// read back that way to exactly the value meant.
#include <string>

namespace kest::run_folder {

// The shortest text that main10 reads as exactly `value` (finite).
std::string real_text(float value);

// The text of the single-precision value nearest to `value` (finite and within the float
// range), as main10 would store it.
std::string nearest_real_text(double value);

}  // namespace kest::run_folder
