// Runs the per-sample loop on two threads under the traps: sample 5 is slow and then divides by
// zero, sample 40 (on the other thread) meets an invalid operation at once. Exits 10 when the
// division by zero traps, 11 for the invalid operation, 0 when nothing traps.
#include <omp.h>
#include <unistd.h>

#include <cfenv>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/parallel_samples.hpp"

int main() {
  struct sigaction action = {};
  action.sa_sigaction = [](int, siginfo_t* info, void*) {
    ::_exit(info->si_code == FPE_FLTDIV ? 10 : info->si_code == FPE_FLTINV ? 11 : 12);
  };
  action.sa_flags = SA_SIGINFO;
  ::sigaction(SIGFPE, &action, nullptr);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  volatile double zero = 0.0, one = 1.0, result = 0.0;
  kest::for_each_sample(64, kest::SampleThreads{2}, [&](std::size_t j) {
    if (j == 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      result = one / zero;
    }
    if (j == 40) result = zero / zero;
  });
  return 0;
}
