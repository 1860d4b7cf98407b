// The model of a trial point with a limb-darkened rotation record (shape D) in process: the bytes
// main10 writes for the trial coefficient, its profile computed again only when the coefficient
// changes, and a coefficient outside 0 to 1 (which main10 refuses) as a fault that names the record.
#include <gtest/gtest.h>

#include "engine_test_support.hpp"
#include "fit/fitted_fsm.hpp"
#include "fit/model_evaluator.hpp"
#include "fit_test_support.hpp"
#include "support/fsm_header.hpp"

namespace kest::testing {
namespace {

// Record 2 is the D line; record 1, a Gauss line, does not read EXTRA1.
const std::string FSM = FsmHeader{.title = "limb darkening"}.text() +
                        "A G x 0.3 0.0 0.4 0.0 0.0 0.0 x 6550.0 0.5 0.0\r\n"
                        "A D x 60.0 0.2 0.5 0.0 0.0 0.1 x 6562.0 0.6 0.0\r\n";
enum Index { EPSILON2, WIDTH2 };
// The start: the values of fsm.txt.
const std::vector<double> START{0.6, 60.0};

class LimbDarkenedEvaluator : public ::testing::Test {
 protected:
  void SetUp() override {
    Inputs in;
    in.voigt = "1\r\n0.01 5.0\r\n";
    in.fsm = FSM;
    in.spectrum = "300 0 0\r\n";
    for (int i = 0; i < 300; ++i) in.spectrum += std::to_string(6540.0 + 0.125 * i) + " 1.0\r\n";
    in.write_to(folder);
    inputs = read_fit_inputs(folder);
    set = fit::check_parameters(request_of({"--free", "2.EPSILON", "--free", "2.WIDTH"}), inputs);
  }

  // main10's ViderOut.txt for fsm.txt with the values of x written in.
  std::string main10_model_at(const std::vector<double>& x) const {
    fit::PointValues values;
    EXPECT_TRUE(fit::values_at(set, x, values));
    RunFolder run;
    for (const char* name : {"VoigtFtn.txt", "qdqd.txt", "FDftn.txt"}) run.write(name, *folder.read(name));
    run.write("fsm.txt", fit::fitted_fsm_text(FSM, set, values));
    EXPECT_EQ(run.run().exit_status, 0);
    return run.read("ViderOut.txt").value_or("");
  }

  RunFolder folder;
  RunInputs inputs;
  fit::ParameterSet set;
};

TEST_F(LimbDarkenedEvaluator, TrialModelsAreTheBytesMain10WritesForTheTrialCoefficient) {
  fit::ModelEvaluator evaluator(inputs, set, 2);
  for (const std::vector<double>& x : {START, {0.0, 60.0}, {1.0, 55.0}, {0.35, 65.0}}) {
    const fit::PointOutcome point = evaluator.evaluate(x);
    ASSERT_TRUE(point.model) << point.fault.text();
    EXPECT_EQ(one_real_per_sample(point.model->MODEL), main10_model_at(x)) << "epsilon " << x[EPSILON2];
  }
}

TEST_F(LimbDarkenedEvaluator, OnlyTheDProfileIsComputedAgainWhenTheCoefficientChanges) {
  fit::ModelEvaluator evaluator(inputs, set, 1);
  const fit::PointOutcome centre = evaluator.evaluate(START);
  ASSERT_TRUE(centre.model);
  EXPECT_EQ(evaluator.counts().profiles, 2u);
  const std::size_t before = evaluator.counts().profiles;
  const auto near = evaluator.evaluate_near(*centre.model, std::vector<std::vector<double>>{{0.61, 60.0}});
  ASSERT_TRUE(near[0]);
  EXPECT_EQ(evaluator.counts().profiles - before, 1u);
  EXPECT_NE(near[0]->MODEL, centre.model->MODEL) << "the coefficient reaches the model";
}

TEST_F(LimbDarkenedEvaluator, ACoefficientOutsideZeroToOneIsAFaultOfItsRecordAndTheNextPointAModel) {
  fit::ModelEvaluator evaluator(inputs, set, 2);
  const fit::PointOutcome centre = evaluator.evaluate(START);
  ASSERT_TRUE(centre.model);
  for (const double epsilon : {-0.01, 1.01, 1.5}) {
    const fit::PointOutcome point = evaluator.evaluate(std::vector<double>{epsilon, 60.0});
    ASSERT_FALSE(point.model) << epsilon;
    EXPECT_EQ(point.fault.kind, fit::ModelFault::Kind::epsilon_outside) << epsilon;
    EXPECT_EQ(point.fault.NLINE, 2) << epsilon;
    EXPECT_EQ(point.fault.text(), "record 2: limb-darkening coefficient outside 0 to 1: main10 refuses the record");
    const fit::PointOutcome after = evaluator.evaluate(START);
    ASSERT_TRUE(after.model) << epsilon;
    EXPECT_EQ(after.model->MODEL, centre.model->MODEL) << epsilon;
  }
}

}  // namespace
}  // namespace kest::testing
