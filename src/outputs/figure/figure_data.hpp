#pragma once
// What a figure shows, as plain values: the spectrum panel (observation with its uncertainty,
// model and continuum against wavelength), the residual panel below it on the same wavelength
// axis, the component marks, the title and the axis labels. Texts are ASCII in giza's markup:
// "\\A" is the Angstrom sign, "\\gs" a sigma, "^" and "_" raise and lower; literal_text
// (figure_text.hpp) turns any text into markup that shows it as it is.
#include <cstdint>
#include <string>
#include <vector>

namespace kest::figure {

struct Range {
  double low = 0;
  double high = 0;
};

// A tick at a wavelength of the spectrum panel's top edge, with its label.
struct Mark {
  std::int32_t line = 0;
  double centre = 0;
  std::string label;
};

struct FigureData {
  // One entry per sample, all of the same length, in the order in which the curves are drawn.
  std::vector<double> wavelength, observation, model, continuum, residual;
  // Empty, or one entry per sample: the observation's 1-sigma uncertainty on the flux axis.
  std::vector<double> uncertainty;
  std::vector<Mark> marks;  // only those inside wavelength_range are drawn
  Range wavelength_range;   // the shared wavelength axis
  std::string title;        // the first line: what was observed and modelled (may be empty)
  std::string subtitle;     // the smaller second line: the source and the residual's size
  // An axis's label names the quantity; its unit (empty for none) goes in parentheses after
  // it, behind the power of ten the axis numbers leave out.
  std::string wavelength_label, wavelength_unit;
  std::string flux_label, flux_unit;
  std::string residual_label, residual_unit;
};

struct PictureSize {
  int width = 0;
  int height = 0;
};

}  // namespace kest::figure
