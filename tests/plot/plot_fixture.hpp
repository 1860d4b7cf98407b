#pragma once
// A small run folder for the plot command: the input files of a run with an absorption, a
// skipped record, an emission, a record that ends early and an end record, over 81 samples.
#include <cmath>
#include <cstdio>
#include <string>

#include "support/fsm_header.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {

// Component records, in order: LINE 1 absorbs at 6540 + 0.5; record 2 is skipped ("I"); LINE 3
// emits at 6575 - 0.5; LINE 4 ends after its SHIFT, so WAVE0 stays 6575: centre 6576; record 5
// ("W") ends the list and the record after it is never read.
inline const std::string FIXTURE_COMPONENTS =
    "A G x 2.0 0.0 0.8 0.0 0.0 0.5 x 6540.0 0.0 0.0\r\n"
    "I G x 1.0 0.0 0.3 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n"
    "E G x 1.5 0.0 0.4 0.3 0.0 -0.5 x 6575.0 0.0 0.0\r\n"
    "A L x 1.0 0.0 0.2 0.0 0.0 1.0 /\r\n"
    "W /\r\n"
    "A G x 2.0 0.0 0.8 0.0 0.0 0.0 x 6590.0 0.0 0.0\r\n";

// Reference fluxes 2 and 1 match observed values 300 and 100: QPERF = 200, and the flat
// continuum 1 lies at 100 on the observed scale.
inline Inputs plot_fixture(int samples = 81) {
  Inputs in;
  in.fsm = FsmHeader{.title = "plot fixture"}.text() + FIXTURE_COMPONENTS;
  in.qdqd = "300.0\r\n100.0\r\n";
  in.spectrum = std::to_string(samples) + " 0 0\r\n";
  for (int i = 0; i < samples; ++i) {
    const double x = 6500.0 + 1.25 * i;
    const double y = 100.0 - 55.0 * std::exp(-std::pow((x - 6540.5) / 2.5, 2)) +
                     30.0 * std::exp(-std::pow((x - 6574.5) / 2.0, 2)) + 2.0 * std::sin(0.7 * i);
    char line[64];
    std::snprintf(line, sizeof line, "%.4f %.4f\r\n", x, y);
    in.spectrum += line;
  }
  return in;
}

}  // namespace kest::testing
