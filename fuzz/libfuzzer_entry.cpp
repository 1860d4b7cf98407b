// The libFuzzer entry of one fuzz target, chosen when it is built (KEST_FUZZ_TARGET).
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_targets.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Runs and read statements go on with standard output and error captured; sanitizer reports
  // go to a copy of standard error, so that a report from inside one still reaches the terminal.
  const int report_fd = ::dup(STDERR_FILENO);
  if (report_fd >= 0) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::uintptr_t>(report_fd)));
  kest::fuzz::prepare_process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KEST_FUZZ_TARGET(data, size);
  return 0;
}
