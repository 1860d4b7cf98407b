#pragma once
// The pieces the speed benchmark measures: the performance case as a whole main10 run in
// process, and a Voigt and a rotation-Gauss profile at 10000 samples.
#include <filesystem>
#include <vector>

namespace speed {

// The performance case copied into a temporary folder and run there, in process or as a whole
// main10 process, with the console sent away.
class PerformanceCase {
 public:
  explicit PerformanceCase(const std::filesystem::path& case_folder);
  ~PerformanceCase();
  PerformanceCase(const PerformanceCase&) = delete;
  PerformanceCase& operator=(const PerformanceCase&) = delete;

  void run() const;

  // The real program started on the case with OMP_NUM_THREADS=threads, from its start to its end
  // (loading, reading, computing, writing): the wall seconds and the processor seconds (user and
  // system) it took.
  struct ProcessTimes {
    double wall = 0, processor = 0;
  };
  ProcessTimes run_process(const std::string& main10, int threads) const;

 private:
  std::filesystem::path folder_;
};

// A narrow Voigt line (sigma 0.1, a = 0.5) and a rotation-Gauss line (50 km/s, sigma 0.05) over
// 10000 samples 0.01 apart around 5000: cores and far wings.
class ProfilePieces {
 public:
  ProfilePieces();
  void voigt();
  void rotgauss();

 private:
  std::vector<float> X_, PROF_;
};

}  // namespace speed
