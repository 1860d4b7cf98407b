// main10-fit --update run whole: after a fit that converged, fsm.txt holds the fitted values, the
// old file is kept, and main10's result files in the run folder reproduce the report's chi^2;
// after a fit that did not converge the update is refused and fsm.txt is left as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

TEST(UpdateRun, TheRunFolderShowsTheFittedModel) {
  RunFolder folder;
  synthetic::write_observation(folder, 0.2, 5, false);
  const std::string before = folder.read("fsm.txt").value_or("");
  std::vector<std::string> arguments = synthetic::free_all();
  arguments.push_back("--update");
  const RunResult result = fit(folder, arguments);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_NE(result.errors.find("main10-fit: updated fsm.txt with the fitted values (as it was before: "
                               "fsm-before-fit.txt) and ran main10"),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(folder.read("fsm-before-fit.txt"), before);
  EXPECT_EQ(folder.read("fsm.txt"), folder.read("fsm-fit.txt"));
  EXPECT_TRUE(folder.read("main10-console.txt"));
  double chi2 = 0;
  for (const std::vector<double>& sample : columns_of(folder.read("RDF1.txt").value_or(""))) chi2 += sample[3] * sample[3];
  const double reported = reported_number(folder.read("fit-report.json").value_or(""), "chi2");
  EXPECT_NEAR(chi2, reported, 1e-5 * reported);
}

TEST(UpdateRun, RefusedWhenTheFitDidNotConverge) {
  RunFolder folder;
  synthetic::write_observation(folder, 0.2, 5, false);
  const std::string before = folder.read("fsm.txt").value_or("");
  std::vector<std::string> arguments = synthetic::free_all();
  arguments.insert(arguments.end(), {"--update", "--max-iterations", "2"});
  const RunResult result = fit(folder, arguments);
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_NE(result.errors.find("main10-fit: --update refused: the fit did not converge ("), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("); fsm.txt is left as it was, the fitted values are in fsm-fit.txt\n"),
            std::string::npos);
  EXPECT_EQ(folder.read("fsm.txt"), before);
  EXPECT_FALSE(folder.read("fsm-before-fit.txt"));
  EXPECT_FALSE(folder.read("RDF1.txt"));
  EXPECT_TRUE(folder.read("fsm-fit.txt"));
}

}  // namespace
}  // namespace kest::testing
