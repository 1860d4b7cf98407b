// The synthesis the Python module makes (python/run_synthesis.hpp), timed in C++ for
// binding_bench.py: the run folder's inputs read once, then synthesised over and over for a
// while, on one thread. Prints the median time of one synthesis in nanoseconds.
//
//   main10_python_bench_engine FOLDER SECONDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "python/run_synthesis.hpp"
#include "record_io/record_io.hpp"

namespace {

// Syntheses per timed batch: a batch of the shipped example lasts about a millisecond, well
// above the clock's resolution.
constexpr int batch = 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER SECONDS\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const double seconds = std::atof(argv[2]);
  kest::RunInputs inputs;
  try {
    kest::RecordContext context(folder);
    inputs = kest::read_run_inputs(context);
  } catch (const kest::RunFailure& failure) {
    std::fprintf(stderr, "%s\n", kest::failure_line(failure).c_str());
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> per_synthesis;
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::size_t kept = 0;
  while (Clock::now() < end || per_synthesis.empty()) {
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < batch; ++k) {
      const kest::python::RunSynthesis s = kest::python::synthesize_run(inputs, kest::SampleThreads{1});
      kept += s.MODEL.size() + (s.stop ? 1 : 0);
    }
    per_synthesis.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / batch);
  }
  std::sort(per_synthesis.begin(), per_synthesis.end());
  std::printf("%.1f %zu\n", per_synthesis[per_synthesis.size() / 2], kept);
  return 0;
}
