// main10._engine: the compiled part of the Python module main10, over the engine, the fit and
// the import libraries. The Python layer (main10/*.py) holds a run as Python values and hands it
// over as a dict (run_conversion.hpp); the engine computes with the GIL released.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "fit/fit_report.hpp"
#include "fit/run_fit.hpp"
#include "outputs/run_folder/folder_writer.hpp"
#include "outputs/run_folder/imported_notes.hpp"
#include "python/module_errors.hpp"
#include "python/python_text.hpp"
#include "python/run_conversion.hpp"
#include "python/run_likelihood.hpp"
#include "python/run_synthesis.hpp"
#include "python/spectrum_import.hpp"
#include "python/starting_run.hpp"
#include "record_io/record_io.hpp"
#include "run_files/fixed_files.hpp"

namespace py = pybind11;

namespace kest::python {

namespace {

// A folder's inputs as main10 reads them, with the uncertainties main10-fit reads: the third
// value of each sample record that gives one. A folder whose FDftn.txt cannot be read that way
// (words after the samples' values, which main10 skips) is read again without them.
py::dict read_folder(const std::string& path) {
  // An empty path stays empty, so the file names joined to it later stay relative; any other path
  // gets one trailing slash so that folder + spectrum_file.name is a path in it.
  const std::string folder = path.empty() || path.back() == '/' ? path : path + "/";
  // Each attempt builds its own RecordContext, so the second reading does not carry on from the
  // state the failed first one left.
  const auto read = [&](bool uncertainties) {
    RecordContext context(folder);
    SpectrumReading reading;
    reading.uncertainties = uncertainties;
    return read_run_inputs(context, reading);
  };
  RunInputs in;
  try {
    try {
      in = read(true);
    } catch (const RunFailure& failure) {
      // Only a failure raised for FDftn.txt itself leads to the second reading without
      // uncertainties; a failure in any other file is rethrown to the outer handler unchanged.
      if (failure.file_name != folder + spectrum_file.name) throw;
      in = read(false);
    }
  } catch (const RunFailure& failure) {
    // Both a first failure outside FDftn.txt and a failure of the second reading land here and
    // become the module's input error.
    throw input_error_of(failure);
  }
  // Which records gave an uncertainty is known from their count: every record, or those whose
  // value is not zero.
  const Spectrum& s = in.spectrum;
  std::vector<bool> given(s.X.size(), false);
  // With 5 records: a count of 5 marks all of them, zeros included; a count of 3 marks only those
  // whose SIGMA is not zero; a count of 0 skips the loop and marks none.
  const bool every = static_cast<std::size_t>(s.records_with_uncertainty) == s.X.size();
  for (std::size_t i = 0; i < given.size() && s.records_with_uncertainty > 0; ++i) {
    given[i] = every || s.SIGMA[i] != 0.0f;
  }
  return run_dict_of(in, given);
}

// Order of the folder's files: the Voigt limits, fsm.txt, the disc line only when its text is not
// empty, qdqd.txt, then FDftn.txt.
std::vector<run_folder::FileToWrite> folder_files(const RunValues& run) {
  const RunTexts& t = run.texts;
  std::vector<run_folder::FileToWrite> files = {
      {voigt_limits_file.name, t.voigt_limits}, {component_file.name, t.fsm}};
  if (!t.disc_line.empty()) files.push_back({disc_line_file.name, t.disc_line});
  files.push_back({observed_scale_file.name, t.observed_scale});
  files.push_back({spectrum_file.name, t.spectrum});
  return files;
}

py::dict folder_texts(const py::dict& run_dict) {
  py::dict texts;
  // One entry per file, keyed by its name, with its bytes turned into a Python text.
  for (const auto& file : folder_files(run_values_of(run_dict, WithTexts::yes))) texts[file.name.c_str()] = python_text(file.bytes);
  return texts;
}

void write_folder(const py::dict& run_dict, const std::string& path, bool replace) {
  const std::vector<run_folder::FileToWrite> files = folder_files(run_values_of(run_dict, WithTexts::yes));
  try {
    // Without replace the existing files are looked for before anything is written, so a folder
    // holding any of them is left as it was and only the first one found is named.
    if (!replace) {
      const std::vector<std::string> existing = run_folder::existing_files(path, files);
      if (!existing.empty()) {
        throw input_error_of((std::filesystem::path(path) / existing.front()).string() +
                             ": exists (replace=True replaces it)");
      }
    }
    run_folder::write_files(path, files, replace ? Replace::yes : Replace::no);
  } catch (const CommandError& e) {
    throw import_error_of(e);
  }
}

template <class T>
py::array_t<T> array_of(const std::vector<T>& values) {
  // Built from a size and a pointer with no base object, the NumPy array copies the values, so it
  // outlives the vector.
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

py::dict synthesize(const py::dict& run_dict, int threads) {
  const RunValues run = run_values_of(run_dict, WithTexts::no);
  RunSynthesis s;
  {
    // Only the synthesis runs without the GIL; converting the dict before it and building the
    // result after it need the GIL held.
    const py::gil_scoped_release released;
    s = synthesize_run(run.inputs, SampleThreads{threads});
  }
  // A stop of the run is raised instead of returning any arrays of it.
  if (s.stop) throw stop_error_of(*s.stop);
  py::dict out;
  out["continuum"] = array_of(s.CONT);
  out["model"] = array_of(s.MODEL);
  out["observed_minus_model"] = array_of(s.observed_minus_model);
  out["model_observed"] = array_of(s.model_observed);
  out["observed_minus_model_observed"] = array_of(s.observed_minus_model_observed);
  out["observed_model"] = array_of(s.observed_model);
  out["model_minus_observed_model"] = array_of(s.model_minus_observed_model);
  out["wavelength_pixel"] = array_of(s.wavelength_pixel);
  out["model_pixel"] = array_of(s.model_pixel);
  out["observed_pixel"] = array_of(s.observed_pixel);
  py::list components;
  for (const AppliedComponent& c : s.components) {
    py::dict d;
    d["record"] = c.NLINE;
    d["kind"] = python_text(std::string_view(&c.KIND, 1));
    d["shape"] = python_text(std::string_view(&c.SHAPE, 1));
    // The three half-width entries are None together for a component that has no half-width
    // outcome.
    d["half_width"] = c.half_width ? py::object(py::float_(to_double(c.half_width->HW))) : py::none();
    d["half_width_steps"] = c.half_width ? py::object(py::int_(c.half_width->steps)) : py::none();
    d["half_width_converged"] = c.half_width ? py::object(py::bool_(c.half_width->converged)) : py::none();
    components.append(d);
  }
  out["components"] = components;
  py::list reports;
  for (const std::string& r : s.reports) reports.append(python_text(r));
  out["reports"] = reports;
  return out;
}

fit::FitRequest fit_request(const std::vector<std::string>& free, const std::vector<std::string>& ties,
                            const std::vector<std::string>& windows, std::int32_t max_iterations, unsigned threads,
                            const std::vector<std::string>& velocity_ties = {}) {
  fit::FitRequest request;
  try {
    // A parse failure in any of the strings becomes the fit error; velocity ties go into the same
    // list as the other ties, after them.
    for (const std::string& f : free) request.free.push_back(fit::parse_free(f));
    for (const std::string& t : ties) request.ties.push_back(fit::parse_tie(t));
    for (const std::string& v : velocity_ties) request.ties.push_back(fit::parse_tie_velocity(v));
    for (const std::string& w : windows) request.windows.push_back(fit::parse_window(w));
  } catch (const CommandError& e) {
    throw fit_error_of(e);
  }
  request.max_iterations = max_iterations;
  request.threads = threads;
  return request;
}

// The fit reads at most as many samples as main10 takes.
void check_capacity(const RunValues& run) {
  const std::size_t n = run.inputs.spectrum.X.size();
  // One sample more than capacity is refused with the code F6100 before any fit or likelihood is
  // set up.
  if (n > static_cast<std::size_t>(capacity)) {
    throw input_error_of(std::string(spectrum_file.name) + ": N_sat=" + std::to_string(n) + " is more than the " +
                             std::to_string(capacity) + " samples main10 takes",
                         "F6100");
  }
}

py::tuple fit_run(const py::dict& run_dict, const std::vector<std::string>& free, const std::vector<std::string>& ties,
                  const std::vector<std::string>& windows, std::int32_t max_iterations, unsigned threads,
                  const py::object& progress, const std::vector<std::string>& velocity_ties, std::int32_t restarts,
                  std::uint64_t seed) {
  const RunValues run = run_values_of(run_dict, WithTexts::yes);
  check_capacity(run);
  fit::FitRequest request = fit_request(free, ties, windows, max_iterations, threads, velocity_ties);
  // Checked after the request strings are parsed, so a parse error in them is reported first.
  if (restarts < 0) throw input_error_of("restarts: " + std::to_string(restarts) + " is below 0", "");
  request.restarts = restarts;
  request.seed = seed;
  // The progress callback runs with the GIL taken again; an exception it raises is raised once
  // the fit has ended, and it is not called again.
  std::optional<py::error_already_set> progress_error;
  fit::ProgressSink sink;
  if (!progress.is_none()) {
    // The sink holds progress and progress_error by reference; both outlive run_fit, which is the
    // only caller of the sink.
    sink = [&](const fit::IterationProgress& p) {
      // run_fit runs with the GIL released, so each call takes it back before touching Python
      // objects.
      const py::gil_scoped_acquire acquired;
      if (progress_error) return;
      try {
        py::dict d;
        d["iteration"] = p.iteration;
        d["chi2"] = p.chi2;
        d["step_norm"] = p.step_norm;
        d["step_accepted"] = p.step_accepted;
        progress(d);
      } catch (py::error_already_set& e) {
        // Kept rather than thrown, so the exception does not pass through the fit code; later
        // calls return at once.
        progress_error = std::move(e);
      }
    };
  }
  fit::FitResults results;
  try {
    // The release object ends with the try block, so the GIL is held again before fit_error_of
    // builds the Python error.
    const py::gil_scoped_release released;
    results = fit::run_fit(run.inputs, run.texts.fsm, request, sink);
  } catch (const CommandError& e) {
    throw fit_error_of(e);
  }
  // An error raised by the callback is raised in place of the results, even when the fit ended
  // normally.
  if (progress_error) throw *progress_error;
  // A pair: the report as JSON text, then the text of the fitted fsm.txt.
  return py::make_tuple(python_text(fit::report_json(results.report)), python_text(results.fitted_fsm));
}

// The likelihood for Python: one evaluation at a time, with the GIL released while it computes.
class Likelihood {
 public:
  Likelihood(const py::dict& run_dict, const std::vector<std::string>& free, const std::vector<std::string>& ties,
             const std::vector<std::string>& windows, unsigned threads) {
    // The constructor runs with the GIL held throughout; only chi2 releases it.
    RunValues run = run_values_of(run_dict, WithTexts::yes);
    check_capacity(run);
    const fit::FitRequest request = fit_request(free, ties, windows, fit::default_max_iterations, threads);
    try {
      // Held as an optional so that it can be built inside the try and its CommandError turned
      // into the fit error; once the constructor returns it is always set.
      likelihood_.emplace(std::move(run), request);
    } catch (const CommandError& e) {
      throw fit_error_of(e);
    }
  }

  double chi2(const py::array_t<double, py::array::c_style | py::array::forcecast>& x) {
    const std::size_t n = likelihood_->parameters().free.size();
    // The check comes before reading x.data(): an array of 4 values for 3 free parameters raises
    // "values: 4 values for 3 free parameters".
    if (x.ndim() != 1 || static_cast<std::size_t>(x.size()) != n) {
      throw input_error_of("values: " + std::to_string(x.size()) + " values for " + std::to_string(n) +
                           " free parameters");
    }
    const std::vector<double> values(x.data(), x.data() + n);
    RunLikelihood::Point point;
    {
      const py::gil_scoped_release released;
      // The lock is taken after the GIL is released, so a thread waiting for another evaluation
      // does not hold the GIL; the mutex keeps evaluations from several Python threads one at a
      // time.
      const std::lock_guard<std::mutex> lock(mutex_);
      point = likelihood_->chi2_at(values);
    }
    // A point without a chi2 is raised with its fault and the shape the likelihood refused.
    if (!point.chi2) throw trial_point_error_of(point.fault, likelihood_->refused_shape());
    return *point.chi2;
  }

  // names, start and bounds follow the order of parameters().free, which is the order chi2 expects
  // its values in.
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& p : likelihood_->parameters().free) names.push_back(p.name.text());
    return names;
  }
  std::vector<double> start() const {
    std::vector<double> v;
    for (const auto& p : likelihood_->parameters().free) v.push_back(p.start);
    return v;
  }
  std::vector<std::pair<double, double>> bounds() const {
    std::vector<std::pair<double, double>> v;
    for (const auto& p : likelihood_->parameters().free) v.emplace_back(p.bounds.lo, p.bounds.hi);
    return v;
  }
  bool weighted() const { return likelihood_->observations().weighted; }
  std::size_t samples_used() const { return likelihood_->observations().used.size(); }

 private:
  std::optional<RunLikelihood> likelihood_;
  std::mutex mutex_;
};

py::dict starting_run_of(const py::array_t<double, py::array::c_style | py::array::forcecast>& wavelength,
                         const py::array_t<float, py::array::c_style | py::array::forcecast>& flux,
                         const py::object& sigma, const py::object& title, const py::dict& notes) {
  spectra::ImportedSamples samples;
  samples.wavelengths.assign(wavelength.data(), wavelength.data() + wavelength.size());
  // Wavelengths are taken as doubles and fluxes as floats; forcecast converts any numeric array to
  // these.
  samples.fluxes.assign(flux.data(), flux.data() + flux.size());
  if (!sigma.is_none()) {
    // A given sigma is converted to a contiguous float array like the flux.
    const auto s = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(sigma);
    samples.uncertainties.assign(s.data(), s.data() + s.size());
  }
  SpectrumNotes n;
  n.object = bytes_of(notes["object"]);
  n.flux_unit = bytes_of(notes["flux_unit"]);
  n.wavelengths = bytes_of(notes["wavelengths"]);
  n.source = bytes_of(notes["source"]);
  try {
    // Without a title, the one main10-import --init writes: the object and the source.
    const std::string title_text = title.is_none() ? run_folder::starting_title(n) : bytes_of(title);
    const RunValues run = starting_run(samples, title_text, n);
    // Returned in the same dict form as read_folder, with the records that gave an uncertainty as
    // starting_run marks them.
    return run_dict_of(run.inputs, run.uncertainty_given);
  } catch (const CommandError& e) {
    throw import_error_of(e);
  }
}

}  // namespace

}  // namespace kest::python

PYBIND11_MODULE(_engine, m) {
  using namespace kest::python;
  m.doc() = "The compiled part of main10: the engine, the fit and the import (use the module main10).";
  // The module's error types are registered before any function that raises them is defined.
  register_module_errors();
  m.def("read_folder", &read_folder, py::arg("path"));
  m.def("folder_texts", &folder_texts, py::arg("run"));
  m.def("write_folder", &write_folder, py::arg("run"), py::arg("path"), py::arg("replace"));
  m.def("synthesize", &synthesize, py::arg("run"), py::arg("threads"));
  m.def("fit", &fit_run, py::arg("run"), py::arg("free"), py::arg("ties"), py::arg("windows"),
        py::arg("max_iterations"), py::arg("threads"), py::arg("progress"), py::arg("velocity_ties"),
        py::arg("restarts"), py::arg("seed"));
  py::class_<Likelihood>(m, "Likelihood")
      .def(py::init<const py::dict&, const std::vector<std::string>&, const std::vector<std::string>&,
                    const std::vector<std::string>&, unsigned>(),
           py::arg("run"), py::arg("free"), py::arg("ties"), py::arg("windows"), py::arg("threads"))
      .def("chi2", &Likelihood::chi2, py::arg("values"))
      .def_property_readonly("names", &Likelihood::names)
      .def_property_readonly("start", &Likelihood::start)
      .def_property_readonly("bounds", &Likelihood::bounds)
      .def_property_readonly("weighted", &Likelihood::weighted)
      .def_property_readonly("samples_used", &Likelihood::samples_used);
  m.def("import_spectrum", &import_spectrum_dict, py::arg("path"), py::arg("row"), py::arg("error_row"),
        py::arg("columns"), py::arg("window"), py::arg("air"), py::arg("vacuum"));
  m.def("starting_run", &starting_run_of, py::arg("wavelength"), py::arg("flux"), py::arg("sigma"),
        py::arg("title"), py::arg("notes"));
}
