/*
 * Turns the program's C++ failures into ModuleError values, each naming the Python exception class
 * it becomes and carrying a message with details (code, record, where, kind, report). The *_of
 * functions choose the class and fill the details from a RunFailure, CommandError, RunStop or
 * ModelFault, and share fault_error and report_error for floating-point faults and ERROR.TXT
 * stops. register_module_errors installs a pybind11 translator that, when a ModuleError reaches
 * Python, looks the class up by name in main10._errors and raises an instance built from those
 * details.
 */
#include "python/module_errors.hpp"

#include <pybind11/pybind11.h>

#include "outputs/error_report.hpp"
#include "python/python_text.hpp"
#include "record_io/fp_traps.hpp"
#include "run_files/capacity.hpp"

namespace py = pybind11;

namespace kest::python {

namespace {

const char* kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::usage: return "usage";
    case ErrorKind::input: return "input";
    case ErrorKind::work: return "work";
  }
  // Reached only for a value outside the three enumerators; it is then named as "work".
  return "work";
}

// The message is math_fault_message_start followed by the fault's name, and the code comes from
// math_fault_code.
ModuleError fault_error(FpFault fault, std::int32_t record, const std::string& where) {
  return ModuleError("FloatingPointFault", std::string(math_fault_message_start) + math_fault_name(fault),
                     {math_fault_code(fault), record, where, {}, {}});
}

// The records of an ERROR.TXT report as one message: without their line-control blank and
// their line ends, one line each.
std::string report_message(const std::string& report) {
  std::string message;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) end = report.size();
    std::string_view record(report.data() + start, end - start);
    // Only one leading blank is dropped, so any further indentation stays.
    if (!record.empty() && record.front() == ' ') record.remove_prefix(1);
    if (!message.empty()) message += '\n';
    message += record;
    // When the last record has no CRLF, end is the size and start passes it, which ends the loop.
    start = end + 2;
  }
  return message;
}

// The joined text becomes the message, while the report's bytes are kept unchanged for Python.
ModuleError report_error(const std::string& report, std::int32_t record, const std::string& where) {
  return ModuleError("RunStop", report_message(report), {{}, record, where, {}, report});
}

}  // namespace

ModuleError input_error_of(const std::string& message, std::string code) {
  return ModuleError("InputError", message, {std::move(code), 0, {}, {}, {}});
}

ModuleError input_error_of(const RunFailure& failure) {
  // A math failure's message stands alone; any other is prefixed with its file name.
  const std::string message = failure.is_math() ? failure.message : failure.file_name + ": " + failure.message;
  return ModuleError("InputError", message, {failure.code, 0, failure.file_name, {}, {}});
}

ModuleError fit_error_of(const CommandError& error) {
  return ModuleError("FitError", error.what(), {{}, 0, {}, kind_name(error.kind()), {}});
}

// The same CommandError as fit_error_of, raised as InputError, still with its kind.
ModuleError import_error_of(const CommandError& error) {
  return ModuleError("InputError", error.what(), {{}, 0, {}, kind_name(error.kind()), {}});
}

ModuleError stop_error_of(const RunStop& stop) {
  switch (stop.kind) {
    case RunStop::Kind::fp_fault: return fault_error(stop.fault, stop.NLINE, stop.where);
    case RunStop::Kind::error_report: return report_error(stop.report, stop.NLINE, stop.where);
    case RunStop::Kind::too_long:
      return ModuleError("RunStop",
                         "ERROR REPORT: TOO LONG DATA FILE: main10 takes at most " + std::to_string(capacity) +
                             " samples",
                         {{}, 0, stop.where, {}, {}});
  }
  // Reached only for a kind outside the three enumerators.
  return ModuleError("RunStop", "main10 stops", {});
}

ModuleError trial_point_error_of(const fit::ModelFault& fault, const Code& refused_shape) {
  using Kind = fit::ModelFault::Kind;
  switch (fault.kind) {
    case Kind::none: break;
    case Kind::outside_real_range:
      // What main10's reader says of such a number in fsm.txt.
      return ModuleError("InputError", fault.text(), {"F6104", fault.NLINE, fault.where, {}, {}});
    case Kind::preparation:
    case Kind::fp_fault: return fault_error(fault.fp, fault.NLINE, fault.where);
    case Kind::unknown_shape:
      return report_error(unknown_shape_report_bytes(refused_shape, fault.NLINE), fault.NLINE, fault.where);
    case Kind::negative_rotgauss_integrand:
      return report_error(error_report_bytes(negative_rotgauss_error), fault.NLINE, fault.where);
    case Kind::epsilon_outside: break;  // the trial point's coefficient is not at hand: the fault's text
  }
  // Reached for none and epsilon_outside.
  return ModuleError("RunStop", fault.text(), {{}, fault.NLINE, fault.where, {}, {}});
}

void register_module_errors() {
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // Rethrowing lets the catch pick out ModuleError; any other exception leaves this translator
      // for pybind11's others.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const ModuleError& e) {
      // The module is imported each time a ModuleError is translated.
      const py::object errors = py::module_::import("main10._errors");
      // type() must name an attribute of main10._errors, or attr throws.
      const py::object type = errors.attr(e.type().c_str());
      const ModuleError::Details& d = e.details();
      const auto optional_text = [](const std::string& s) -> py::object {
        return s.empty() ? py::none() : py::object(python_text(s));
      };
      const py::object error =
          type(python_text(e.what()), py::arg("code") = optional_text(d.code),
               py::arg("record") = d.record != 0 ? py::object(py::int_(d.record)) : py::none(),
               py::arg("where") = optional_text(d.where), py::arg("kind") = optional_text(d.kind),
               py::arg("report") = optional_text(d.report));
      // A zero record and empty texts reach Python as None.
      PyErr_SetObject(type.ptr(), error.ptr());
    }
  });
}

}  // namespace kest::python
