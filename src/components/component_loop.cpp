#include "components/component_loop.hpp"

#include <cstdint>

#include "components/apply_component.hpp"
#include "components/component_record.hpp"
#include "fixed_files.hpp"
#include "record_io/record_io.hpp"

namespace kest {

void RUN_COMPONENT_LOOP(ProgramState& s) {
  const int unit = COMPONENT_FILE.unit;
  s.NLINE = 0;
  while (!AT_END(unit)) {
    READ_COMPONENT_RECORD(unit, s.REC);
    PREPARE_COMPONENT(s.REC);
    // Counts every record read; wraps around past the INTEGER range instead of overflowing.
    s.NLINE = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.NLINE) + 1u);
    if (s.REC.KIND == "I") continue;
    if (s.REC.KIND == "W") break;
    WRITE_LIST(CONSOLE, {"LINE ", s.NLINE});
    APPLY_COMPONENT(s);
  }
}

}  // namespace kest
