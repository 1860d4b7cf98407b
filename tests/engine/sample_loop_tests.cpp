// The per-sample loop on several threads: the same values as one thread, and the fault of the
// first sample in order, never of whichever thread met its own first.
#include <gtest/gtest.h>

#include <vector>

#include "engine/profiles/profiles.hpp"
#include "engine/parallel_samples.hpp"
#include "support/whole_run.hpp"

namespace kest {
namespace {

// 3000 samples across a Voigt and a rotation-Gauss line: every value the same on 1 and 4 threads.
TEST(SampleLoop, EveryProfileValueIsTheSameForAnyThreadCount) {
  std::vector<REAL> X;
  for (int i = 0; i < 3000; ++i) X.push_back(4990.0f + 0.01f * static_cast<float>(i));
  const auto profiles = [&](int threads) {
    std::vector<REAL> voigt(X.size()), rotgauss(X.size());
    VOIGT_PROFILE(2.0f, 0.3f, X, 5000.0f, voigt, SampleThreads{threads});
    ROTGAUSS_PROFILE(60.0f, 0.1f, X, 5003.0f, rotgauss, SampleThreads{threads});
    return std::make_pair(voigt, rotgauss);
  };
  EXPECT_EQ(profiles(1), profiles(4));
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
