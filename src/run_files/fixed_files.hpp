#pragma once
// The fixed files of the run and the units they are connected to. Each name stands in the
// folder of the record context that opens it: the fixed folder KEST_FOLDER ("" for the folder
// the program is started in), set when the program is configured, unless a program says
// otherwise (main10-fit's figure runs main10 in a folder of its own).
#ifndef KEST_FOLDER
#define KEST_FOLDER ""
#endif

namespace kest {

inline constexpr const char* kest_folder = KEST_FOLDER;

struct FixedFile {
  int unit;
  const char* name;
};

inline constexpr FixedFile error_report_file{17, "ERROR.TXT"};
inline constexpr FixedFile voigt_limits_file{5, "VoigtFtn.txt"};
inline constexpr FixedFile component_file{5, "fsm.txt"};
inline constexpr FixedFile disc_line_file{1, "disc-line.dat"};
inline constexpr FixedFile observed_scale_file{15, "qdqd.txt"};
inline constexpr FixedFile spectrum_file{8, "FDftn.txt"};
inline constexpr FixedFile continuum_result{7, "continum.txt"};
inline constexpr FixedFile model_result{7, "ViderOut.txt"};
inline constexpr FixedFile comparison_result{9, "RDF0.txt"};
inline constexpr FixedFile observed_scale_result{9, "RDF.txt"};
inline constexpr FixedFile model_scale_result{9, "RDF1.txt"};
inline constexpr FixedFile pixel_result{9, "RDF2.txt"};

}  // namespace kest
