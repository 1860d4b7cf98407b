#include "main10.hpp"

namespace kest {

int RUN_MAIN10() { return 0; }

}  // namespace kest
