#pragma once
// The C library's exp and erf calls of a piece of work, recorded: the recorder is linked with the
// linker's --wrap=exp and --wrap=erf, so every call the engine makes passes through
// library_calls.cpp and, while a Recording lives, its argument is kept. The recorded arguments
// are the floor of that work: the library calls whose results can change an output, called
// alone in a loop.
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

}  // namespace speed
