#pragma once
// Applying one component's profile to the model, sample by sample.
#include <span>

#include "engine/component_sequence.hpp"

namespace kest {

// For every sample i: an absorption (kind A) multiplies MODEL(i) by e = exp(-(TAU PV(i))),
// stored as REAL; any other kind adds d = AMPL (1 - exp(-(TAU PV(i)))), or AMPL0 PV(i) when TAU
// is zero, stored as REAL. Samples beyond PV (an empty profile) are left alone. Only for the
// kinds that change the model.
void update_model(const Component& c, std::span<const REAL> PV, std::span<REAL> MODEL);

}  // namespace kest
