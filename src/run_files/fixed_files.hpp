#pragma once
// The fixed files of the run and the units they are connected to. KEST_FOLDER is the fixed
// folder ("" for the folder the program is started in), set when the program is configured.
#ifndef KEST_FOLDER
#define KEST_FOLDER ""
#endif

namespace kest {

struct FixedFile {
  int unit;
  const char* name;
};

inline constexpr FixedFile ERROR_REPORT_FILE{17, KEST_FOLDER "ERROR.TXT"};
inline constexpr FixedFile VOIGT_LIMITS_FILE{5, KEST_FOLDER "VoigtFtn.txt"};
inline constexpr FixedFile COMPONENT_FILE{5, KEST_FOLDER "fsm.txt"};
inline constexpr FixedFile DISC_LINE_FILE{1, KEST_FOLDER "disc-line.dat"};
inline constexpr FixedFile OBSERVED_SCALE_FILE{15, KEST_FOLDER "qdqd.txt"};
inline constexpr FixedFile SPECTRUM_FILE{8, KEST_FOLDER "FDftn.txt"};
inline constexpr FixedFile CONTINUUM_RESULT{7, KEST_FOLDER "continum.txt"};
inline constexpr FixedFile MODEL_RESULT{7, KEST_FOLDER "ViderOut.txt"};
inline constexpr FixedFile COMPARISON_RESULT{9, KEST_FOLDER "RDF0.txt"};
inline constexpr FixedFile OBSERVED_SCALE_RESULT{9, KEST_FOLDER "RDF.txt"};
inline constexpr FixedFile MODEL_SCALE_RESULT{9, KEST_FOLDER "RDF1.txt"};
inline constexpr FixedFile PIXEL_RESULT{9, KEST_FOLDER "RDF2.txt"};

}  // namespace kest
