// How close the synthesis comes to the mathematics that can change a result, and what every
// core adds. Measured side by side in one run, in rounds that take each measurement in turn,
// and printed as ratios of medians:
//   0. the real main10 program on the performance case, as a whole process from its start to its
//      end (loading, reading, computing, writing the result files), its processor seconds on 1
//      thread against the floor, and its wall seconds on every core against 1 thread;
//   1. the performance case (bench/performance_case: 10000 samples, 5 V, 5 M and 10 simple
//      lines, a disc table of 10000 entries), a whole main10 run in process on 1 thread, against
//      its floor: the same run's exp and erf calls that can change an output (the calls the
//      engine still makes), called alone in a loop;
//   2. the same run on every core against 1 thread, with each core's speed measured on the
//      floor's calls, pinned to that core, and the share of the work the fastest core could do;
//   3. a Voigt and a rotation-Gauss profile at 10000 samples, each against its own floor.
// Usage: kest_speed_bench [ROUNDS]  (5 by default)
#include <omp.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "library_calls.hpp"
#include "measured_pieces.hpp"

extern char** environ;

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

// The library calls of each measured piece, recorded by kest_record_library_calls (a program of
// its own: its calls pass through the recording, these timed runs' calls do not).
std::vector<speed::RecordedCalls> recorded_calls() {
  const fs::path file = fs::temp_directory_path() / ("kest-speed-calls-" + std::to_string(::getpid()));
  const std::string recorder = KEST_RECORD_LIBRARY_CALLS, folder = KEST_PERFORMANCE_CASE, out = file.string();
  char* argv[] = {const_cast<char*>(recorder.c_str()), const_cast<char*>(folder.c_str()),
                  const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  int status = 1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) < 0 ||
      status != 0) {
    std::fprintf(stderr, "the calls could not be recorded\n");
    std::exit(1);
  }
  std::vector<speed::RecordedCalls> calls(3);
  std::FILE* in = std::fopen(out.c_str(), "rb");
  const auto read_list = [&](std::vector<double>& values) {
    std::uint64_t count = 0;
    if (std::fread(&count, sizeof count, 1, in) != 1) std::exit(1);
    values.resize(count);
    if (std::fread(values.data(), sizeof(double), count, in) != count) std::exit(1);
  };
  for (speed::RecordedCalls& c : calls) {
    read_list(c.exp_arguments);
    read_list(c.erf_arguments);
  }
  std::fclose(in);
  fs::remove(file);
  return calls;
}

// Calls the library on every recorded argument and returns a sum of the results, so that the
// calls cannot be left out.
double call_library(const speed::RecordedCalls& calls) {
  double sum = 0.0;
  for (const double x : calls.exp_arguments) sum += std::exp(x);
  for (const double x : calls.erf_arguments) sum += std::erf(x);
  return sum;
}

// Seconds of the floor's calls on one core: a thread pinned to it.
double seconds_on_core(int core, const speed::RecordedCalls& calls) {
  double seconds = 0.0;
  std::thread pinned([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0) return;
    volatile double sink = call_library(calls);  // warm
    seconds = seconds_of([&] { sink = call_library(calls); });
    (void)sink;
  });
  pinned.join();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int cores = omp_get_max_threads();
  const speed::PerformanceCase performance_case(KEST_PERFORMANCE_CASE);
  speed::ProfilePieces profiles;
  const auto voigt = [&] { profiles.voigt(); };
  const auto rotgauss = [&] { profiles.rotgauss(); };

  const std::vector<speed::RecordedCalls> calls = recorded_calls();
  const speed::RecordedCalls& case_calls = calls[0];
  const speed::RecordedCalls& voigt_calls = calls[1];
  const speed::RecordedCalls& rotgauss_calls = calls[2];
  std::printf("library calls that can change an output: performance case %zu exp, %zu erf; "
              "Voigt profile %zu exp; rotation-Gauss profile %zu erf, %zu exp\n",
              case_calls.exp_arguments.size(), case_calls.erf_arguments.size(),
              voigt_calls.exp_arguments.size(), rotgauss_calls.erf_arguments.size(),
              rotgauss_calls.exp_arguments.size());

  volatile double sink = 0.0;
  std::vector<double> one_thread, all_threads, case_floor, voigt_time, voigt_floor, rotgauss_time,
      rotgauss_floor, process_one, process_one_wall, process_all_wall;
  for (int round = 0; round < rounds; ++round) {
    const speed::PerformanceCase::ProcessTimes alone = performance_case.run_process(KEST_MAIN10, 1);
    process_one.push_back(alone.processor);
    process_one_wall.push_back(alone.wall);
    process_all_wall.push_back(performance_case.run_process(KEST_MAIN10, cores).wall);
    omp_set_num_threads(1);
    one_thread.push_back(seconds_of([&] { performance_case.run(); }));
    case_floor.push_back(seconds_of([&] { sink = call_library(case_calls); }));
    voigt_time.push_back(seconds_of(voigt));
    voigt_floor.push_back(seconds_of([&] { sink = call_library(voigt_calls); }));
    rotgauss_time.push_back(seconds_of(rotgauss));
    rotgauss_floor.push_back(seconds_of([&] { sink = call_library(rotgauss_calls); }));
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

  std::printf("  main10 process, 1 thread          %.4f processor, %.4f wall\n", median(process_one),
              median(process_one_wall));
  std::printf("  main10 process, %d threads         %.4f wall\n", cores, median(process_all_wall));

  std::printf("\nratios:\n");
  std::printf("  0. main10 process (start, reading, writing), 1 thread / the floor  %.2f\n",
              median(process_one) / median(case_floor));
  std::printf("     main10 process, %d threads / 1 thread (wall)                    %.2f\n", cores,
              median(process_all_wall) / median(process_one_wall));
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
