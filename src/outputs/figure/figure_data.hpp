#pragma once
// What a figure shows, as plain values: the spectrum panel (observation, model and continuum
// against wavelength), the residual panel below it on the same wavelength axis, the component
// marks, the title and the axis labels. Texts are ASCII with the escapes of the PGPLOT
// interface ("\\A" for the Angstrom sign).
#include <cstdint>
#include <string>
#include <vector>

namespace kest::figure {

struct Range {
  double low = 0;
  double high = 0;
};

// A tick with its label at a wavelength of the spectrum panel's top edge.
struct Mark {
  std::int32_t line = 0;
  double centre = 0;
};

struct FigureData {
  // One entry per sample, all of the same length, in the order in which the curves are drawn.
  std::vector<double> wavelength, observation, model, continuum, residual;
  std::vector<Mark> marks;  // only those inside wavelength_range are drawn
  Range wavelength_range;   // the shared wavelength axis
  std::string title;
  std::string wavelength_label, flux_label, residual_label;
};

struct PictureSize {
  int width = 0;
  int height = 0;
};

}  // namespace kest::figure
