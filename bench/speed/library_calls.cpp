/*
 * Keeps each exp and erf argument the wrapped calls see, through a thread-local pointer that a
 * Recording sets and clears, and always returns the C library's own result.
 */
#include "library_calls.hpp"

extern "C" double __real_exp(double);
extern "C" double __real_erf(double);

namespace speed {

namespace {
thread_local RecordedCalls* recording = nullptr;
}  // namespace

Recording::Recording(RecordedCalls& into) { recording = &into; }
Recording::~Recording() { recording = nullptr; }

}  // namespace speed

extern "C" double __wrap_exp(double x) {
  if (speed::recording != nullptr) speed::recording->exp_arguments.push_back(x);
  return __real_exp(x);
}

extern "C" double __wrap_erf(double x) {
  if (speed::recording != nullptr) speed::recording->erf_arguments.push_back(x);
  return __real_erf(x);
}
