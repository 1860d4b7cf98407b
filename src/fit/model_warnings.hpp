#pragma once
// Warnings about the model and the records, for main10-fit (at the fitted point) and for
// main10-plot (at the inputs as they stand):
//
// - records that main10 applies otherwise than they read: a kind that is none of A, E, S, I, W
//   (a lower-case `a` is applied as an emission that leaves the half-depth level PHALF as it
//   was, not as an absorption); a negative WIDTH or WIDTH2 whose sign main10 drops; a V record
//   whose damping ratio lies outside VLO..VHI of VoigtFtn.txt, applied as G or L;
// - a V component whose quadrature profile departs from the exact Voigt profile (the shape F:
//   the same GW, damping ratio and centre) by more than the observation can tell at the samples
//   used: the Simpson rule of V resolves exp(-(a tan t + v)^2) only while |v| stays below about
//   14 sqrt(a), and beyond the profile departs from H(a, v)/H(a, 0) in a way that changes
//   irregularly with WIDTH, WIDTH2 and SHIFT.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/synthesis.hpp"
#include "fit/observations.hpp"
#include "fit/warning.hpp"
#include "inputs/run_inputs.hpp"

namespace kest::fit {

// The samples a departure of the model is judged at, and how large a departure the observation
// can tell at each (model flux): half the observation's 1-sigma uncertainty on the model flux
// scale when FDftn.txt gives uncertainties; otherwise 1e-3 of the continuum there (half the
// sigma of a spectrum with a signal-to-noise ratio of 500). Samples where that is not a
// positive number (a zero continuum) are left out.
struct SampleTolerances {
  std::vector<std::size_t> used;  // sample indices
  std::vector<double> tolerance;  // per sample used
  bool from_uncertainties = false;
};

SampleTolerances sample_tolerances(const Observations& obs, std::span<const REAL> CONT);

// What a model is made of, as main10 makes it.
struct ModelParts {
  std::span<const REAL> X, CONT;
  const DiscLine* disc = nullptr;
  std::span<const Component> components;
  std::vector<std::span<const REAL>> profiles;  // one per component; empty where none is computed
};

// The records that main10 applies otherwise than they read, in file order, from the texts of
// all records (as resolve_components takes them). Nothing is said about records after the end of
// the list, after a refused record or after a fault.
std::vector<Warning> record_warnings(std::span<const RecordText> texts, const VoigtLimits& limits);

// Every applied V component that changes the model and whose profile, replaced by the exact
// Voigt profile, changes the model at the samples by more than their tolerance at one sample,
// or by more than one tolerance in root-sum-square over them. The root-sum-square bounds what
// the departure can do to a fit: a change d of the model moves a fitted value by at most
// sqrt(sum (d_i/sigma_i)^2) of its 1-sigma uncertainty (Cauchy-Schwarz in the metric of the
// weighted residuals), so a tolerance of sigma/2 flags a bias that can reach half a sigma.
std::vector<Warning> voigt_quadrature_warnings(const ModelParts& model, const SampleTolerances& samples);

// Both, for the run folder's inputs as they stand (main10-plot): the model of every sample,
// judged by the uncertainties of FDftn.txt when every sample record gives one. The quadrature is
// not judged when main10 would stop before the end of the list.
std::vector<Warning> model_warnings(const RunInputs& inputs);

}  // namespace kest::fit
