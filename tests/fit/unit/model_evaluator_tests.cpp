// The model of a trial point in process: the same bytes main10 writes for fsm.txt with the trial
// values; profiles computed only when what they depend on changes; faults as outcomes.
#include <gtest/gtest.h>

#include <cfloat>

#include "engine_test_support.hpp"
#include "fit/fitted_fsm.hpp"
#include "fit/model_evaluator.hpp"
#include "fit_test_support.hpp"
#include "support/fsm_header.hpp"

namespace kest::testing {
namespace {

// Disc line after the components; record 2 takes WIDTH from record 1 (a null value), record 3
// is skipped, record 5 of kind S, record 7 keeps the shift of record 1 (tied).
const std::string FSM =
    FsmHeader{.title = "evaluator",
              .disc_mode = "2",
              .disc_records = "0 0.0 0.0\r\n6562.0 0.05\r\nsix\r\nseven\r\n",
              .C0 = "0.9",
              .C1 = "0.02",
              .C2 = "0.001",
              .C3 = "0.0001"}
        .text() +
    "A V x 0.8 0.5 0.6 0.0 0.0 0.3 x 6562.8 0.0 0.0\r\n"
    "A V x,,0.4 0.3 0.0 0.0 -0.5 x 6570.0 0.0 0.0\r\n"
    "I G x 1.0 0.0 1.0 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n"
    "E M x 50.0 0.4 0.5 0.2 0.0 0.0 x 6580.0 0.0 0.0\r\n"
    "S V x 0.5 0.3 0.2 0.0 0.0 0.0 x 6555.0 0.0 0.0\r\n"
    "A R x 40.0 0.0 0.3 0.0 0.0 0.1 x 6590.0 0.0 0.0\r\n"
    "E L x 0.5 0.0 0.4 0.1 0.0 0.2 x 6545.0 0.0 0.0\r\n";

// The Index names below are positions in this list of --free names, in the same order, and moved()
// writes x by those positions; reordering one without the other moves each change onto a different
// parameter. 7.SHIFT has no position because it is tied, not free.
const std::vector<std::string> ARGUMENTS{
    "--free", "1.TAU",  "--free", "1.WIDTH", "--free", "1.WIDTH2", "--free", "1.SHIFT",   "--free", "4.WIDTH",
    "--free", "4.WIDTH2", "--free", "6.WIDTH", "--free", "7.AMPL", "--free", "C0",      "--free", "C1",
    "--free", "C2",     "--free", "C3",      "--free", "DISC_SHIFT", "--free", "DISC_SCALE",
    "--tie",  "7.SHIFT=1.SHIFT"};
enum Index { TAU1, WIDTH1, WIDTH2_1, SHIFT1, WIDTH4, WIDTH2_4, WIDTH6, AMPL7, C0, C1, C2, C3, DISC_SHIFT, DISC_SCALE };

class Evaluator : public ::testing::Test {
 protected:
  // Each test gets its own folder: the inputs are written, read back and checked against
  // ARGUMENTS, and start collects the start value of each free parameter in set.free order. The
  // spectrum holds 400 samples 0.125 apart, from 6540 to 6589.875, each with the value 1.0.
  void SetUp() override {
    Inputs in;
    in.voigt = "1\r\n0.01 5.0\r\n";
    in.fsm = FSM;
    in.disc = "3\r\n-2.0 0.0\r\n0.0 1.0\r\n2.0 0.0\r\n";
    in.spectrum = "400 0 0\r\n";
    for (int i = 0; i < 400; ++i) in.spectrum += std::to_string(6540.0 + 0.125 * i) + " 1.0\r\n";
    in.write_to(folder);
    inputs = read_fit_inputs(folder);
    set = fit::check_parameters(request_of(ARGUMENTS), inputs);
    for (const fit::FreeParameter& p : set.free) start.push_back(p.start);
  }

  // main10's ViderOut.txt for fsm.txt with the values of x written in.
  std::string main10_model_at(const std::vector<double>& x) const {
    // values_at is expected to accept every point used here; a failure is reported but the run
    // still goes ahead with whatever values it left.
    fit::PointValues values;
    EXPECT_TRUE(fit::values_at(set, x, values));
    // A separate run folder gets the other inputs copied unchanged and only fsm.txt rewritten, so
    // any difference from the evaluator's model comes from the trial values alone. A missing
    // ViderOut.txt reads as an empty string, which fails the comparison instead of throwing.
    RunFolder run;
    for (const char* name : {"VoigtFtn.txt", "qdqd.txt", "FDftn.txt", "disc-line.dat"}) run.write(name, *folder.read(name));
    run.write("fsm.txt", fit::fitted_fsm_text(FSM, set, values));
    EXPECT_EQ(run.run().exit_status, 0);
    return run.read("ViderOut.txt").value_or("");
  }

  // A copy of start with the listed positions replaced; if one index appears twice, the later pair
  // wins.
  std::vector<double> moved(std::initializer_list<std::pair<Index, double>> changes) const {
    std::vector<double> x = start;
    for (const auto& [j, v] : changes) x[j] = v;
    return x;
  }

  // The folder lives as long as the fixture, because main10_model_at reads its input files again
  // for every point.
  RunFolder folder;
  RunInputs inputs;
  fit::ParameterSet set;
  std::vector<double> start;
};

TEST_F(Evaluator, TrialModelsAreTheBytesMain10WritesForTheTrialValues) {
  const std::vector<std::vector<double>> points{
      start,
      // Damping below VLO: record 1 becomes a Gauss record; its WIDTH reaches record 2.
      moved({{TAU1, 0.7}, {WIDTH1, 0.9}, {WIDTH2_1, 0.005}, {SHIFT1, 0.25}, {C0, 0.95}, {DISC_SHIFT, 6561.5}}),
      // Damping above VHI: a Lorentz record.
      moved({{WIDTH2_1, 6.0}, {WIDTH4, 45.0}, {WIDTH2_4, 0.35}, {WIDTH6, 45.0}, {AMPL7, 0.15}, {C3, -0.0002},
             {DISC_SCALE, 0.08}}),
  };
  // The expected bytes are the same for one and three threads, so the thread count must not change
  // the model.
  for (unsigned threads : {1u, 3u}) {
    fit::ModelEvaluator evaluator(inputs, set, threads);
    for (const std::vector<double>& x : points) {
      const fit::PointOutcome point = evaluator.evaluate(x);
      ASSERT_TRUE(point.model) << point.fault.text();
      EXPECT_EQ(one_real_per_sample(point.model->MODEL), main10_model_at(x)) << "threads " << threads;
    }
  }
}

TEST_F(Evaluator, ProfilesAreComputedOnlyWhenWhatTheyDependOnChanges) {
  // In the counts below, the second evaluate(start) adds no profile, so a repeated point reuses
  // every profile it already has.
  fit::ModelEvaluator evaluator(inputs, set, 2);
  const fit::PointOutcome centre = evaluator.evaluate(start);
  ASSERT_TRUE(centre.model);
  // Records 1, 2, 4, 5 (kind S, Voigt), 6 and 7.
  EXPECT_EQ(evaluator.counts().profiles, 6u);
  ASSERT_TRUE(evaluator.evaluate(start).model);
  EXPECT_EQ(evaluator.counts().profiles, 6u);

  struct Side {
    std::vector<double> x;
    std::size_t profiles;  // the components the change reaches
  };
  // Changes to TAU, AMPL, the continuum coefficients and the disc line reach no profile; a WIDTH
  // reaches its own record plus each record that takes its value.
  const Side sides[] = {
      {moved({{TAU1, 0.65}}), 0},
      {moved({{AMPL7, 0.12}}), 0},
      {moved({{C0, 0.91}, {C2, 0.0011}}), 0},
      {moved({{DISC_SHIFT, 6562.1}, {DISC_SCALE, 0.06}}), 0},
      {moved({{WIDTH4, 52.0}}), 1},
      {moved({{WIDTH1, 0.85}}), 2},  // record 2 takes record 1's WIDTH
      {moved({{SHIFT1, 0.32}}), 2},  // record 7 keeps record 1's shift
  };
  for (const Side& side : sides) {
    const std::size_t before = evaluator.counts().profiles;
    // evaluate_near works from the centre model, and its result must equal the MODEL of a fresh
    // one-thread evaluator that starts from nothing, so reusing profiles must not change any
    // sample.
    const auto models = evaluator.evaluate_near(*centre.model, std::vector<std::vector<double>>{side.x});
    EXPECT_EQ(evaluator.counts().profiles - before, side.profiles);
    ASSERT_TRUE(models[0]);
    fit::ModelEvaluator fresh(inputs, set, 1);
    const fit::PointOutcome alone = fresh.evaluate(side.x);
    ASSERT_TRUE(alone.model);
    EXPECT_EQ(models[0]->MODEL, alone.model->MODEL);
  }
}

// NLINE is the record the fault is charged to, 0 when the fault belongs to no record (the
// amplitude case); fp is the floating-point flag the fault raised, none when it raised none.
struct FaultCase {
  const char* what;
  Index index;
  double value;
  fit::ModelFault::Kind kind;
  std::int32_t NLINE;
  FpFault fp;
};

TEST_F(Evaluator, APointWhereMain10WouldEndGivesItsFaultAndTheNextPointAModel) {
  const FaultCase cases[] = {
      {"negative Gaussian sigma of M", WIDTH2_4, -0.4, fit::ModelFault::Kind::negative_rotgauss_integrand, 4,
       FpFault::none},
      {"zero Gaussian width", WIDTH1, 0.0, fit::ModelFault::Kind::preparation, 1, FpFault::divide_by_zero},
      {"optical depth whose factor overflows", TAU1, -1e4, fit::ModelFault::Kind::fp_fault, 1, FpFault::overflow},
      {"amplitude beyond the REAL range", AMPL7, 1e39, fit::ModelFault::Kind::outside_real_range, 0, FpFault::none},
  };
  // One evaluator serves every case, so a faulting point must leave nothing behind:
  // evaluate(start) afterwards must give the centre model again, sample for sample.
  fit::ModelEvaluator evaluator(inputs, set, 2);
  const fit::PointOutcome centre = evaluator.evaluate(start);
  ASSERT_TRUE(centre.model);
  for (const FaultCase& c : cases) {
    const std::vector<double> x = moved({{c.index, c.value}});
    const fit::PointOutcome point = evaluator.evaluate(x);
    ASSERT_FALSE(point.model) << c.what;
    EXPECT_EQ(point.fault.kind, c.kind) << c.what << ": " << point.fault.text();
    EXPECT_EQ(point.fault.NLINE, c.NLINE) << c.what;
    EXPECT_EQ(point.fault.fp, c.fp) << c.what;
    // A point that faults in evaluate must also give no model when evaluated near the centre.
    EXPECT_FALSE(evaluator.evaluate_near(*centre.model, std::vector<std::vector<double>>{x})[0]) << c.what;
    const fit::PointOutcome after = evaluator.evaluate(start);
    ASSERT_TRUE(after.model) << c.what;
    EXPECT_EQ(after.model->MODEL, centre.model->MODEL) << c.what;
  }
}

}  // namespace
}  // namespace kest::testing
