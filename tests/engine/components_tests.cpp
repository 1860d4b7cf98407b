// Components with narrow arguments: the run's sequence (preparation, count, skip and end,
// settling), application to a small model, half widths and their events, and the carry-over of
// fields from record to record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/synthesis.hpp"
#include "inputs/component_records.hpp"
#include "engine_test_support.hpp"

namespace kest {
namespace {

using testing::applied_component;

ComponentRecord record(const char* kind, const char* shape, float width, float width2, float tau,
                       float ampl = 0.0f, float ampl0 = 0.0f) {
  // The wrapper only forwards to the shared helper, which sets WAVE0 to 5000. Amplitudes default
  // to 0.
  return testing::component_record(kind, shape, width, width2, tau, ampl, ampl0);
}

// Seven samples 4999.7 to 5000.3 on a flat continuum of 1; the centre 5000 is sample 3.
struct SmallModel {
  DiscLine disc;
  std::vector<REAL> X;
  Synthesis synthesis;
  // X is declared before synthesis, so it is filled first and the Synthesis constructor receives
  // the finished grid. Reordering the members would hand it an empty vector. The continuum is all
  // ones.
  SmallModel() : X(grid()), synthesis(X, std::vector<REAL>(X.size(), 1.0f), disc) {}
  static std::vector<REAL> grid() {
    std::vector<REAL> X;
    // i = 0 gives exactly 5000. Other samples are 5000 plus a float step, rounded to REAL.
    for (int i = -3; i <= 3; ++i) X.push_back(5000.0f + 0.1f * float(i));
    return X;
  }
};

// Keeps every reported half-width step and turns each non-convergence into a shape letter plus a
// count, such as "V15".
struct RecordedEvents final : HalfWidthEvents {
  std::vector<float> steps;
  std::vector<std::string> failures;
  void step(float HW, float) override { steps.push_back(HW); }
  void not_converged(Shape shape, std::int32_t n) override {
    // Only Shape::voigt writes 'V'; every other shape is written as 'M'.
    std::string failure(1, shape == Shape::voigt ? 'V' : 'M');
    failure += std::to_string(n);
    failures.push_back(failure);
  }
};

TEST(ComponentSequence, CountsEveryRecordSkipsIAndEndsAtW) {
  // {0.1, 10} are the Voigt limits that settling compares WIDTH2 against.
  ComponentSequence sequence({0.1f, 10.0f});
  // Each call overwrites the sequence's current record and then advances, like reading the next
  // record of a file.
  const auto next = [&](const char* kind) {
    sequence.record() = record(kind, "G", 1.0f, 0.0f, 0.5f);
    return sequence.next();
  };
  EXPECT_EQ(next("I").action, ComponentSequence::Action::skip);
  const ComponentSequence::Step a = next("A");
  EXPECT_EQ(a.action, ComponentSequence::Action::apply);
  EXPECT_EQ(a.component.NLINE, 2) << "the skipped record counts";
  EXPECT_EQ(a.component.kind, Kind::absorption);
  EXPECT_EQ(a.component.shape, Shape::gauss);
  EXPECT_EQ(a.component.settled.WIDTH, 0.5f) << "prepared: 1/(2 sigma^2)";
  const ComponentSequence::Step lower = next("a");
  EXPECT_EQ(lower.component.kind, Kind::other_emission) << "a lower-case kind is an emission";
  EXPECT_EQ(next("W").action, ComponentSequence::Action::end);
  // The W record that ends the sequence is counted too: I, A, a, W make 4.
  EXPECT_EQ(sequence.NLINE(), 4);
}

TEST(SettleComponent, ResetsAbsorptionAmplitudesAndAppliesTheVoigtLimits) {
  struct Case {
    const char* kind;
    float width2;
    VoigtLimits limits;
    const char* shape;
    float ampl, ampl0;
  };
  const Case cases[] = {
      {"A", 0.5f, {0.1f, 10.0f}, "V", 0.0f, 0.7f},  // absorption: AMPL 0, AMPL0 = TAU
      {"E", 0.5f, {0.1f, 10.0f}, "V", 3.0f, 4.0f},  // emission keeps its amplitudes
      {"E", 0.05f, {0.1f, 10.0f}, "G", 3.0f, 4.0f}, // below VLO: Gauss
      {"E", 20.0f, {0.1f, 10.0f}, "L", 3.0f, 4.0f}, // above VHI: Lorentz
      {"E", 0.1f, {0.1f, 10.0f}, "V", 3.0f, 4.0f},  // the limits themselves stay Voigt
      {"E", 5.0f, {8.0f, 2.0f}, "L", 3.0f, 4.0f},   // below VLO and above VHI: the second test wins
  };
  for (const Case& c : cases) {
    // Every case starts from shape V, WIDTH 0.1, TAU 0.7, AMPL 3 and AMPL0 4. Any change therefore
    // comes only from the kind, WIDTH2 and the limits.
    ComponentRecord r = record(c.kind, "V", 0.1f, c.width2, 0.7f, 3.0f, 4.0f);
    settle_component(r, c.limits);
    EXPECT_EQ(r.SHAPE, c.shape) << c.kind << " " << c.width2;
    EXPECT_EQ(r.AMPL, c.ampl) << c.kind;
    EXPECT_EQ(r.AMPL0, c.ampl0) << c.kind;
    // A second settling must change nothing, so a record that is already settled can pass through
    // settling again unchanged.
    const ComponentRecord once = r;
    settle_component(r, c.limits);
    EXPECT_EQ(r.SHAPE, once.SHAPE);
    EXPECT_EQ(r.AMPL0, once.AMPL0);
    // The sequence, fed the unsettled record, reaches the same shape as settling by hand.
    EXPECT_EQ(applied_component(record(c.kind, "V", 0.1f, c.width2, 0.7f, 3.0f, 4.0f), c.limits).shape,
              shape_of(Code(c.shape)))
        << "the sequence parses the settled shape";
  }
}

TEST(ApplyComponent, AbsorptionAndEmissionAtTheCentreSample) {
  SmallModel m;
  Synthesis& s = m.synthesis;
  RecordedEvents events;
  const Component absorption = applied_component(record("A", "G", 0.1f, 0.0f, 1.0f));
  // A Gauss absorption with TAU 1 on a continuum of 1 gives exp(-1) at the centre, rounded once to
  // REAL.
  EXPECT_TRUE(s.apply(absorption, events).applied());
  const REAL e = to_real(std::exp(-1.0));
  EXPECT_EQ(s.MODEL()[3], e);
  // Settling an absorption set AMPL0 to its TAU of 1, and the applied component keeps that value.
  EXPECT_EQ(absorption.settled.AMPL0, 1.0f) << "the record keeps what the run set";

  const Component emission = applied_component(record("E", "R", 50.0f, 0.0f, 1.0f, 2.0f));
  EXPECT_TRUE(s.apply(emission, events).applied());
  // The emission of amplitude 2 adds 2(1 - exp(-1)). That addend is rounded to REAL before it is
  // summed in double with the previous value, and the sum is rounded to REAL again.
  EXPECT_EQ(s.MODEL()[3], to_real(to_double(e) + to_double(to_real(2.0 * (1.0 - std::exp(-1.0))))));
  // R of 50 km/s at 5000: half-width 0.8333; every sample lies inside.
  EXPECT_GT(s.MODEL()[0], s.CONT()[0]);
  // Neither Gauss nor rotation shapes solve for a half width, so no step is reported.
  EXPECT_TRUE(events.steps.empty());
}

TEST(ApplyComponent, AnUnknownShapeIsRefusedBeforeAnythingChanges) {
  SmallModel m;
  Synthesis& s = m.synthesis;
  const Component c = applied_component(record("A", "Q", 0.1f, 0.0f, 1.0f, 5.0f));
  // Shape Q is unknown, so the refusal is fixed when the component is built. Settling is then
  // skipped, which is why AMPL stays 5 instead of being reset.
  EXPECT_EQ(c.refusal, Refusal::unknown_shape);
  EXPECT_EQ(c.settled.AMPL, 5.0f) << "not settled";
  RecordedEvents events;
  const ComponentOutcome outcome = s.apply(c, events);
  EXPECT_EQ(outcome.stop, ComponentOutcome::Stop::refused);
  // A refused component must leave MODEL equal to CONT, value by value.
  EXPECT_EQ(std::vector<REAL>(s.MODEL().begin(), s.MODEL().end()),
            std::vector<REAL>(s.CONT().begin(), s.CONT().end()));
  // The same unknown shape under kind S is accepted and applied.
  const Component kind_s = applied_component(record("S", "Q", 0.1f, 0.0f, 1.0f));
  EXPECT_EQ(kind_s.refusal, Refusal::none) << "kind S never looks at its shape";
  EXPECT_TRUE(s.apply(kind_s, events).applied());
}

TEST(ApplyComponent, KindSSolvesTheHalfWidthAtTheLevelLeftByTheLastEmission) {
  SmallModel m;
  Synthesis& s = m.synthesis;
  RecordedEvents events;
  // An emission with TAU 0 sets the level PHALF to 0.5 for a later kind S to use.
  s.apply(applied_component(record("E", "G", 1.0f, 0.0f, 0.0f)), events);  // TAU 0: level 0.5
  EXPECT_EQ(s.PHALF(), 0.5f);
  const std::vector<REAL> before(s.MODEL().begin(), s.MODEL().end());

  // GW = 1/(2 * 0.1^2) = 50, a = 0.5: the half width at level 0.5 is 0.098530, in two steps.
  const ComponentOutcome outcome = s.apply(applied_component(record("S", "V", 0.1f, 0.5f, 3.0f)), events);
  ASSERT_TRUE(outcome.half_width.has_value());
  EXPECT_TRUE(outcome.half_width->converged);
  EXPECT_EQ(outcome.half_width->steps, 2);
  EXPECT_NEAR(outcome.half_width->HW, 0.098530f, 1e-6f);
  // One event is sent per step, and the last one carries the same HW that is returned.
  ASSERT_EQ(events.steps.size(), 2u) << "each step is told as it is taken";
  EXPECT_EQ(events.steps.back(), outcome.half_width->HW);
  EXPECT_EQ(s.PHALF(), 0.5f) << "kind S leaves the level";
  // Kind S only measures: the model is unchanged value by value.
  EXPECT_EQ(std::vector<REAL>(s.MODEL().begin(), s.MODEL().end()), before);
}

TEST(ApplyComponent, ASolverThatGivesUpIsToldAndChangesNoModelValue) {
  // A deep Voigt line (TAU 50: level about 0.014) with damping 5 does not converge in 15 steps.
  SmallModel m;
  Synthesis& s = m.synthesis;
  RecordedEvents events;
  const Component voigt = applied_component(record("A", "V", 0.1f, 5.0f, 50.0f));
  const ComponentOutcome outcome = s.apply(voigt, events);
  ASSERT_TRUE(outcome.applied());
  ASSERT_TRUE(outcome.half_width.has_value());
  EXPECT_FALSE(outcome.half_width->converged);
  // Giving up reports HW as 0 with steps equal to newton_step_limit. Events show one step fewer,
  // plus one failure whose count is 15.
  EXPECT_EQ(outcome.half_width->HW, 0.0f);
  EXPECT_EQ(outcome.half_width->steps, newton_step_limit);
  EXPECT_EQ(events.steps.size(), std::size_t(newton_step_limit - 1)) << "the last step is not shown";
  EXPECT_EQ(events.failures, std::vector<std::string>({"V15"}));

  // The model is the profile's alone: the same as the recomposed one.
  const ComponentProfile profile = component_profile(voigt, m.X);
  const std::span<const REAL> profiles[] = {profile.PV};
  // recompose_model sets fault through this reference; it must still be none afterwards.
  FpFault fault = FpFault::none;
  EXPECT_EQ(recompose_model(m.X, s.CONT(), DiscLine{}, std::span(&voigt, 1), profiles, fault),
            std::vector<REAL>(s.MODEL().begin(), s.MODEL().end()));
  EXPECT_EQ(fault, FpFault::none);
}

TEST(RecomposeModel, GivesTheBuiltModelFromCachedProfiles) {
  ModelInputs in;
  // 40 samples from 4998.0 in steps of 0.1, and a continuum of 1 + 0.2 in its second term.
  for (int i = 0; i < 40; ++i) in.X.push_back(4998.0f + 0.1f * float(i));
  in.continuum = {1.0f, 0.2f, 0.0f, 0.0f};
  in.disc.DISC_MODE.assign("1");
  // Disc mode "1" with three points that peak at 0.3 at 5000, scaled by 1.
  in.disc.DISC_X = {4999.0f, 5000.0f, 5001.0f};
  in.disc.DISC_Y = {0.0f, 0.3f, 0.0f};
  in.disc.DISC_SCALE = 1.0;
  // The four records mix absorption, emission and kind S with shapes V, M, L, so recomposition is
  // checked across several kinds and shapes.
  for (const ComponentRecord& r : {record("A", "V", 0.2f, 0.4f, 0.8f), record("E", "M", 30.0f, 0.1f, 0.5f, 1.5f),
                                   record("S", "V", 0.1f, 0.5f, 1.0f), record("A", "L", 0.3f, 0.0f, 0.3f)}) {
    in.components.push_back(applied_component(r));
  }
  const BuiltModel built = build_model(in);
  ASSERT_TRUE(built.complete);

  // All profiles are stored first and the spans are taken in a second loop. Taking a span while
  // still pushing into profiles could point into storage that a reallocation has moved.
  std::vector<ComponentProfile> profiles;
  std::vector<std::span<const REAL>> PV;
  for (const Component& c : in.components) profiles.push_back(component_profile(c, in.X));
  for (const ComponentProfile& p : profiles) PV.push_back(p.PV);
  FpFault fault = FpFault::none;
  // Whole vectors must match bit for bit: the cached profiles recompose the exact model that
  // build_model built.
  EXPECT_EQ(recompose_model(in.X, built.CONT, in.disc, in.components, PV, fault), built.MODEL);
}

TEST(ComponentTexts, TheLabelIsTheTextAfterTheLastValue) {
  testing::RunFolder folder;
  testing::Inputs inputs;
  // The first label keeps its inner comma but loses its trailing spaces and "\r\n". The second
  // record runs over two lines, and its label follows a tab.
  inputs.fsm +=
      "A V x 0.3 0.5 0.7 0.0 0.0 0.4 x 6562.80 0.0 0.0   H-alpha, Voigt absorption  \r\n"
      "E G x 0.2 0.0 0.5 1.0 0.0 0.0 x\r\n"
      "6583.45 0.0 0.0\t[N II] 6583\r\n"  // a record over two lines: its last line's rest
      "A G x 0.2 0.0 0.5 0.0 0.0 0.0 x 6548.0 0.0 0.0\r\n"
      "W /\r\n";
  inputs.write_to(folder);
  const RunInputs in = testing::read_inputs_of(folder);
  // Four texts: the three component records and the closing W record.
  ASSERT_EQ(in.texts.size(), 4u);
  EXPECT_EQ(in.texts[0].label, "H-alpha, Voigt absorption");
  EXPECT_EQ(in.texts[1].label, "[N II] 6583");
  // Nothing follows the third record's last value, so its label is empty.
  EXPECT_EQ(in.texts[2].label, "");
  EXPECT_EQ(in.texts[0].values().WAVE0, 6562.8f) << "the label changes no value";
}

TEST(ResolveComponents, FieldsCarryOverAsTheRunLeftThem) {
  testing::RunFolder folder;
  testing::Inputs inputs;
  inputs.fsm +=
      "A G x 1.0 0.0 0.7 5.0 6.0 0.1 x 5000.0 0.0 0.0\r\n"  // WIDTH 1 becomes 0.5; AMPL0 = TAU
      "E G x /\r\n"                                         // holds KIND, SHAPE, CODE3 only
      "I G x 0.0,,,,,,x 4000.0 0.0 0.0\r\n"                  // skipped, but prepared: 1/0
      "W /\r\n";
  inputs.write_to(folder);
  const RunInputs in = testing::read_inputs_of(folder);
  ASSERT_EQ(in.texts.size(), 4u);
  EXPECT_TRUE(in.texts[0].holds(ComponentField::WIDTH));
  EXPECT_FALSE(in.texts[1].holds(ComponentField::WIDTH));
  EXPECT_TRUE(in.texts[2].holds(ComponentField::WIDTH));
  EXPECT_FALSE(in.texts[2].holds(ComponentField::TAU)) << "a null value";
  EXPECT_TRUE(in.texts[2].holds(ComponentField::WAVE0));

  ASSERT_EQ(in.components.applied.size(), 2u);
  const ComponentRecord& second = in.components.applied[1].settled;
  EXPECT_EQ(in.components.applied[1].NLINE, 2);
  // The carried WIDTH is the already prepared 0.5, and preparing it again gives 1/(2 * 0.5^2) = 2.
  EXPECT_EQ(second.WIDTH, 2.0f) << "the converted 0.5 carried over and was converted again";
  // The emission keeps amplitudes it is given, but it was given none. The absorption's reset AMPL
  // of 0 and its AMPL0 of 0.7 carried over.
  EXPECT_EQ(second.AMPL, 0.0f) << "the absorption's reset carried over";
  EXPECT_EQ(second.AMPL0, 0.7f);
  EXPECT_EQ(second.SHIFT, 0.1f);
  EXPECT_EQ(in.components.fault, FpFault::divide_by_zero);
  EXPECT_EQ(in.components.fault_NLINE, 3);
  EXPECT_TRUE(in.components.stops_the_run());
}

}  // namespace
}  // namespace kest
