#include "python/run_synthesis.hpp"

#include "engine/synthesis.hpp"
#include "outputs/error_report.hpp"

namespace kest::python {

namespace {

// What the solvers report while a component is applied: a solver that gives up leaves its
// report in ERROR.TXT, and the run goes on.
class KeptReports final : public HalfWidthEvents {
 public:
  explicit KeptReports(std::vector<std::string>& reports) : reports_(reports) {}
  void not_converged(Shape shape, std::int32_t steps) override {
    reports_.push_back(no_convergence_report_bytes(shape, steps));
  }

 private:
  std::vector<std::string>& reports_;
};

RunStop fault_stop(FpFault fault, std::string where, std::int32_t NLINE = 0) {
  return RunStop{RunStop::Kind::fp_fault, fault, NLINE, std::move(where), {}};
}

RunStop error_stop_with(std::string report, std::string where, std::int32_t NLINE = 0) {
  return RunStop{RunStop::Kind::error_report, FpFault::none, NLINE, std::move(where), std::move(report)};
}

std::string record_where(std::int32_t NLINE) { return "record " + std::to_string(NLINE); }

// A value main10 computes: watched alone when `each`, for the fault it raises (under main10's
// traps the first fault in the order of the run ends it), else just computed.
template <class Compute>
FpFault computed(bool each, Compute&& compute) {
  if (!each) {
    compute();
    return FpFault::none;
  }
  const FaultWatch watch;
  compute();
  return watch.fault();
}

// A phase run once under one watch, phase(false); when it raised a fault somewhere, run again
// with a watch over each value, phase(true), which stops at the first fault in main10's order.
// (A watch clears the flags of the thread, which costs more than most values: one per value
// only where a fault has to be placed.)
template <class Phase>
std::optional<RunStop> in_main10s_order(Phase&& phase) {
  {
    const FaultWatch all;
    std::optional<RunStop> stop = phase(false);
    if (all.fault() == FpFault::none) return stop;
  }
  return phase(true);
}

// A pixel of RDF2.txt as pixel_or_stop takes it: a calibration error stops the run with its
// report, a pixel beyond the INTEGER range is an invalid operation.
std::optional<RunStop> pixel_stop(const PixelConversion& p, FpFault fault, std::string_view calibration_error) {
  if (fault != FpFault::none) return fault_stop(fault, "RDF2.txt");
  switch (p.status) {
    case PixelConversion::Status::ok: return std::nullopt;
    case PixelConversion::Status::calibration_error:
      return error_stop_with(error_report_bytes(calibration_error), "RDF2.txt");
    case PixelConversion::Status::outside_integer_range: return fault_stop(FpFault::invalid, "RDF2.txt");
  }
  return std::nullopt;
}

// REAL(a - b), as the result files write a difference.
REAL difference(REAL a, REAL b) { return to_real(to_double(a) - to_double(b)); }

// The columns of the result files, record by record in the order main10 writes them; a stop
// where main10 would stop. each: a watch over each value.
std::optional<RunStop> result_columns(const RunInputs& in, const FluxScales& scales, RunSynthesis& run, bool each) {
  const std::span<const REAL> X = in.spectrum.X, Y = in.spectrum.Y;
  const std::vector<REAL>& M = run.MODEL;
  const std::size_t n = M.size();
  // A file's columns, value(i) for every record i in order.
  const auto columns = [&](const char* file, auto value) -> std::optional<RunStop> {
    for (std::size_t i = 0; i < n; ++i) {
      if (const FpFault f = computed(each, [&] { value(i); }); f != FpFault::none) return fault_stop(f, file);
    }
    return std::nullopt;
  };
  for (std::vector<REAL>* c : {&run.observed_minus_model, &run.model_observed, &run.observed_minus_model_observed,
                               &run.observed_model, &run.model_minus_observed_model}) {
    c->assign(n, 0.0f);
  }
  if (auto stop = columns("RDF0.txt", [&](std::size_t i) { run.observed_minus_model[i] = difference(Y[i], M[i]); })) {
    return stop;
  }
  // RDF.txt and RDF1.txt compute a record's two values one after the other.
  if (auto stop = columns("RDF.txt", [&](std::size_t i) {
        run.model_observed[i] = model_on_observed_scale(scales, M[i]);
        run.observed_minus_model_observed[i] = difference(Y[i], run.model_observed[i]);
      })) {
    return stop;
  }
  if (auto stop = columns("RDF1.txt", [&](std::size_t i) {
        run.observed_model[i] = observed_on_model_scale(scales, Y[i]);
        run.model_minus_observed_model[i] = difference(M[i], run.observed_model[i]);
      })) {
    return stop;
  }
  run.wavelength_pixel.assign(n, 0);
  run.model_pixel.assign(n, 0);
  run.observed_pixel.assign(n, 0);
  const FsmHeader& h = in.header;
  for (std::size_t i = 0; i < n; ++i) {
    PixelConversion p;
    FpFault f = computed(each, [&] { p = WAVE_TO_PIXEL(h.wavelength, X[i]); });
    if (auto stop = pixel_stop(p, f, wavelength_calibration_error)) return stop;
    run.wavelength_pixel[i] = p.pixel;
    f = computed(each, [&] { p = FLUX_TO_PIXEL(h.flux, M[i]); });
    if (auto stop = pixel_stop(p, f, flux_calibration_error)) return stop;
    run.model_pixel[i] = p.pixel;
    f = computed(each, [&] { p = FLUX_TO_PIXEL(h.flux, observed_on_model_scale(scales, Y[i])); });
    if (auto stop = pixel_stop(p, f, flux_calibration_error)) return stop;
    run.observed_pixel[i] = p.pixel;
  }
  return std::nullopt;
}

// The model: continuum, disc line, components, disc line; a stop where main10 would stop.
std::optional<RunStop> model(const RunInputs& in, SampleThreads threads, RunSynthesis& run) {
  Synthesis synthesis(in.header.continuum, in.header.disc, threads);
  if (synthesis.add_samples(in.spectrum.X) != FpFault::none) {
    // main10 evaluates the continuum as it reads each sample: the first sample's fault ends it.
    for (const REAL x : in.spectrum.X) {
      const FpFault f = computed(true, [&] { (void)continuum_at(in.header.continuum, x); });
      if (f != FpFault::none) return fault_stop(f, "the continuum");
    }
  }
  if (const FpFault f = synthesis.start_components(); f != FpFault::none) return fault_stop(f, "the disc line");

  KeptReports reports(run.reports);
  for (const Component& c : in.components.applied) {
    const ComponentOutcome outcome = synthesis.apply(c, reports);
    run.components.push_back({c.NLINE, c.settled.KIND.chars[0], c.settled.SHAPE.chars[0], outcome.half_width});
    switch (outcome.stop) {
      case ComponentOutcome::Stop::none: break;
      case ComponentOutcome::Stop::refused:
        switch (c.refusal) {
          case Refusal::unknown_shape:
            return error_stop_with(unknown_shape_report_bytes(c.settled.SHAPE, c.NLINE), record_where(c.NLINE),
                                   c.NLINE);
          case Refusal::epsilon_outside:
            return error_stop_with(epsilon_outside_report_bytes(c.settled.EXTRA1, c.NLINE), record_where(c.NLINE),
                                   c.NLINE);
          case Refusal::none: break;
        }
        break;
      case ComponentOutcome::Stop::negative_rotgauss_integrand:
        return error_stop_with(error_report_bytes(negative_rotgauss_error), record_where(c.NLINE), c.NLINE);
      case ComponentOutcome::Stop::fp_fault: return fault_stop(outcome.fault, record_where(c.NLINE), c.NLINE);
    }
  }
  // A record whose preparation faults comes after every record applied before it.
  if (in.components.fault != FpFault::none) {
    return fault_stop(in.components.fault, record_where(in.components.fault_NLINE), in.components.fault_NLINE);
  }
  if (const FpFault f = synthesis.finish_components(); f != FpFault::none) return fault_stop(f, "the disc line");
  run.CONT.assign(synthesis.CONT().begin(), synthesis.CONT().end());
  run.MODEL = std::move(synthesis).take_MODEL();
  return std::nullopt;
}

}  // namespace

RunSynthesis synthesize_run(const RunInputs& in, SampleThreads threads) {
  RunSynthesis run;
  FluxScales scales;
  if (const FpFault f = computed(true, [&] { scales = flux_scales(in.header.flux, in.observed); });
      f != FpFault::none) {
    run.stop = fault_stop(f, "the flux scales");
    return run;
  }
  // main10 checks the flux calibration once, on the continuum's constant term.
  PixelConversion check;
  const FpFault check_fault = computed(true, [&] { check = FLUX_TO_PIXEL(in.header.flux, in.header.continuum.C0); });
  if (check_fault != FpFault::none) {
    run.stop = fault_stop(check_fault, "the flux calibration");
    return run;
  }
  switch (check.status) {
    case PixelConversion::Status::ok: break;
    case PixelConversion::Status::calibration_error:
      run.stop = error_stop_with(error_report_bytes(flux_calibration_error), "the flux calibration");
      return run;
    case PixelConversion::Status::outside_integer_range:
      run.stop = fault_stop(FpFault::invalid, "the flux calibration");
      return run;
  }
  if (in.spectrum.X.size() > static_cast<std::size_t>(capacity)) {
    run.stop = RunStop{RunStop::Kind::too_long, FpFault::none, 0, "FDftn.txt", {}};
    return run;
  }
  run.stop = model(in, threads, run);
  if (!run.stop) run.stop = in_main10s_order([&](bool each) { return result_columns(in, scales, run, each); });
  return run;
}

}  // namespace kest::python
