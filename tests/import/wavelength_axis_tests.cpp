// The wavelength axis chosen from FITS header keywords: the conventions, which keyword wins when
// they disagree, what is reported, and the headers without a usable axis.
#include <gtest/gtest.h>
#include "errors/command_error.hpp"

#include <string>
#include <vector>

#include "inputs/spectra/wavelength_axis.hpp"

namespace kest::spectra {
namespace {

// One header and what the axis should make of it: the convention chosen and the wavelengths at
// pixels 1 and 11, with pixels counted from 1 as in FITS. It also holds the text describing the
// choice and one disagreement line for each keyword that lost.
struct AxisCase {
  const char* what;
  AxisKeywords keywords;
  WavelengthConvention convention;
  double at_pixel_1;   // Å, worked out from the keywords by hand
  double at_pixel_11;  // Å
  std::string description;
  std::vector<std::string> disagreements;
};

// Linear axes give CRVAL1 + step * (pixel - CRPIX1): with CRVAL1 5000, step 2 and CRPIX1 6, pixel
// 1 is 5000 - 10 = 4990 and pixel 11 is 5010. Log-linear axes give 10 to that power, so 10^3.5 =
// 3162.28 and 10^3.501 = 3169.57. With CUNIT1 nm, 500 nm becomes 5000 Å and a step of 0.1 nm
// becomes 1 Å.
TEST(WavelengthAxis, ConventionsAndDisagreements) {
  // Where keywords disagree, CD1_1 wins over CDELT1, CRVAL1 over W0 and DC-FLAG over DISPTYPE.
  // COEFF0/COEFF1 win over both DC-FLAG and CRVAL1/CD1_1, and each losing keyword gives one
  // disagreement line in the order expected here. The SDSS cases take 10^(3.583 + 0.0001 * (pixel
  // - 1)), so pixel 1 is 10^3.583 = 3828.25.
  const AxisCase cases[] = {
      {"linear by CDELT1", {.crval1 = 3000.0, .cdelt1 = 0.25, .crpix1 = 1.0},
       WavelengthConvention::linear, 3000.0, 3002.5, "linear by CRVAL1/CDELT1", {}},
      {"reference pixel inside the array", {.crval1 = 5000.0, .cdelt1 = 2.0, .crpix1 = 6.0},
       WavelengthConvention::linear, 4990.0, 5010.0, "linear by CRVAL1/CDELT1", {}},
      {"CRPIX1 missing counts as 1", {.crval1 = 5000.0, .cd1_1 = 2.0},
       WavelengthConvention::linear, 5000.0, 5020.0, "linear by CRVAL1/CD1_1", {}},
      {"CD1_1 wins over a different CDELT1", {.crval1 = 3000.0, .cdelt1 = 0.25, .cd1_1 = 0.5},
       WavelengthConvention::linear, 3000.0, 3005.0, "linear by CRVAL1/CD1_1",
       {"CDELT1 = 0.25 differs from CD1_1 = 0.5"}},
      {"old IRAF W0/WPC alone", {.w0 = 4000.0, .wpc = 1.5},
       WavelengthConvention::linear, 4000.0, 4015.0, "linear by W0/WPC", {}},
      {"W0 at odds with CRVAL1", {.crval1 = 4000.0, .cdelt1 = 1.0, .w0 = 4100.0, .wpc = 1.0},
       WavelengthConvention::linear, 4000.0, 4010.0, "linear by CRVAL1/CDELT1", {"W0 = 4100 differs from CRVAL1"}},
      {"log-linear by DC-FLAG", {.crval1 = 3.5, .cdelt1 = 1e-4, .dc_flag = 1.0},
       WavelengthConvention::log_linear, 3162.2776601683795, 3169.56746304349,
       "log-linear by DC-FLAG = 1 (CRVAL1/CDELT1)", {}},
      {"DC-FLAG 0 against a log DISPTYPE", {.crval1 = 3000.0, .cdelt1 = 1.0, .dc_flag = 0.0, .disptype = "log lambda"},
       WavelengthConvention::linear, 3000.0, 3010.0, "linear by CRVAL1/CDELT1",
       {"DISPTYPE = 'log lambda' says log-linear"}},
      {"SDSS, WAT1 says linear",
       {.crval1 = 3.583, .cd1_1 = 1e-4, .crpix1 = 1.0, .dc_flag = 1.0, .coeff0 = 3.583, .coeff1 = 1e-4,
        .ctype1 = "LINEAR", .wat1 = "wtype=linear label=Wavelength units=Angstroms"},
       WavelengthConvention::sdss_coefficients, 3828.2474331682283, 3837.0724549227884,
       "log-linear by COEFF0/COEFF1 (SDSS)", {"WAT1_001 says wtype=linear"}},
      {"COEFF0/COEFF1 win over DC-FLAG and CRVAL1",
       {.crval1 = 3.6, .cd1_1 = 1e-4, .dc_flag = 0.0, .coeff0 = 3.583, .coeff1 = 1e-4},
       WavelengthConvention::sdss_coefficients, 3828.2474331682283, 3837.0724549227884,
       "log-linear by COEFF0/COEFF1 (SDSS)", {"DC-FLAG = 0 says linear", "CRVAL1/CD1_1 differ from COEFF0/COEFF1"}},
      {"nanometres by CUNIT1", {.crval1 = 500.0, .cdelt1 = 0.1, .cunit1 = "nm"},
       WavelengthConvention::linear, 5000.0, 5010.0, "linear by CRVAL1/CDELT1 (CUNIT1 = 'nm')", {}},
      {"Angstrom by IRAF WAT1 units",
       {.crval1 = 2000.0, .cdelt1 = 0.5, .cd1_1 = 0.5, .wat0 = "system=equispec",
        .wat1 = "wtype=linear label=Wavelength units=angstroms"},
       WavelengthConvention::linear, 2000.0, 2005.0, "linear by CRVAL1/CD1_1", {}},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WavelengthAxis axis = choose_wavelength_axis(c.keywords);
    EXPECT_EQ(axis.convention, c.convention);
    // The tolerance is relative, 1e-12 of the expected wavelength, so the powers of ten of the
    // log-linear axes are checked to near double precision.
    EXPECT_NEAR(axis.wavelength(1), c.at_pixel_1, 1e-12 * c.at_pixel_1);
    EXPECT_NEAR(axis.wavelength(11), c.at_pixel_11, 1e-12 * c.at_pixel_11);
    EXPECT_EQ(axis.description, c.description);
    EXPECT_EQ(axis.disagreements, c.disagreements);
  }
}

struct RefusedCase {
  const char* what;
  AxisKeywords keywords;
  std::string message;
};

// COEFF0 alone is not used: without COEFF1 the header falls back to CRVAL1 and is refused for
// lacking it. DC-FLAG -1, the FITS WAVE-LOG axis, IRAF multispec and a unit other than Angstrom,
// nm, um or m are each refused, even though CRVAL1 and a step are present.
TEST(WavelengthAxis, RefusesHeadersWithoutUsableAxis) {
  const RefusedCase cases[] = {
      {"no keywords", {}, "no wavelength axis: CRVAL1 (or W0) is missing"},
      {"no step", {.crval1 = 3000.0}, "no wavelength axis: CDELT1 or CD1_1 (or WPC) is missing"},
      {"COEFF0 without COEFF1", {.coeff0 = 3.583}, "no wavelength axis: CRVAL1 (or W0) is missing"},
      {"zero step", {.crval1 = 3000.0, .cdelt1 = 0.0}, "no wavelength axis: the wavelength step is 0"},
      {"not dispersion-corrected", {.crval1 = 1.0, .cdelt1 = 1.0, .dc_flag = -1.0},
       "DC-FLAG = -1: the spectrum has no dispersion solution (0 linear, 1 log-linear)"},
      {"logarithmic axis of the FITS standard", {.crval1 = 5000.0, .cdelt1 = 1.0, .ctype1 = "WAVE-LOG"},
       "CTYPE1 = 'WAVE-LOG': this non-linear axis of the FITS standard is not read"},
      {"IRAF multispec", {.crval1 = 1.0, .cdelt1 = 1.0, .wat0 = "system=multispec"},
       "IRAF multispec wavelength solutions (WAT0_001 system=multispec) are not read"},
      {"unknown unit", {.crval1 = 1.0, .cdelt1 = 1.0, .cunit1 = "Hz"},
       "CUNIT1 = 'Hz' is not a wavelength unit this reader knows (Angstrom, nm, um, m)"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      choose_wavelength_axis(c.keywords);
      // Reached only when choose_wavelength_axis accepted the header.
      ADD_FAILURE() << "accepted";
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kest::spectra
