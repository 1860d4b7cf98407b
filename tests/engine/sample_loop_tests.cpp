// The per-sample loop on several threads: the same values as one thread, and the fault or
// exception of the first sample in order, never of whichever thread met its own first.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/profiles/profiles.hpp"
#include "engine/parallel_samples.hpp"
#include "support/thread_count.hpp"
#include "support/whole_run.hpp"

namespace kest {
namespace {

using testing::ThreadCount;

// 3000 samples across a Voigt and a rotation-Gauss line: every value the same on 1 and 4 threads.
TEST(SampleLoop, EveryProfileValueIsTheSameForAnyThreadCount) {
  std::vector<REAL> X;
  for (int i = 0; i < 3000; ++i) X.push_back(4990.0f + 0.01f * static_cast<float>(i));
  const auto profiles = [&] {
    std::vector<REAL> voigt(X.size()), rotgauss(X.size());
    VOIGT_PROFILE(2.0f, 0.3f, X, 5000.0f, voigt);
    ROTGAUSS_PROFILE(60.0f, 0.1f, X, 5003.0f, rotgauss);
    return std::make_pair(voigt, rotgauss);
  };
  EXPECT_EQ(testing::on_threads(1, profiles), testing::on_threads(4, profiles));
}

// Sample 5 is slow and then fails; sample 40, on another thread, fails at once. The sequential
// order makes sample 5's the one that is seen.
constexpr std::size_t SLOW_FIRST = 5, FAST_LATER = 40;

struct SampleFailure {
  std::size_t sample;
};

TEST(SampleLoop, TheFirstSampleInOrderThrowsNotTheFirstInTime) {
  ThreadCount threads(2);
  std::size_t thrown = 0;
  try {
    FOR_EACH_SAMPLE(64, [](std::size_t j) {
      if (j == SLOW_FIRST) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        throw SampleFailure{j};
      }
      if (j == FAST_LATER) throw SampleFailure{j};
    });
  } catch (const SampleFailure& failure) {
    thrown = failure.sample;
  }
  EXPECT_EQ(thrown, SLOW_FIRST);
}

// Under traps (as in main10) the trap of the first sample in order fires: a division by zero at
// sample 5, not the invalid operation that sample 40 meets first in time (a separate process,
// since the trap ends it).
TEST(SampleLoop, TheFirstSampleInOrderTrapsNotTheFirstInTime) {
  testing::RunFolder folder;
  const testing::RunResult r = folder.run({}, SAMPLE_FAULT_PROBE_PATH);
  EXPECT_EQ(r.exit_status, 10) << "11: the later sample's invalid operation; 0: no trap";
}

}  // namespace
}  // namespace kest
