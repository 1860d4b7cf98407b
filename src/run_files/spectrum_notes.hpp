#pragma once
// What a run folder says about its spectrum beyond main10's values: notes after the three
// values of FDftn.txt's first record, which main10 never reads. main10-import writes them; the
// plot, the fit and the Python module read them. They are "KEY=value" pairs separated by "; ":
//
//   157 0 0  OBJECT=HD 116608; BUNIT=1.0E-17 erg/cm/s/Ang; WAVELENGTHS=air; SOURCE=sdssAstar.fits
//
// A key that is not there is unknown; a folder written by hand may hold no notes at all.
#include <string>
#include <string_view>

namespace kest {

struct SpectrumNotes {
  std::string object;       // OBJECT: what the spectrum is of
  std::string flux_unit;    // BUNIT: the unit of the observed fluxes
  std::string wavelengths;  // WAVELENGTHS: "air" or "vacuum"
  std::string source;       // SOURCE: the file the spectrum was imported from

  bool empty() const { return object.empty() && flux_unit.empty() && wavelengths.empty() && source.empty(); }
};

namespace spectrum_notes {

inline constexpr std::string_view separator = "; ";

// A value as the notes hold it: on one line, without the separator's ';'.
inline std::string clean(std::string_view value) {
  std::string v(value);
  for (char& c : v) {
    if (c == ';') c = ',';
    if (c == '\r' || c == '\n') c = ' ';
  }
  return v;
}

inline std::string trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

}  // namespace spectrum_notes

// The notes' text (empty for empty notes), keys in a fixed order.
inline std::string spectrum_notes_text(const SpectrumNotes& n) {
  std::string text;
  const auto add = [&](std::string_view key, const std::string& value) {
    if (value.empty()) return;
    if (!text.empty()) text += spectrum_notes::separator;
    text.append(key).append("=").append(spectrum_notes::clean(value));
  };
  add("OBJECT", n.object);
  add("BUNIT", n.flux_unit);
  add("WAVELENGTHS", n.wavelengths);
  add("SOURCE", n.source);
  return text;
}

// The notes of a text; unknown keys and pieces without "=" are passed over.
inline SpectrumNotes parse_spectrum_notes(std::string_view text) {
  SpectrumNotes n;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view piece = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = spectrum_notes::trimmed(piece.substr(0, equals));
    const std::string value = spectrum_notes::trimmed(piece.substr(equals + 1));
    if (key == "OBJECT") n.object = value;
    if (key == "BUNIT") n.flux_unit = value;
    if (key == "WAVELENGTHS") n.wavelengths = value;
    if (key == "SOURCE") n.source = value;
  }
  return n;
}

}  // namespace kest
