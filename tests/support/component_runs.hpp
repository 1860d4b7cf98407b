#pragma once
// Whole runs of component lists over a small spectrum on a flat continuum of 1.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/record_text.hpp"
#include "support/whole_run.hpp"

namespace kest::testing {

// Header without disc line: wavelengths 6500 and 6600 at pixels 1 and 101, fluxes 2 and 1 at
// pixels 1 and 11, continuum 1.
inline const std::string COMPONENT_HEADER = FsmHeader{.title = "components"}.text();
// Seven samples 6560 to 6566 of intensity 1; the line centre 6563 is sample 4.
inline const std::string SEVEN_SAMPLES =
    "7 0 0\r\n6560 1\r\n6561 1\r\n6562 1\r\n6563 1\r\n6564 1\r\n6565 1\r\n6566 1\r\n";

// One component record of 13 fields.
inline std::string component(const std::string& kind, const std::string& shape, const std::string& width,
                             const std::string& width2, const std::string& tau,
                             const std::string& ampl = "0.0", const std::string& ampl0 = "0.0",
                             const std::string& wave0 = "6563.0") {
  return kind + " " + shape + " x " + width + " " + width2 + " " + tau + " " + ampl + " " + ampl0 +
         " 0.0 x " + wave0 + " 0.0 0.0\r\n";
}

struct ComponentRun {
  RunResult result;
  std::map<std::string, std::string> files;
  bool has(const std::string& name) const { return files.count(name) > 0; }
  // The sample records of ViderOut.txt, without the count record, each ending in CR LF.
  std::vector<std::string> model() const {
    std::vector<std::string> lines;
    std::istringstream in(files.at("ViderOut.txt"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) lines.push_back(line + "\n");
    return lines;
  }
};

inline ComponentRun run_components(const std::string& components, const std::string& spectrum = SEVEN_SAMPLES,
                                   const std::string& header = COMPONENT_HEADER,
                                   const std::string& voigt = "1\r\n0.1 10.0\r\n") {
  RunFolder folder;
  Inputs in;
  in.voigt = voigt;
  in.fsm = header + components;
  in.spectrum = spectrum;
  in.write_to(folder);
  ComponentRun r{folder.run(), {}};
  r.files = folder.files();
  return r;
}

// The record of one REAL value, as in ViderOut.txt.
inline std::string real_line(const std::string& text) { return reals({text}); }

}  // namespace kest::testing
