// Triggers one floating-point fault under the run's traps, after a record has been written to a
// unit and one shown on the console, to show the report, the exit status and that buffered
// output reaches its file. Usage: fp_fault_probe invalid|divide|overflow|conversion
#include <cfloat>
#include <cstring>

#include "record_io/record_io.hpp"

int main(int argc, char** argv) {
  using namespace kest;
  if (argc != 2) return 2;
  RecordContext context("");
  const FpTrapScope traps(context);
  try {
    OPEN_UNIT(context, 7, "probe.txt");
    WRITE_LIST(context, 7, {std::int32_t{42}});
    WRITE_LIST(context, console_unit, {"BEFORE THE FAULT"});
    volatile double zero = 0.0, big = DBL_MAX, one = 1.0;
    volatile double result = 0.0;
    if (std::strcmp(argv[1], "invalid") == 0) result = zero / zero;
    if (std::strcmp(argv[1], "divide") == 0) result = one / zero;
    if (std::strcmp(argv[1], "overflow") == 0) result = big * big;
    if (std::strcmp(argv[1], "conversion") == 0) math_failure(FpFault::invalid);
    (void)result;
    return 3;  // no fault happened
  } catch (const RunEnded& end) {
    return end.exit_status;
  } catch (const RunFailure& failure) {
    return end_run_with_failure(context, failure);
  }
}
