/*
 * Derives what a run's given values imply: the record count of each component text, the sample
 * counts and the resolved components. With texts it also writes the folder's texts and points the
 * inputs' spans into fsm.txt.
 */
#include "python/run_values.hpp"

namespace kest::python {

void complete_run_values(RunValues& run, WithTexts texts) {
  RunInputs& in = run.inputs;
  std::int32_t NLINE = 0;
  for (ComponentText& t : in.texts) t.text.NLINE = NLINE = next_record_count(NLINE);
  in.spectrum.N_sat = static_cast<std::int32_t>(in.spectrum.X.size());
  in.spectrum.records_with_uncertainty = 0;
  for (const bool given : run.uncertainty_given) in.spectrum.records_with_uncertainty += given ? 1 : 0;

  in.components = resolve_components(record_texts_of(in.texts), in.limits);
  if (texts == WithTexts::no) return;
  run.texts = run_texts(in, run.uncertainty_given);
  in.header.spans = run.texts.header_spans;
  for (std::size_t k = 0; k < in.texts.size(); ++k) in.texts[k].spans = run.texts.component_spans[k];
}

}  // namespace kest::python
