// main10 on one and on two threads: every output byte the same, and a floating-point fault met
// at many samples reported as the first sample in order meets it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

RunResult run_on_threads(const RunFolder& folder, const char* threads) {
  ::setenv("OMP_NUM_THREADS", threads, 1);
  RunResult r = folder.run();
  ::unsetenv("OMP_NUM_THREADS");
  return r;
}

// 2000 samples with V and M absorptions and emissions, one of them beyond sample 1000.
void write_v_and_m_case(const RunFolder& folder) {
  Inputs in;
  in.fsm = FsmHeader{.title = "V and M lines"}.text() +
           "A V x 0.3 0.4 1.2 0.0 0.0 0.0 x 6520.0 0.0 0.0\r\n"
           "E M x 80.0 0.2 0.7 0.6 0.0 0.0 x 6540.0 0.0 0.0\r\n"
           "A M x 150.0 0.1 0.9 0.0 0.0 0.0 x 6570.0 0.0 0.0\r\n"
           "S V x 0.1 0.5 1.0 0.0 0.0 0.0 x 6580.0 0.0 0.0\r\n"
           "E V x 0.5 1.5 0.3 1.1 0.0 0.0 x 6595.0 0.0 0.0\r\n"
           "W /\r\n";
  in.spectrum = "2000 0 0\r\n";
  char line[40];
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(line, sizeof line, "%.2f 1.0\r\n", 6500.0 + 0.05 * i);
    in.spectrum += line;
  }
  in.write_to(folder);
}

TEST(Threads, EveryOutputFileIsTheSameOnOneAndTwoThreads) {
  RunFolder one, two;
  write_v_and_m_case(one);
  write_v_and_m_case(two);
  const RunResult r1 = run_on_threads(one, "1");
  const RunResult r2 = run_on_threads(two, "2");
  EXPECT_EQ(r1.exit_status, 0) << r1.errors;
  EXPECT_EQ(r1.console, r2.console);
  EXPECT_EQ(r1.exit_status, r2.exit_status);
  EXPECT_EQ(one.files(), two.files());
  EXPECT_EQ(one.files().size(), 10u) << "four inputs and six results";
}

// A rotation-Gauss line so faint that its centre integral is 0 as a REAL: every sample's
// normalisation faults. Near the centre it divides a positive integral by zero (M6103), in the far
// wings 0 by 0 (M6101). The first sample in order is a near one; the second thread starts on far
// ones, which fault at once: the report must still be the first sample's.
TEST(Threads, AFaultAtManySamplesIsReportedAsTheFirstSampleInOrderMeetsIt) {
  Inputs in;
  in.fsm = FsmHeader{.title = "faults at many samples", .WREF1 = "0.0", .WREF2 = "2.0"}.text() +
           "A M x 50.0 0.05 0.5 0.0 0.0 0.0 x 1.0 0.0 0.0\r\n"  // starts the threads
           "A M x 1e-41 1.0 1.0 0.0 0.0 0.0 x 1.0 0.0 0.0\r\n"
           "W /\r\n";
  in.spectrum = "2000 0 0\r\n";
  char line[40];
  for (int i = 0; i < 2000; ++i) {
    const bool near = (i / 16) % 2 == 0;  // chunks of 16 samples, near and far in turn
    std::snprintf(line, sizeof line, "%.4f 1.0\r\n", near ? 1.0 + 0.001 * (i % 16) : 100.0 + i);
    in.spectrum += line;
  }
  for (const char* threads : {"1", "2", "2", "2"}) {
    RunFolder folder;
    in.write_to(folder);
    const RunResult r = run_on_threads(folder, threads);
    EXPECT_EQ(r.exit_status, 1) << threads;
    EXPECT_EQ(r.errors, "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n")
        << threads << " threads";
  }
}

}  // namespace
}  // namespace kest::testing
