#pragma once
// The free and tied parameters of a fit, checked against the run's records: each names a value
// that the text of fsm.txt holds and that changes the model.
#include <array>
#include <cstddef>
#include "errors/command_error.hpp"
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fit/fit_request.hpp"
#include "inputs/run_inputs.hpp"

namespace kest::fit {

struct FreeParameter {
  ParameterName name;
  std::string argument;  // the --free argument that named it
  double start = 0;      // its value in the inputs
  Bounds bounds;         // infinite sides when unbounded
  ValueSpan span;        // where its text stands in fsm.txt
  bool centred = false;  // a continuum coefficient moved through the centred basis
};

struct TiedParameter {
  ParameterName name;
  ParameterName target;                  // the end of the chain of ties
  double factor = 1;                     // it keeps factor times the target (the product over the chain)
  // The tie's own step: it keeps own_factor times the parameter it names, which is tied itself
  // when `via` (its index among the tied) is set; else that parameter is the target.
  double own_factor = 1;
  std::optional<std::size_t> via;
  std::string argument;                  // the --tie or --tie-velocity argument that named it
  std::optional<std::size_t> free_index; // the target is this free parameter
  double start = 0;                      // its own value in the inputs
  double fixed_value = 0;                // the target's value when the target is not free
  ValueSpan span;
};

// The continuum's centred basis (continuum_basis.hpp): when active, free C0..C_degree are moved
// as the coefficients P0..P_degree of the polynomial in x = (t - t_mid)/t_half.
struct CentredContinuum {
  bool active = false;
  int degree = 0;
  double t_mid = 0, t_half = 0;        // of the samples used; filled whether active or not
  std::array<std::size_t, 4> index{};  // active: the free index of C_k, k <= degree
};

struct ParameterSet {
  std::vector<FreeParameter> free;
  std::vector<TiedParameter> tied;
  CentredContinuum centred;
};

// True for the values a model reads as REAL (every parameter but DISC_SHIFT and DISC_SCALE,
// which are doubles): a trial value reaches the model rounded to REAL.
bool is_real_parameter(const ParameterName& name);

// The value the model reads for free parameter p at coordinate v: rounded to REAL for a REAL
// parameter; v itself for a centred continuum coefficient (the C's it gives are rounded).
double value_as_read(const FreeParameter& p, double v);

// The value of a parameter in the inputs (a component field as its text gives it).
double value_in_inputs(const RunInputs& inputs, const ParameterName& name);

// The value of every free and tied parameter at a point x of the fit's coordinates (the free
// parameters, the continuum's through its centred basis when active), as the model reads it:
// rounded to REAL for the REAL parameters. A tied parameter is its factor times its
// target's value as the model reads it, then rounded.
struct PointValues {
  std::vector<double> free, tied;
};
// False when x holds a value that is not finite, or that lies beyond the REAL range for a REAL
// parameter (the fitted fsm.txt could not hold it).
bool values_at(const ParameterSet& set, std::span<const double> x, PointValues& values);

// Checks the request against the inputs and resolves the ties. Throws CommandError naming the
// argument: a record number not in fsm.txt; a record that is not applied (kind I, W or S, or
// after the end of the list); a field without effect for that record; a field that the record's
// text does not hold, or gives by a repeat; a disc parameter without a disc line; a parameter
// named twice, or both free and tied; a start value outside the bounds; a cycle of ties; a
// velocity tie to a record whose WAVE0 is zero; no free parameter.
ParameterSet check_parameters(const FitRequest& request, const RunInputs& inputs);

}  // namespace kest::fit
