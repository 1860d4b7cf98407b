#pragma once
// Texts for giza: any text turned into markup that shows it as it is, and the labels of the
// figure's axes.
#include <string>
#include <string_view>

namespace kest::figure {

// Markup that shows text as it is: giza's markup characters (backslash, "^", "_", "{", "}")
// escaped, the Angstrom sign, the micro sign and a Greek lambda or sigma (UTF-8) as giza's own
// symbols, every other byte outside printable ASCII as "?" (giza stops drawing at one).
std::string literal_text(std::string_view text);

// An axis label: the quantity, then in parentheses the power of ten the axis numbers leave out
// (none for 0) and the unit (none when empty): "flux (10^{-14} erg/s/cm2/A)", "model flux".
std::string axis_label(const std::string& quantity, int power_of_ten, const std::string& unit);

}  // namespace kest::figure
