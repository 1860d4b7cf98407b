#pragma once
// The input files of a run folder written from a run's values: every number with the text that
// main10's reader takes back as exactly the value (record_io/read_back_text.hpp), every code as
// the one character it is, each component record with its label after its 13th value. A field
// that a record's text does not hold is written as one null value ("1*"), or the record ends
// with a slash after the last field it holds when it has no label ("W /"), so that the record
// takes those fields over from the record before, as in the file it came from. main10 run on the folder
// reads the values the texts were written from; the fit finds its values in fsm.txt where the
// spans say.
#include <array>
#include <string>
#include <vector>

#include "inputs/run_inputs.hpp"

namespace kest::python {

struct RunTexts {
  std::string voigt_limits;    // VoigtFtn.txt
  std::string fsm;             // fsm.txt
  std::string disc_line;       // disc-line.dat; empty for disc modes other than "1" and "2"
  std::string observed_scale;  // qdqd.txt
  std::string spectrum;        // FDftn.txt
  // Where the values stand in fsm: those of the header a fit may rewrite, and every field of
  // each component record (in the order of the inputs' texts; a field not held has none).
  FsmHeader::ValueSpans header_spans;
  std::vector<std::array<ValueSpan, component_fields>> component_spans;
};

// uncertainty_given: per sample, whether its record carries spectrum.SIGMA as a third value.
// The title must be one line; labels are written on one line (line breaks become blanks).
RunTexts run_texts(const RunInputs& in, const std::vector<bool>& uncertainty_given);

// The text of a one-character code as a value of a list-directed record: the character itself
// when main10's reader takes it alone as the value, else quoted.
std::string code_text(char code);

}  // namespace kest::python
