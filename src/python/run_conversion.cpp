/*
 * Converts a run between the Python dict and RunValues. run_values_of reads the entries in a fixed
 * order and checks each number, code and array through helpers that throw InputError naming the
 * value, so the first failing check in that order is the one reported; only then does it call
 * complete_run_values. run_dict_of writes the same keys back from RunInputs, with None for a field
 * a record does not hold and NaN for a sample without an uncertainty.
 */
#include "python/run_conversion.hpp"

#include <pybind11/numpy.h>

#include <cmath>
#include <limits>

#include "python/module_errors.hpp"
#include "python/python_text.hpp"
#include "run_files/capacity.hpp"

namespace py = pybind11;

namespace kest::python {

namespace {

using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The message is "what: problem", such as "VLO: not a finite number", with no code.
[[noreturn]] void bad(const std::string& what, const std::string& problem) {
  throw input_error_of(what + ": " + problem);
}

// A value py::cast cannot make into a double throws pybind11's cast error rather than InputError.
double double_of(const py::handle& v, const std::string& what) {
  const double d = py::cast<double>(v);
  if (!std::isfinite(d)) bad(what, "not a finite number");
  return d;
}

REAL real_of(const py::handle& v, const std::string& what) {
  const double d = double_of(v, what);
  // The magnitude is checked in double before narrowing, so 1e300 is refused instead of becoming
  // infinite or out of range.
  if (std::fabs(d) > to_double(std::numeric_limits<REAL>::max())) bad(what, "beyond the range of a REAL");
  return to_real(d);
}

std::int32_t integer_of(const py::handle& v, const std::string& what) {
  const long long i = py::cast<long long>(v);
  // Checked as a long long before narrowing: 2147483648 is refused.
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) {
    bad(what, "beyond the range of an INTEGER");
  }
  return static_cast<std::int32_t>(i);
}

Code code_of(const py::handle& v, const std::string& what) {
  const std::string text = bytes_of(v);
  // The bytes are UTF-8, so a non-ASCII character is two or more bytes and fails the size test.
  if (text.size() != 1 || text[0] < 0x20 || text[0] > 0x7e) bad(what, "not one printable ASCII character");
  return Code(text);
}

std::vector<REAL> reals_of(const py::handle& v, const std::string& what, bool nan_allowed = false) {
  // forcecast turns any array-like value into contiguous float32; ensure gives a null array when
  // it cannot.
  const Floats a = Floats::ensure(v);
  if (!a) bad(what, "not an array of numbers");
  if (a.ndim() != 1) bad(what, "not a one-dimensional array");
  std::vector<REAL> values(a.data(), a.data() + a.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Infinities are always refused and NaN only when nan_allowed; the index in the message counts
    // from 0, as in "flux[4]".
    if (!std::isfinite(values[i]) && !(nan_allowed && std::isnan(values[i]))) {
      bad(what + "[" + std::to_string(i) + "]", "not a finite number");
    }
  }
  return values;
}

py::array_t<float> array_of(const std::vector<REAL>& values) {
  return py::array_t<float>(static_cast<py::ssize_t>(values.size()), values.data());
}

void read_record(const py::handle& item, std::size_t k, ComponentText& t) {
  const py::tuple record = py::cast<py::tuple>(item);
  // Records are numbered from 1 in messages, so k = 2 is "record 3".
  const std::string what = "record " + std::to_string(k + 1);
  if (record.size() != 2) bad(what, "not a pair of values and label");
  const py::sequence values = py::cast<py::sequence>(record[0]);
  if (values.size() != component_fields) bad(what, "not 13 values");
  for (std::size_t f = 0; f < component_fields; ++f) {
    const auto field = static_cast<ComponentField>(f);
    const py::handle v = values[f];
    // Presence is recorded before the None test, so a None field leaves its value untouched.
    t.text.held[f] = !v.is_none();
    if (v.is_none()) continue;
    const std::string field_what = what + " field " + std::to_string(f + 1);
    // A field that numeric_field does not map to a REAL is taken as a one-character code.
    if (REAL* r = numeric_field(t.text.values, field)) {
      *r = real_of(v, field_what);
    } else {
      *code_field(t.text.values, field) = code_of(v, field_what);
    }
  }
  t.label = bytes_of(record[1]);
}

py::tuple record_of(const ComponentText& t) {
  py::list values;
  for (std::size_t f = 0; f < component_fields; ++f) {
    const auto field = static_cast<ComponentField>(f);
    if (!t.holds(field)) {
      values.append(py::none());
    } else if (const REAL* r = numeric_field(t.values(), field)) {
      values.append(to_double(*r));
    } else {
      ComponentRecord copy = t.values();
      // Only the code's first character goes to Python.
      values.append(python_text(std::string_view(code_field(copy, field)->chars.data(), 1)));
    }
  }
  return py::make_tuple(values, python_text(t.label));
}

}  // namespace

RunValues run_values_of(const py::dict& run, WithTexts texts) {
  RunValues values;
  RunInputs& in = values.inputs;
  const py::tuple limits = py::cast<py::tuple>(run["voigt_limits"]);
  in.limits.VLO = real_of(limits[0], "VLO");
  in.limits.VHI = real_of(limits[1], "VHI");

  FsmHeader& h = in.header;
  h.title = bytes_of(run["title"]);
  // The limit counts UTF-8 bytes: 41 two-byte characters make 82 bytes and are refused.
  if (h.title.size() > 80 || h.title.find_first_of("\r\n") != std::string::npos) {
    bad("title", "not one line of at most 80 characters");
  }
  const py::dict disc = run["disc"];
  h.disc.DISC_MODE = code_of(disc["mode"], "disc mode");
  // The disc arrays, shift and scale are read only when the mode places the disc line before or
  // after the components; otherwise those keys are never looked at.
  if (h.disc.before_components() || h.disc.after_components()) {
    h.disc.DISC_X = reals_of(disc["x"], "disc x");
    h.disc.DISC_Y = reals_of(disc["y"], "disc y");
    if (h.disc.DISC_X.size() != h.disc.DISC_Y.size()) bad("disc", "x and y differ in length");
    // Zero entries or more than capacity entries are refused, with the code F6100.
    if (h.disc.DISC_X.empty() || h.disc.DISC_X.size() > static_cast<std::size_t>(capacity)) {
      // What main10 says of such a table in disc-line.dat.
      throw input_error_of("disc-line.dat: the number of disc-line entries NDISC=" +
                               std::to_string(h.disc.DISC_X.size()) + " lies outside 1 to " + std::to_string(capacity),
                           "F6100");
    }
    // Shift and scale are only required to be finite, without the REAL range check.
    h.disc.DISC_SHIFT = double_of(disc["shift"], "DISC_SHIFT");
    h.disc.DISC_SCALE = double_of(disc["scale"], "DISC_SCALE");
  }
  const py::dict c = run["calibration"];
  h.wavelength.WREF1 = real_of(c["wref1"], "WREF1");
  h.wavelength.WREF2 = real_of(c["wref2"], "WREF2");
  h.wavelength.IPW1 = integer_of(c["ipw1"], "IPW1");
  h.wavelength.IPW2 = integer_of(c["ipw2"], "IPW2");
  h.flux.FREF1 = real_of(c["fref1"], "FREF1");
  h.flux.IPF1 = integer_of(c["ipf1"], "IPF1");
  h.flux.FREF2 = real_of(c["fref2"], "FREF2");
  h.flux.IPF2 = integer_of(c["ipf2"], "IPF2");
  in.observed.QREF1 = real_of(c["qref1"], "QREF1");
  in.observed.QREF2 = real_of(c["qref2"], "QREF2");
  const py::tuple continuum = py::cast<py::tuple>(run["continuum"]);
  if (continuum.size() != 4) bad("continuum", "not 4 coefficients");
  h.continuum = {real_of(continuum[0], "C0"), real_of(continuum[1], "C1"), real_of(continuum[2], "C2"),
                 real_of(continuum[3], "C3")};

  const py::list records = run["records"];
  // The texts are sized first and then filled in place, one record at a time.
  in.texts.resize(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) read_record(records[k], k, in.texts[k]);

  Spectrum& s = in.spectrum;
  s.X = reals_of(run["wavelength"], "wavelength");
  s.Y = reals_of(run["flux"], "flux");
  if (s.Y.size() != s.X.size()) {
    bad("flux", std::to_string(s.Y.size()) + " values for " + std::to_string(s.X.size()) + " wavelengths");
  }
  // The sample count must itself fit an INTEGER.
  if (s.X.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    bad("wavelength", "more samples than an INTEGER counts");
  }
  // Without sigma, every sample counts as having no uncertainty and its SIGMA stays 0.
  values.uncertainty_given.assign(s.X.size(), false);
  s.SIGMA.assign(s.X.size(), 0.0f);
  if (!run["sigma"].is_none()) {
    const std::vector<REAL> sigma = reals_of(run["sigma"], "sigma", true);
    if (sigma.size() != s.X.size()) {
      bad("sigma", std::to_string(sigma.size()) + " values for " + std::to_string(s.X.size()) + " wavelengths");
    }
    for (std::size_t i = 0; i < sigma.size(); ++i) {
      // A NaN entry means no uncertainty: [0.1, NaN] gives flags [true, false] and SIGMA [0.1, 0].
      values.uncertainty_given[i] = !std::isnan(sigma[i]);
      if (values.uncertainty_given[i]) s.SIGMA[i] = sigma[i];
    }
  }
  const py::dict notes = run["notes"];
  s.notes.object = bytes_of(notes["object"]);
  s.notes.flux_unit = bytes_of(notes["flux_unit"]);
  s.notes.wavelengths = bytes_of(notes["wavelengths"]);
  s.notes.source = bytes_of(notes["source"]);

  // Reached only once every entry has been read and checked.
  complete_run_values(values, texts);
  return values;
}

py::dict run_dict_of(const RunInputs& in, const std::vector<bool>& uncertainty_given) {
  py::dict run;
  run["voigt_limits"] = py::make_tuple(to_double(in.limits.VLO), to_double(in.limits.VHI));
  const FsmHeader& h = in.header;
  run["title"] = python_text(h.title);
  py::dict disc;
  // The disc entries are written whatever the mode is.
  disc["mode"] = python_text(std::string_view(h.disc.DISC_MODE.chars.data(), 1));
  disc["x"] = array_of(h.disc.DISC_X);
  disc["y"] = array_of(h.disc.DISC_Y);
  disc["shift"] = h.disc.DISC_SHIFT;
  disc["scale"] = h.disc.DISC_SCALE;
  run["disc"] = disc;
  py::dict c;
  c["wref1"] = to_double(h.wavelength.WREF1);
  c["wref2"] = to_double(h.wavelength.WREF2);
  c["ipw1"] = h.wavelength.IPW1;
  c["ipw2"] = h.wavelength.IPW2;
  c["fref1"] = to_double(h.flux.FREF1);
  c["ipf1"] = h.flux.IPF1;
  c["fref2"] = to_double(h.flux.FREF2);
  c["ipf2"] = h.flux.IPF2;
  c["qref1"] = to_double(in.observed.QREF1);
  c["qref2"] = to_double(in.observed.QREF2);
  run["calibration"] = c;
  run["continuum"] = py::make_tuple(to_double(h.continuum.C0), to_double(h.continuum.C1),
                                    to_double(h.continuum.C2), to_double(h.continuum.C3));
  py::list records;
  for (const ComponentText& t : in.texts) records.append(record_of(t));
  run["records"] = records;
  const Spectrum& s = in.spectrum;
  run["wavelength"] = array_of(s.X);
  run["flux"] = array_of(s.Y);
  bool any_given = false;
  std::vector<REAL> sigma(s.X.size(), std::numeric_limits<REAL>::quiet_NaN());
  // Samples beyond the flags stay NaN; if no flag is set, sigma is None rather than an all-NaN
  // array, which run_values_of reads back as all flags false.
  for (std::size_t i = 0; i < sigma.size() && i < uncertainty_given.size(); ++i) {
    if (!uncertainty_given[i]) continue;
    sigma[i] = s.SIGMA[i];
    any_given = true;
  }
  run["sigma"] = any_given ? py::object(array_of(sigma)) : py::none();
  py::dict notes;
  notes["object"] = python_text(s.notes.object);
  notes["flux_unit"] = python_text(s.notes.flux_unit);
  notes["wavelengths"] = python_text(s.notes.wavelengths);
  notes["source"] = python_text(s.notes.source);
  run["notes"] = notes;
  return run;
}

}  // namespace kest::python
