#include "commands/plot/run_inputs.hpp"

#include <memory>
#include <optional>

#include "components/component_record.hpp"
#include "fixed_files.hpp"
#include "inputs/input_readers.hpp"
#include "inputs/result_files/input_error.hpp"
#include "inputs/result_files/record_reads.hpp"
#include "program_state.hpp"
#include "record_io/record_io.hpp"

namespace kest::plot {

namespace {

void throw_on_failure(const std::optional<RecordFailure>& failure) {
  if (failure) throw InputError(failure->file + ": " + failure->message);
}

// The header reader opens disc-line.dat for disc modes "1" and "2", and opening creates a
// missing file; so the mode (header records 1 to 3) is looked at first.
bool header_reads_disc_line() {
  const FixedFile f = COMPONENT_FILE;
  Code mode;
  throw_on_failure(run_record_reads([&] {
    Line80 title;
    std::int32_t no_effect = 0;
    OPEN_UNIT(f.unit, f.name);
    READ_TEXT80(f.unit, title);
    READ_LIST(f.unit, {no_effect});
    READ_LIST(f.unit, {mode});
    CLOSE_UNIT(f.unit);
  }));
  return mode == "1" || mode == "2";
}

// The records main10's component loop applies: every record is counted, "I" is skipped and "W"
// ends the list. Fields a record does not reach keep the previous record's values; preparation
// and application change neither SHIFT nor WAVE0, so the records need neither here.
void read_component_marks(ProgramState& s, std::vector<ComponentMark>& marks) {
  const int unit = COMPONENT_FILE.unit;
  std::int32_t count = 0;
  while (!AT_END(unit)) {
    READ_COMPONENT_RECORD(unit, s.REC);
    count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
    if (s.REC.KIND == "I") continue;
    if (s.REC.KIND == "W") break;
    marks.push_back({count, float(double(s.REC.SHIFT) + double(s.REC.WAVE0))});
  }
}

}  // namespace

PlotInputs read_plot_inputs() {
  require_input_file(COMPONENT_FILE.name);
  require_input_file(OBSERVED_SCALE_FILE.name);
  if (header_reads_disc_line()) require_input_file(DISC_LINE_FILE.name);

  // The state is large (fixed arrays): it lives on the heap.
  const auto state = std::make_unique<ProgramState>();
  ProgramState& s = *state;
  PlotInputs inputs{};
  throw_on_failure(run_record_reads([&] {
    READ_FSM_HEADER(s);
    read_component_marks(s, inputs.marks);
    CLOSE_UNIT(COMPONENT_FILE.unit);
    READ_OBSERVED_SCALE(s);
  }));
  inputs.FREF2 = s.FREF2;
  inputs.QREF2 = s.QREF2;
  inputs.QPERF = s.QPERF;
  return inputs;
}

}  // namespace kest::plot
