#pragma once
// A fit report as main10-fit writes it, with what the catalogue must take generically: a free and
// a tied parameter, a bounded one with an undetermined sigma (null), components whose quantities
// come with and without uncertainties, and a list of warnings.
#include <string>

namespace kest::catalogue::testing {

inline std::string report_json(const std::string& chi2 = "242.82001030227406") {
  return R"({
  "samples": 241,
  "converged": true,
  "stop_reason": "Function tolerance reached.",
  "chi2": )" + chi2 + R"(,
  "degrees_of_freedom": 237,
  "reduced_chi2": 1.0245570054948272,
  "free_parameters": [{"name": "2.AMPL0", "start": 0.5, "start_text": "0.5", "fitted": 0.80058497190475464, "fitted_text": "0.800585", "sigma": 0.007591795653952467, "lower_bound": 0, "upper_bound": null, "at_bound": false},
    {"name": "2.WIDTH", "start": 1, "start_text": "1", "fitted": 1.4830031394958496, "fitted_text": "1.4830031", "sigma": null, "lower_bound": null, "upper_bound": null, "at_bound": false},
    {"name": "C0", "start": 1, "start_text": "1", "fitted": 0.9982372522354126, "fitted_text": "0.99823725", "sigma": 0.0013772981963664237, "lower_bound": null, "upper_bound": null, "at_bound": false}],
  "tied_parameters": [{"name": "3.SHIFT", "tied_to": "2.SHIFT", "start": 0, "start_text": "0", "fitted": 0.25, "fitted_text": "0.25", "sigma": 0.016}],
  "correlation": [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
  "components": [{"record": 2, "kind": "E", "shape": "G", "changes_model": true, "half_width": null, "half_width_converged": true, "equivalent_width": -2.98, "velocity": 12.5, "velocity_sigma": 0.7},
    {"record": 3, "kind": "A", "shape": "M", "changes_model": true, "half_width": 1.25, "half_width_converged": true, "equivalent_width": 0.5}],
  "warnings": [{"kind": "not_smooth", "record": 0, "message": "chi^2 is not smooth"}, {"kind": "v_departs", "record": 2, "message": "x"}]
}
)";
}

}  // namespace kest::catalogue::testing
