#pragma once
// The C library's exp and erf as the engine calls them, recorded: this benchmark is linked with
// the linker's --wrap=exp and --wrap=erf, so every call the engine makes passes through here and,
// while a Recording lives, its argument is kept. The recorded arguments are the floor of a run:
// the library calls whose results can change an output, called alone in a loop.
#include <vector>

namespace speed {

struct RecordedCalls {
  std::vector<double> exp_arguments;
  std::vector<double> erf_arguments;
};

// Records the calls made on this thread while it lives (run the engine on one thread).
class Recording {
 public:
  explicit Recording(RecordedCalls& into);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
};

// Calls the library on every recorded argument, as the engine would, and returns a sum of the
// results so that the calls cannot be left out.
double CALL_LIBRARY(const RecordedCalls& calls);

}  // namespace speed
