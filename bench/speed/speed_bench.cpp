// How close the synthesis comes to the mathematics that can change a result, and what every
// core adds. Measured side by side in one run, in rounds that take each measurement in turn,
// and printed as ratios of medians:
//   1. the performance case (bench/performance_case: 10000 samples, 5 V, 5 M and 10 simple
//      lines, a disc table of 10000 entries), a whole main10 run in process on 1 thread, against
//      its floor: the same run's exp and erf calls that can change an output (the calls the
//      engine still makes), called alone in a loop;
//   2. the same run on every core against 1 thread, with each core's speed measured on the
//      floor's calls, pinned to that core, and the share of the work the fastest core could do;
//   3. a Voigt and a rotation-Gauss profile at 10000 samples, each against its own floor.
// Usage: kest_speed_bench [ROUNDS]  (5 by default)
#include <fcntl.h>
#include <omp.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "commands/main10/main10.hpp"
#include "engine/profiles/profiles.hpp"
#include "library_calls.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The performance case in a temporary folder, run in process with the console sent away.
class PerformanceCase {
 public:
  PerformanceCase() {
    std::string pattern = (fs::temp_directory_path() / "kest-speed-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    folder_ = pattern;
    for (const char* name : {"fsm.txt", "FDftn.txt", "qdqd.txt", "VoigtFtn.txt", "disc-line.dat"}) {
      fs::copy_file(fs::path(KEST_PERFORMANCE_CASE) / name, folder_ / name);
    }
  }
  ~PerformanceCase() { fs::remove_all(folder_); }

  void run() const {
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    const int console = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    const int status = kest::RUN_MAIN10();
    ::dup2(console, STDOUT_FILENO);
    ::close(null);
    ::close(console);
    fs::current_path(before);
    if (status != 0) {
      std::fprintf(stderr, "the performance case ended with status %d\n", status);
      std::exit(1);
    }
  }

 private:
  fs::path folder_;
};

constexpr std::size_t PROFILE_SAMPLES = 10000;
constexpr float XC = 5000.0f;

// 10000 samples 0.01 apart around XC: a narrow line's core and far wings.
std::vector<float> profile_grid() {
  std::vector<float> X(PROFILE_SAMPLES);
  for (std::size_t i = 0; i < X.size(); ++i) {
    X[i] = XC + 0.01f * (static_cast<float>(i) - static_cast<float>(PROFILE_SAMPLES / 2));
  }
  return X;
}

// Seconds per call of the floor's calls on one core: a thread pinned to it.
double seconds_on_core(int core, const speed::RecordedCalls& calls) {
  double seconds = 0.0;
  std::thread pinned([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0) return;
    volatile double sink = speed::CALL_LIBRARY(calls);  // warm
    seconds = seconds_of([&] { sink = speed::CALL_LIBRARY(calls); });
    (void)sink;
  });
  pinned.join();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int cores = omp_get_max_threads();
  const PerformanceCase performance_case;
  const std::vector<float> X = profile_grid();
  std::vector<float> PROF(X.size());
  const auto voigt = [&] { kest::VOIGT_PROFILE(50.0f, 0.5f, X, XC, PROF); };        // sigma 0.1
  const auto rotgauss = [&] { kest::ROTGAUSS_PROFILE(50.0f, 0.05f, X, XC, PROF); };  // 50 km/s

  // The floors: the calls each measured piece makes, recorded on one thread.
  omp_set_num_threads(1);
  speed::RecordedCalls case_calls, voigt_calls, rotgauss_calls;
  {
    const speed::Recording recording(case_calls);
    performance_case.run();
  }
  {
    const speed::Recording recording(voigt_calls);
    voigt();
  }
  {
    const speed::Recording recording(rotgauss_calls);
    rotgauss();
  }
  std::printf("library calls that can change an output: performance case %zu exp, %zu erf; "
              "Voigt profile %zu exp; rotation-Gauss profile %zu erf, %zu exp\n",
              case_calls.exp_arguments.size(), case_calls.erf_arguments.size(),
              voigt_calls.exp_arguments.size(), rotgauss_calls.erf_arguments.size(),
              rotgauss_calls.exp_arguments.size());

  volatile double sink = 0.0;
  std::vector<double> one_thread, all_threads, case_floor, voigt_time, voigt_floor, rotgauss_time,
      rotgauss_floor;
  for (int round = 0; round < rounds; ++round) {
    omp_set_num_threads(1);
    one_thread.push_back(seconds_of([&] { performance_case.run(); }));
    case_floor.push_back(seconds_of([&] { sink = speed::CALL_LIBRARY(case_calls); }));
    voigt_time.push_back(seconds_of(voigt));
    voigt_floor.push_back(seconds_of([&] { sink = speed::CALL_LIBRARY(voigt_calls); }));
    rotgauss_time.push_back(seconds_of(rotgauss));
    rotgauss_floor.push_back(seconds_of([&] { sink = speed::CALL_LIBRARY(rotgauss_calls); }));
    omp_set_num_threads(cores);
    all_threads.push_back(seconds_of([&] { performance_case.run(); }));
  }
  (void)sink;

  std::printf("\nmedians of %d rounds, seconds:\n", rounds);
  std::printf("  performance case, 1 thread        %.4f\n", median(one_thread));
  std::printf("  its floor                         %.4f\n", median(case_floor));
  std::printf("  performance case, %d threads       %.4f\n", cores, median(all_threads));
  std::printf("  Voigt profile, 10000 samples      %.4f   floor %.4f\n", median(voigt_time),
              median(voigt_floor));
  std::printf("  rotation-Gauss profile, 10000     %.4f   floor %.4f\n", median(rotgauss_time),
              median(rotgauss_floor));

  std::printf("\nratios:\n");
  std::printf("  1. performance case, 1 thread / its floor          %.2f\n",
              median(one_thread) / median(case_floor));
  std::printf("  2. performance case, %d threads / 1 thread          %.2f\n", cores,
              median(all_threads) / median(one_thread));
  std::printf("  3. Voigt profile / its floor                       %.2f\n",
              median(voigt_time) / median(voigt_floor));
  std::printf("     rotation-Gauss profile / its floor              %.2f\n",
              median(rotgauss_time) / median(rotgauss_floor));

  // Each core's speed on the same calls: with cores of unequal speed, the best the team can do
  // is the fastest core's share of their summed speed.
  if (cores > 1) {
    std::vector<double> speed_of_core;
    for (int core = 0; core < cores; ++core) {
      speed_of_core.push_back(1.0 / seconds_on_core(core, case_calls));
    }
    double total = 0.0, fastest = 0.0;
    std::printf("\neach core's speed on the floor's calls, relative to core 0:");
    for (const double s : speed_of_core) {
      std::printf(" %.2f", s / speed_of_core[0]);
      total += s;
      fastest = std::max(fastest, s);
    }
    std::printf("\n  best ratio %d threads / 1 thread at these speeds:  %.2f (1/%d for equal cores)\n",
                cores, fastest / total, cores);
  }
  return 0;
}
