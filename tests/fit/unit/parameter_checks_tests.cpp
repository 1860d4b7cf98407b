// The free and tied parameters checked against the records of a run: each bad request gives
// its one line, and a good one resolves its ties, bounds and places in fsm.txt.
#include <gtest/gtest.h>

#include <cmath>

#include "errors/command_error.hpp"
#include "fit/parameter_set.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

// Disc mode 1; records: 1 A V, 2 I, 3 E G with TAU 0, 4 S M, 5 E G whose WIDTH carries over
// (a null value), 6 A V below VLO (so G) with TAU and AMPL given by a repeat, 7 E L, 8 W.
const std::string RECORDS =
    "records\r\n1\r\n1\r\n0 0.0 0.0\r\n0.5 1.0\r\nsix\r\nseven\r\n"
    "6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0 0.0 0.0 0.0\r\n"
    "A V x 0.8 0.5 0.6 0.0 0.0 0.3 x 6562.8 0.0 0.0\r\n"
    "I G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\r\n"
    "E G x 1.0 0.0 0.0 0.0 0.2 0.0 x 6550.0 0.0 0.0\r\n"
    "S M x 60.0 0.3 0.4 0.0 0.0 0.0 x 6578.0 0.0 0.0\r\n"
    "E G x,,0.0 0.5 0.3 0.0 0.1 x 6552.0 0.0 0.0\r\n"
    "A V x 0.8 0.001 2*0.4 0.0 0.0 x 6570.0 0.0 0.0\r\n"
    "E L x 1.0 0.0 0.2 0.1 0.0 0.0 x 6560.0 0.0 0.0\r\n"
    "W /\r\n"
    "A G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n";

// Disc mode 0, C0 and C1 given by a repeat; record 1 has an unknown shape, so main10 ends there.
const std::string REFUSED =
    "refused\r\n1\r\n0\r\n6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 2*1.0 0.0 0.0\r\n"
    "A Q x 1.0 0.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n"
    "A G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6560.0 0.0 0.0\r\n";

class ParameterChecks : public ::testing::Test {
 protected:
  // Every call reads its inputs from a folder of its own. VoigtFtn.txt sets VLO 0.01 and VHI 5.0,
  // so record 6's damping ratio of 0.001 lies below VLO and record 6 is applied as a G.
  static RunInputs inputs_with(const std::string& fsm) {
    RunFolder folder;
    Inputs in;
    in.fsm = fsm;
    in.voigt = "1\r\n0.01 5.0\r\n";
    in.disc = "2\r\n-1.0 0.0\r\n1.0 1.0\r\n";
    in.write_to(folder);
    return read_fit_inputs(folder);
  }
  // Returns the CommandError text, or "accepted" when the request passes; any other exception
  // escapes and fails the test. Each case compares the whole line, so every word of the message
  // counts.
  static std::string error_of(const RunInputs& in, const std::vector<std::string>& arguments) {
    try {
      fit::check_parameters(request_of(arguments), in);
    } catch (const CommandError& e) {
      return e.what();
    }
    return "accepted";
  }
  // Read once per test from RECORDS and shared by the cases of that test.
  RunInputs records = inputs_with(RECORDS);
};

struct BadRequest {
  std::vector<std::string> arguments;
  const char* error;
};

TEST_F(ParameterChecks, EveryBadRequestGivesItsLine) {
  // In the bounds case, 0.600000024 is the start value 0.6 as a REAL, printed to nine significant
  // digits, and it lies below the lower bound 0.7. The cycle cases cover two and three links, and
  // a velocity tie from 7 to 5 closes a cycle with a SHIFT tie from 5 to 7. A tie alone, like an
  // empty request, still leaves no free parameter.
  const BadRequest cases[] = {
      {{"--free", "9.TAU"}, "--free 9.TAU: there is no record 9 (fsm.txt holds 8 component records)"},
      {{"--free", "2.TAU"}, "--free 2.TAU: record 2 is of kind I: main10 skips it"},
      {{"--free", "8.TAU"}, "--free 8.TAU: record 8 is of kind W: it ends the list"},
      {{"--free", "4.TAU"}, "--free 4.TAU: record 4 is of kind S: it does not change the model"},
      {{"--free", "1.AMPL"}, "--free 1.AMPL: 1.AMPL has no effect on an absorption (kind A)"},
      {{"--free", "1.AMPL0"}, "--free 1.AMPL0: 1.AMPL0 has no effect on an absorption (kind A)"},
      {{"--free", "7.WIDTH2"}, "--free 7.WIDTH2: 7.WIDTH2 has no effect on shape 'L'"},
      {{"--free", "6.WIDTH2"},
       "--free 6.WIDTH2: 6.WIDTH2 has no effect on shape 'G' (a Voigt record whose damping ratio lies outside "
       "the limits of VoigtFtn.txt)"},
      {{"--free", "5.WIDTH"},
       "--free 5.WIDTH: the text of record 5 does not hold WIDTH (it carries over from an earlier record)"},
      {{"--free", "6.TAU"},
       "--free 6.TAU: fsm.txt gives 6.TAU by a repeat (r*value), which cannot be rewritten alone"},
      {{"--free", "3.AMPL"}, "--free 3.AMPL: 3.AMPL has no effect while TAU is zero (AMPL0 acts then)"},
      {{"--free", "5.AMPL0"}, "--free 5.AMPL0: 5.AMPL0 has no effect while TAU is not zero"},
      {{"--free", "3.AMPL0", "--free", "3.TAU"},
       "--free 3.AMPL0: 3.AMPL0 has no effect while TAU is not zero (TAU is free or tied)"},
      {{"--free", "1.TAU", "--free", "1.TAU"}, "--free 1.TAU: 1.TAU is already free (--free 1.TAU)"},
      {{"--free", "1.SHIFT", "--tie", "1.SHIFT=7.SHIFT"},
       "--tie 1.SHIFT=7.SHIFT: 1.SHIFT is already free (--free 1.SHIFT)"},
      {{"--free", "1.TAU=0.7:0.9"}, "--free 1.TAU=0.7:0.9: the start value 0.600000024 lies outside the bounds"},
      {{"--free", "1.TAU", "--tie", "5.SHIFT=7.SHIFT", "--tie", "7.SHIFT=5.SHIFT"},
       "--tie 5.SHIFT=7.SHIFT: the ties make a cycle"},
      {{"--free", "1.TAU", "--tie", "5.SHIFT=6.SHIFT", "--tie", "6.SHIFT=7.SHIFT", "--tie", "7.SHIFT=5.SHIFT"},
       "--tie 5.SHIFT=6.SHIFT: the ties make a cycle"},
      {{"--free", "1.TAU", "--tie", "5.SHIFT=2.SHIFT"}, "--tie 5.SHIFT=2.SHIFT: record 2 is of kind I: main10 skips it"},
      {{"--tie", "5.SHIFT=1.SHIFT"}, "no free parameter: name at least one with --free"},
      {{"--free", "1.TAU", "--tie", "5.SHIFT=2*7.SHIFT", "--tie-velocity", "7=5"},
       "--tie 5.SHIFT=2*7.SHIFT: the ties make a cycle"},
      {{"--free", "1.SHIFT", "--tie-velocity", "5=2"}, "--tie-velocity 5=2: record 2 is of kind I: main10 skips it"},
      {{}, "no free parameter: name at least one with --free"},
  };
  for (const BadRequest& c : cases) EXPECT_EQ(error_of(records, c.arguments), c.error);
}

TEST_F(ParameterChecks, RecordsAfterARefusedRecordAndParametersWithoutTheirValueAreRefused) {
  // REFUSED has disc mode 0 and gives C0 and C1 by the repeat 2*1.0. Record 2 is refused only
  // because main10 stops at record 1.
  const RunInputs refused = inputs_with(REFUSED);
  const BadRequest cases[] = {
      {{"--free", "1.TAU"}, "--free 1.TAU: record 1 is not applied: main10 ends at record 1 (unknown shape code 'Q')"},
      {{"--free", "2.TAU"}, "--free 2.TAU: record 2 is not applied: main10 ends at record 1 (unknown shape code 'Q')"},
      {{"--free", "DISC_SHIFT"}, "--free DISC_SHIFT: DISC_SHIFT has no effect: fsm.txt has no disc line (disc mode '0')"},
      {{"--free", "C1"}, "--free C1: fsm.txt gives C1 by a repeat (r*value), which cannot be rewritten alone"},
  };
  for (const BadRequest& c : cases) EXPECT_EQ(error_of(refused, c.arguments), c.error);
}

TEST_F(ParameterChecks, TiesFollowTheirChainToAFreeOrAFixedValue) {
  // 5.SHIFT names 7.SHIFT, which is itself tied to 1.SHIFT, so both ties resolve to the free
  // 1.SHIFT at free index 0.
  const fit::ParameterSet chained = fit::check_parameters(
      request_of({"--free", "1.SHIFT", "--tie", "5.SHIFT=7.SHIFT", "--tie", "7.SHIFT=1.SHIFT"}), records);
  ASSERT_EQ(chained.tied.size(), 2u);
  EXPECT_EQ(chained.tied[0].target.text(), "1.SHIFT");
  EXPECT_EQ(chained.tied[0].free_index, std::optional<std::size_t>(0));
  EXPECT_EQ(chained.tied[1].target.text(), "1.SHIFT");

  // 5.SHIFT is neither free nor tied here, so the tie holds record 5's SHIFT of 0.1 as the REAL
  // 0.1f, widened to a double. Its start of 0.0 matches record 7's own SHIFT in the text.
  const fit::ParameterSet fixed =
      fit::check_parameters(request_of({"--free", "1.TAU", "--tie", "7.SHIFT=5.SHIFT"}), records);
  ASSERT_EQ(fixed.tied.size(), 1u);
  EXPECT_FALSE(fixed.tied[0].free_index);
  EXPECT_EQ(fixed.tied[0].fixed_value, static_cast<double>(0.1f));
  EXPECT_EQ(fixed.tied[0].start, 0.0);
}

// A ratio keeps its factor, a velocity tie WAVE0 of its record over WAVE0 of the other's, and a
// chain the product; each link's value is its own factor times the value the model reads for
// the parameter it names.
TEST_F(ParameterChecks, RatioAndVelocityTiesMultiplyAlongTheirChain) {
  const fit::ParameterSet set = fit::check_parameters(
      request_of({"--free", "1.SHIFT", "--tie-velocity", "7=1", "--tie", "5.SHIFT=0.5*7.SHIFT", "--free", "3.AMPL0",
                  "--tie", "7.AMPL=2.96*3.AMPL0"}),
      records);
  ASSERT_EQ(set.tied.size(), 3u);
  // Both WAVE0 values are REALs widened to doubles: record 7's 6560.0 over record 1's 6562.8.
  const double velocity = static_cast<double>(6560.0f) / static_cast<double>(6562.8f);
  EXPECT_EQ(set.tied[0].factor, velocity);
  // 5.SHIFT is tied to 7.SHIFT and 7.SHIFT to 1.SHIFT, so the factors multiply (0.5 times
  // velocity) and the target becomes 1.SHIFT.
  EXPECT_EQ(set.tied[1].factor, 0.5 * velocity);
  EXPECT_EQ(set.tied[1].target.text(), "1.SHIFT");
  EXPECT_EQ(set.tied[2].factor, 2.96);
  fit::PointValues values;
  // x lists the two free parameters in order, 1.SHIFT and then 3.AMPL0; 0.123456789 does not fit
  // in a REAL, so it shows the rounding.
  ASSERT_TRUE(fit::values_at(set, std::vector<double>{0.3, 0.123456789}, values));
  // The free value is read as a REAL (0.3f), multiplied by the velocity factor, and rounded to a
  // REAL again. tied[1] then multiplies 0.5 by this rounded shift7, not by the unrounded product.
  const double shift7 = static_cast<double>(static_cast<float>(velocity * static_cast<double>(0.3f)));
  EXPECT_EQ(values.tied[0], shift7);
  EXPECT_EQ(values.tied[1], static_cast<double>(static_cast<float>(0.5 * shift7)));
  EXPECT_EQ(values.tied[2], static_cast<double>(static_cast<float>(2.96 * static_cast<double>(0.123456789f))));
}

TEST_F(ParameterChecks, BoundsNarrowToTheRealsInsideThemAndSpansPointAtTheValues) {
  // Three of the four are REALs of fsm.txt; DISC_SCALE is the one double.
  const fit::ParameterSet set = fit::check_parameters(
      request_of({"--free", "1.TAU=0.35:0.8", "--free", "DISC_SCALE=0.1:2", "--free", "C0", "--free", "7.AMPL"}),
      records);
  ASSERT_EQ(set.free.size(), 4u);
  const fit::Bounds& tau = set.free[0].bounds;
  EXPECT_EQ(tau.lo, static_cast<double>(std::nextafter(0.35f, 1.0f)));  // 0.35f lies below 0.35
  EXPECT_EQ(tau.hi, static_cast<double>(std::nextafter(0.8f, 0.0f)));   // 0.8f lies above 0.8
  EXPECT_GT(tau.lo, 0.35);
  EXPECT_LT(tau.hi, 0.8);
  EXPECT_EQ(set.free[1].bounds.lo, 0.1);  // DISC_SCALE is a double: its bounds stay
  EXPECT_EQ(set.free[0].start, static_cast<double>(0.6f));
  EXPECT_EQ(set.free[1].start, 1.0);

  const std::string& fsm = RECORDS;
  // A span is an offset and a length into the fsm.txt text; this returns the characters that a
  // rewrite of that parameter would replace.
  const auto text_at = [&](const ValueSpan& s) {
    return fsm.substr(static_cast<std::size_t>(s.offset), static_cast<std::size_t>(s.length));
  };
  EXPECT_EQ(text_at(set.free[0].span), "0.6");
  EXPECT_EQ(set.free[0].span.offset, static_cast<std::int64_t>(fsm.find("0.6 0.0 0.0 0.3")));
  EXPECT_EQ(text_at(set.free[1].span), "1.0");
  EXPECT_EQ(set.free[1].span.offset, static_cast<std::int64_t>(fsm.find("1.0\r\nsix")));
  // C0 is the 1.0 that follows the 11 on the continuum line; searching for the whole rest of that
  // line keeps the find from matching an earlier "1.0".
  EXPECT_EQ(set.free[2].span.offset, static_cast<std::int64_t>(fsm.find("1.0 0.0 0.0 0.0\r\nA V")));
  EXPECT_EQ(text_at(set.free[3].span), "0.1");
  // 7.AMPL points at record 7's own 0.1, found by taking the text that follows it up to its WAVE0.
  EXPECT_EQ(set.free[3].span.offset, static_cast<std::int64_t>(fsm.find("0.1 0.0 0.0 x 6560.0")));
}

}  // namespace
}  // namespace kest::testing
