// Floating-point faults in process: without traps, a fault comes back as an outcome of the
// stretch of work that raised it, and the process goes on to build the next model.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/synthesis.hpp"
#include "engine_test_support.hpp"

namespace kest {
namespace {

Component prepared(const char* kind, const char* shape, float width, float width2, float tau) {
  ComponentRecord r = testing::component_record(kind, shape, width, width2, tau);
  r.WAVE0 = 6563.0f;
  return testing::applied_component(r);
}

ModelInputs flat_inputs(std::vector<Component> components) {
  ModelInputs in;
  for (int i = 0; i < 7; ++i) in.X.push_back(6560.0f + float(i));
  in.continuum.C0 = 1.0f;
  in.components = std::move(components);
  return in;
}

TEST(FaultOutcomes, TrapsAreOffInProcess) {
  EXPECT_EQ(fegetexcept() & fault_flags, 0);
}

TEST(FaultOutcomes, AComponentFaultStopsTheModelThereAndTheNextModelIsWhole) {
  struct FaultCase {
    std::string name;
    Component record;
    FpFault fault;
  };
  const FaultCase cases[] = {
      // exp(100) does not fit a REAL.
      {"absorption factor overflows", prepared("A", "G", 1.0f, 0.0f, -100.0f), FpFault::overflow},
      // A rotation half-width of zero: D/0 at every sample away from the centre.
      {"zero rotation width", prepared("A", "R", 0.0f, 0.0f, 1.0f), FpFault::divide_by_zero},
      // Kind S before any A or E: the Voigt start value takes ln 0 and 1/0.
      {"level 0 before any absorption", prepared("S", "V", 0.1f, 0.5f, 1.0f), FpFault::divide_by_zero},
      // sigma = 0: the rotation-Gauss scale divides by zero.
      {"zero rotation-Gauss sigma", prepared("A", "M", 50.0f, 0.0f, 1.0f), FpFault::divide_by_zero},
  };
  for (const FaultCase& c : cases) {
    const Component good = prepared("A", "G", 1.0f, 0.0f, 1.0f);
    // Kind S with a Gauss shape: applied, but it neither changes the model nor sets the level.
    const Component harmless = prepared("S", "G", 1.0f, 0.0f, 1.0f);
    const BuiltModel faulty = build_model(flat_inputs({harmless, c.record, good}));
    ASSERT_EQ(faulty.components.size(), 2u) << c.name;
    EXPECT_TRUE(faulty.components[0].applied()) << c.name;
    EXPECT_EQ(faulty.components[1].stop, ComponentOutcome::Stop::fp_fault) << c.name;
    EXPECT_EQ(faulty.components[1].fault, c.fault) << c.name;
    EXPECT_FALSE(faulty.complete) << c.name;

    const BuiltModel whole = build_model(flat_inputs({good, good}));
    EXPECT_TRUE(whole.complete) << c.name;
    EXPECT_EQ(whole.MODEL[3], to_real(to_double(to_real(std::exp(-1.0))) * to_real(std::exp(-1.0))))
        << c.name;
  }
}

TEST(FaultOutcomes, AContinuumOrDiscLineFaultIsTheModelsFault) {
  ModelInputs overflowing = flat_inputs({});
  overflowing.continuum.C3 = 3e38f;  // 3e38 * 6.56 is no REAL
  const BuiltModel model = build_model(overflowing);
  EXPECT_EQ(model.fault, FpFault::overflow);
  EXPECT_FALSE(model.complete);

  ModelInputs huge_disc_line = flat_inputs({});
  huge_disc_line.disc.DISC_MODE.assign("2");
  huge_disc_line.disc.DISC_X = {6560.0f, 6563.0f, 6570.0f};
  huge_disc_line.disc.DISC_Y = {0.0f, 1.0f, 0.0f};
  huge_disc_line.disc.DISC_SCALE = 1e39;  // added to the model, no REAL
  const BuiltModel disc = build_model(huge_disc_line);
  EXPECT_EQ(disc.fault, FpFault::overflow);
  EXPECT_FALSE(disc.complete);
}

}  // namespace
}  // namespace kest
