#include "python/run_texts.hpp"

#include <cctype>
#include <string_view>

#include "record_io/read_back_text.hpp"
#include "run_files/spectrum_notes.hpp"

namespace kest::python {

namespace {

// Comments stand after the values of a record, from this column on (main10 skips the rest of a
// record's last line).
constexpr std::size_t comment_column = 30;

// A field that a record's text does not hold: one null value.
constexpr std::string_view null_value = "1*";

// fsm.txt as it is written, with where each value stands.
class FsmText {
 public:
  // Appends a value's text (after a blank unless it starts the line) and says where it stands.
  ValueSpan value(std::string_view text) {
    if (!line_empty()) text_ += ' ';
    const auto offset = static_cast<std::int64_t>(text_.size());
    text_ += text;
    return {offset, static_cast<std::int64_t>(text.size()), false};
  }
  // Ends the record's line, with a comment after the values.
  void end_line(std::string_view comment = {}) {
    if (!comment.empty()) {
      const std::size_t column = text_.size() - line_start_;
      text_.append(column + 2 < comment_column ? comment_column - column : 2, ' ');
      text_ += comment;
    }
    text_ += '\n';
    line_start_ = text_.size();
  }
  void line(std::string_view text) {
    text_ += text;
    end_line();
  }
  std::string take() && { return std::move(text_); }

 private:
  bool line_empty() const { return text_.size() == line_start_; }
  std::string text_;
  std::size_t line_start_ = 0;
};

std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

std::string number(REAL v) { return read_back_text(v); }
std::string number(double v) { return read_back_text(v); }
std::string number(std::int32_t v) { return std::to_string(v); }

// A record without a label that does not hold its last fields ends with a slash after the last
// field it holds ("W /"); the fields it does not hold before that are null values.
void write_component(FsmText& fsm, const ComponentText& t, std::array<ValueSpan, component_fields>& spans) {
  const std::string label = one_line(t.label);
  std::size_t written = component_fields;
  if (label.empty()) {
    while (written > 0 && !t.holds(static_cast<ComponentField>(written - 1))) --written;
  }
  ComponentRecord values = t.values();
  for (std::size_t k = 0; k < written; ++k) {
    const auto field = static_cast<ComponentField>(k);
    if (!t.holds(field)) {
      fsm.value(null_value);
      continue;
    }
    const REAL* v = numeric_field(values, field);
    spans[k] = fsm.value(v != nullptr ? number(*v) : code_text(code_field(values, field)->chars[0]));
  }
  if (written < component_fields) fsm.value("/");
  fsm.end_line(label);
}

std::string header_line(std::string_view values, std::string_view comment) {
  FsmText line;
  line.value(values);
  line.end_line(comment);
  return std::move(line).take();
}

}  // namespace

std::string code_text(char code) {
  if (std::isalnum(static_cast<unsigned char>(code)) != 0) return std::string(1, code);
  // A quoted text: in the other quote when the code is a quote.
  const char quote = code == '\'' ? '"' : '\'';
  return std::string{quote, code, quote};
}

RunTexts run_texts(const RunInputs& in, const std::vector<bool>& uncertainty_given) {
  RunTexts texts;
  texts.voigt_limits = header_line("1", "(no effect)") +
                       header_line(number(in.limits.VLO) + " " + number(in.limits.VHI),
                                   "VLO VHI: the limits of the Voigt damping ratio");

  const FsmHeader& h = in.header;
  const DiscLine& disc = h.disc;
  const bool with_disc = disc.before_components() || disc.after_components();
  FsmText fsm;
  fsm.line(h.title);
  fsm.value("1");
  fsm.end_line("(no effect)");
  fsm.value(code_text(disc.DISC_MODE.chars[0]));
  fsm.end_line("disc mode: 1 before the components, 2 after them, else no disc line");
  if (with_disc) {
    fsm.value("0 0.0 0.0");
    fsm.end_line("(no effect)");
    texts.header_spans.DISC_SHIFT = fsm.value(number(disc.DISC_SHIFT));
    texts.header_spans.DISC_SCALE = fsm.value(number(disc.DISC_SCALE));
    fsm.end_line("DISC_SHIFT DISC_SCALE");
    fsm.line("disc line: tabulated in disc-line.dat");
    fsm.line("components: kind shape code WIDTH WIDTH2 TAU AMPL AMPL0 SHIFT code WAVE0 extra extra");
    texts.disc_line = std::to_string(disc.DISC_X.size()) + "\n";
    for (std::size_t i = 0; i < disc.DISC_X.size(); ++i) {
      texts.disc_line += number(disc.DISC_X[i]) + " " + number(disc.DISC_Y[i]) + "\n";
    }
  }
  fsm.value(number(h.wavelength.WREF1));
  fsm.value(number(h.wavelength.WREF2));
  fsm.end_line("WREF1 WREF2: reference wavelengths");
  fsm.value(number(h.wavelength.IPW1));
  fsm.value(number(h.wavelength.IPW2));
  fsm.end_line("IPW1 IPW2: their pixels");
  fsm.value(number(h.flux.FREF1));
  fsm.value(number(h.flux.IPF1));
  fsm.end_line("FREF1 IPF1: a reference flux and its pixel");
  fsm.value(number(h.flux.FREF2));
  fsm.value(number(h.flux.IPF2));
  texts.header_spans.C0 = fsm.value(number(h.continuum.C0));
  texts.header_spans.C1 = fsm.value(number(h.continuum.C1));
  texts.header_spans.C2 = fsm.value(number(h.continuum.C2));
  texts.header_spans.C3 = fsm.value(number(h.continuum.C3));
  fsm.end_line("FREF2 IPF2 C0 C1 C2 C3");
  texts.component_spans.resize(in.texts.size());
  for (std::size_t k = 0; k < in.texts.size(); ++k) write_component(fsm, in.texts[k], texts.component_spans[k]);
  texts.fsm = std::move(fsm).take();

  texts.observed_scale = header_line(number(in.observed.QREF1), "QREF1: the observed value of FREF1") +
                         header_line(number(in.observed.QREF2), "QREF2: the observed value of FREF2");

  const Spectrum& s = in.spectrum;
  texts.spectrum = std::to_string(s.X.size()) + " 0 0";
  const std::string notes = spectrum_notes_text(s.notes);
  if (!notes.empty()) texts.spectrum.append("  ").append(notes);
  texts.spectrum += "\n";
  for (std::size_t i = 0; i < s.X.size(); ++i) {
    texts.spectrum += number(s.X[i]) + " " + number(s.Y[i]);
    if (i < uncertainty_given.size() && uncertainty_given[i]) texts.spectrum.append(" ").append(number(s.SIGMA[i]));
    texts.spectrum += "\n";
  }
  return texts;
}

}  // namespace kest::python
