#pragma once
// One run of main10 in process, on values: the phases in main10's order (the flux scales and the
// check of the flux calibration, the continuum of each sample, the disc line and the components,
// the columns of the result files), without traps. Where main10 would end its run the synthesis
// stops and says why: a floating-point fault (the first in main10's order), an error stop with
// the records it leaves in ERROR.TXT, or a spectrum longer than main10 takes. A half-width solver
// that gives up leaves its report, and the run goes on, as in main10.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/parallel_samples.hpp"
#include "inputs/run_inputs.hpp"

namespace kest::python {

struct RunStop {
  enum class Kind : std::uint8_t {
    fp_fault,      // main10 ends with its failure report (M6101, M6103, M6104)
    error_report,  // main10 writes ERROR.TXT (report) and stops
    too_long,      // main10 shows ERROR REPORT and TOO LONG DATA FILE on the console and stops
  };
  Kind kind = Kind::fp_fault;
  FpFault fault = FpFault::none;
  std::int32_t NLINE = 0;  // the record where the run stops; 0 when it stops elsewhere
  std::string where;       // "record 3", "the continuum", "RDF2.txt", ...
  std::string report;      // error_report: the bytes of ERROR.TXT
};

// A component the run applied (or refused, the last one then).
struct AppliedComponent {
  std::int32_t NLINE = 0;
  char KIND = ' ', SHAPE = ' ';  // as applied: SHAPE after the Voigt limits
  std::optional<SolvedHalfWidth> half_width;  // V and M records
};

struct RunSynthesis {
  // Per sample, the columns of the result files (empty after a stop before them).
  std::vector<REAL> CONT, MODEL;                      // continum.txt, ViderOut.txt
  std::vector<REAL> observed_minus_model;             // RDF0.txt, column 4
  std::vector<REAL> model_observed, observed_minus_model_observed;  // RDF.txt, columns 2 and 4
  std::vector<REAL> observed_model, model_minus_observed_model;     // RDF1.txt, columns 3 and 4
  std::vector<std::int32_t> wavelength_pixel, model_pixel, observed_pixel;  // RDF2.txt
  std::vector<AppliedComponent> components;
  // The reports of half-width solvers that gave up (the bytes each left in ERROR.TXT).
  std::vector<std::string> reports;
  std::optional<RunStop> stop;
};

RunSynthesis synthesize_run(const RunInputs& in, SampleThreads threads);

}  // namespace kest::python
