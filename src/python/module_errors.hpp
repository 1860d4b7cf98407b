#pragma once
// The errors the module main10 raises, each as one of its Python exceptions (main10/_errors.py):
// InputError, RunStop, FloatingPointFault and FitError, carrying main10's code (F6103, M6101, ...)
// and message, the record where it arose, and for an error stop the bytes of ERROR.TXT.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "errors/command_error.hpp"
#include "fit/model_evaluator.hpp"
#include "python/run_synthesis.hpp"
#include "record_io/run_failure.hpp"

namespace kest::python {

struct ErrorDetails {
  std::string code;         // main10's code, such as "F6103" or "M6101"; empty when it has none
  std::int32_t record = 0;  // the record's count (its LINE), 0 when the error is not a record's
  std::string where;        // where it arose, such as "record 3" or "the continuum"
  std::string kind;         // FitError: "usage", "input" or "work"
  std::string report;       // RunStop: the bytes of ERROR.TXT (empty when main10 writes none)
};

class ModuleError : public std::runtime_error {
 public:
  using Details = ErrorDetails;
  // type: the name of the Python exception class.
  ModuleError(std::string type, const std::string& message, Details details = {})
      : std::runtime_error(message), type_(std::move(type)), details_(std::move(details)) {}
  const std::string& type() const { return type_; }
  const Details& details() const { return details_; }

 private:
  std::string type_;
  Details details_;
};

// A value from Python that main10 could not read or hold.
ModuleError input_error_of(const std::string& message, std::string code = {});
// A failure of the record layer while a folder is read: InputError with its code.
ModuleError input_error_of(const RunFailure& failure);
// A fit's or an import's error: FitError (with its kind) or InputError.
ModuleError fit_error_of(const CommandError& error);
ModuleError import_error_of(const CommandError& error);
// Where a run of main10 stops.
ModuleError stop_error_of(const RunStop& stop);
// Where the model at a trial point fails; the refused record's shape code, for its report.
ModuleError trial_point_error_of(const fit::ModelFault& fault, const Code& refused_shape);

// Registers the translation of ModuleError into the Python exceptions.
void register_module_errors();

}  // namespace kest::python
