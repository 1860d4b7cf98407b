// The command line's parameter names, bounds, ties and windows: what each form means and the
// error line of each malformed one.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/fit/fit_options.hpp"
#include "errors/command_error.hpp"
#include "fit/parameter_names.hpp"

namespace kest::fit {
namespace {

struct NameCase {
  const char* value;
  FitTarget target;
  std::int32_t NLINE;
  ComponentField field;
};

// Each name form must parse to its target, record number and field, and text() must give back
// exactly the string that was parsed. A value without "=" carries no bounds.
TEST(ParameterNames, EachFormNamesItsParameterAndPrintsBack) {
  const NameCase cases[] = {
      {"1.TAU", FitTarget::component, 1, ComponentField::TAU},
      {"12.WIDTH", FitTarget::component, 12, ComponentField::WIDTH},
      {"3.WIDTH2", FitTarget::component, 3, ComponentField::WIDTH2},
      {"4.AMPL", FitTarget::component, 4, ComponentField::AMPL},
      {"4.AMPL0", FitTarget::component, 4, ComponentField::AMPL0},
      {"7.SHIFT", FitTarget::component, 7, ComponentField::SHIFT},
      {"C0", FitTarget::C0, 0, ComponentField::TAU},
      {"C3", FitTarget::C3, 0, ComponentField::TAU},
      {"DISC_SHIFT", FitTarget::DISC_SHIFT, 0, ComponentField::TAU},
      {"DISC_SCALE", FitTarget::DISC_SCALE, 0, ComponentField::TAU},
  };
  for (const NameCase& c : cases) {
    const FreeArgument wanted = parse_free(c.value);
    EXPECT_EQ(wanted.name.target, c.target) << c.value;
    // NLINE and field are compared only for component targets, since C0 to C3, DISC_SHIFT and
    // DISC_SCALE name no record.
    if (c.target == FitTarget::component) {
      EXPECT_EQ(wanted.name.NLINE, c.NLINE) << c.value;
      EXPECT_EQ(wanted.name.field, c.field) << c.value;
    }
    EXPECT_EQ(wanted.name.text(), c.value);
    EXPECT_FALSE(wanted.bounds) << c.value;
  }
}

// An empty side of LO:HI becomes an infinity of that side's sign. "0:" bounds only from below, and
// ":-1e-3" bounds only from above.
TEST(ParameterNames, BoundsMayLeaveEitherSideOpen) {
  const FreeArgument both = parse_free("2.TAU=0.1:0.5");
  ASSERT_TRUE(both.bounds);
  EXPECT_EQ(both.bounds->lo, 0.1);
  EXPECT_EQ(both.bounds->hi, 0.5);
  const FreeArgument lower = parse_free("2.TAU=0:");
  ASSERT_TRUE(lower.bounds);
  EXPECT_EQ(lower.bounds->lo, 0.0);
  EXPECT_TRUE(std::isinf(lower.bounds->hi));
  const FreeArgument upper = parse_free("C1=:-1e-3");
  ASSERT_TRUE(upper.bounds);
  // The open lower side must be negative infinity, not positive, so the sign is checked as well as
  // isinf.
  EXPECT_TRUE(std::isinf(upper.bounds->lo) && upper.bounds->lo < 0);
  EXPECT_EQ(upper.bounds->hi, -1e-3);
}

// A tie written without "F*" gets factor 1.0. A velocity tie takes two bare record numbers, ties
// their SHIFT fields and keeps the whole argument, option included, as text for later messages, as
// a window does.
TEST(ParameterNames, TiesAndWindows) {
  const TieArgument tie = parse_tie("2.SHIFT=1.SHIFT");
  EXPECT_EQ(tie.tied.text(), "2.SHIFT");
  EXPECT_EQ(tie.target.text(), "1.SHIFT");
  EXPECT_EQ(tie.factor, 1.0);
  const TieArgument ratio = parse_tie("3.AMPL0=2.96*2.AMPL0");
  EXPECT_EQ(ratio.tied.text(), "3.AMPL0");
  EXPECT_EQ(ratio.target.text(), "2.AMPL0");
  EXPECT_EQ(ratio.factor, 2.96);
  // A factor tie given with --tie is never marked as a velocity tie.
  EXPECT_FALSE(ratio.velocity);
  const TieArgument velocity = parse_tie_velocity("3=12");
  EXPECT_EQ(velocity.tied.text(), "3.SHIFT");
  EXPECT_EQ(velocity.target.text(), "12.SHIFT");
  EXPECT_TRUE(velocity.velocity);
  EXPECT_EQ(velocity.argument, "--tie-velocity 3=12");
  const Window w = parse_window("6550.5:6570");
  EXPECT_EQ(w.W1, 6550.5);
  EXPECT_EQ(w.W2, 6570.0);
  EXPECT_EQ(w.argument, "--window 6550.5:6570");
}

// The full argument list given to parse_fit_options, option and value as separate strings.
struct BadArguments {
  std::vector<std::string> arguments;
  const char* error;  // the whole error line
};

// Each malformed list must throw CommandError whose what() is the whole expected line, prefixed by
// the option and its value as written. Field names are case-sensitive ("1.tau" fails). Equal
// bounds fail like reversed ones. An explicit "inf" bound fails even though an open side yields
// infinity. The seed accepts the full 64-bit unsigned range, so 2^64 fails and a negative value
// fails. Unknown options and bare arguments get their own lines without a value prefix.
TEST(ParameterNames, EveryMalformedArgumentGivesItsLine) {
  const BadArguments cases[] = {
      {{"--free", "1.FOO"}, "--free 1.FOO: unknown field 'FOO' (TAU, WIDTH, WIDTH2, AMPL, AMPL0, SHIFT or EPSILON)"},
      {{"--free", "1.tau"}, "--free 1.tau: unknown field 'tau' (TAU, WIDTH, WIDTH2, AMPL, AMPL0, SHIFT or EPSILON)"},
      {{"--free", "0.TAU"}, "--free 0.TAU: '0' is no record number (1, 2, ... as LINE shows it)"},
      {{"--free", "x.TAU"}, "--free x.TAU: 'x' is no record number (1, 2, ... as LINE shows it)"},
      {{"--free", "C4"}, "--free C4: 'C4' is no parameter: write N.FIELD, C0 to C3, DISC_SHIFT or DISC_SCALE"},
      {{"--free", "1.TAU=0.5:0.1"}, "--free 1.TAU=0.5:0.1: the lower bound must lie below the upper bound"},
      {{"--free", "1.TAU=0.5:0.5"}, "--free 1.TAU=0.5:0.5: the lower bound must lie below the upper bound"},
      {{"--free", "1.TAU=0.5"}, "--free 1.TAU=0.5: bounds must be written LO:HI"},
      {{"--free", "1.TAU=a:1"}, "--free 1.TAU=a:1: 'a' is not a finite number"},
      {{"--free", "1.TAU=0:inf"}, "--free 1.TAU=0:inf: 'inf' is not a finite number"},
      {{"--tie", "2.SHIFT"},
       "--tie 2.SHIFT: write TIED=TARGET or TIED=F*TARGET, such as 2.SHIFT=1.SHIFT or 3.AMPL0=2.96*2.AMPL0"},
      {{"--tie", "3.AMPL0=0*2.AMPL0"}, "--tie 3.AMPL0=0*2.AMPL0: '0' is no factor (a finite number other than 0)"},
      {{"--tie", "3.AMPL0=x*2.AMPL0"}, "--tie 3.AMPL0=x*2.AMPL0: 'x' is no factor (a finite number other than 0)"},
      {{"--tie", "3.AMPL0=2*C0"}, "--tie 3.AMPL0=2*C0: only fields of component records (N.FIELD) can be tied"},
      {{"--tie", "3.AMPL0=2*3.AMPL0"}, "--tie 3.AMPL0=2*3.AMPL0: a parameter cannot be tied to itself"},
      {{"--tie-velocity", "3"},
       "--tie-velocity 3: write N=M, two record numbers (1, 2, ... as LINE shows them), such as 3=2"},
      {{"--tie-velocity", "3=2.SHIFT"},
       "--tie-velocity 3=2.SHIFT: write N=M, two record numbers (1, 2, ... as LINE shows them), such as 3=2"},
      {{"--tie-velocity", "3=3"}, "--tie-velocity 3=3: a record cannot be tied to itself"},
      {{"--tie", "2.SHIFT=2.SHIFT"}, "--tie 2.SHIFT=2.SHIFT: a parameter cannot be tied to itself"},
      {{"--tie", "C0=C1"}, "--tie C0=C1: only fields of component records (N.FIELD) can be tied"},
      {{"--window", "6570:6550"}, "--window 6570:6550: W1 must lie below W2"},
      {{"--window", "6550"}, "--window 6550: write W1:W2, two wavelengths"},
      {{"--max-iterations", "0"}, "--max-iterations 0: expected a whole number from 1 to 1000000"},
      {{"--threads", "two"}, "--threads two: expected a whole number from 1 to 256"},
      {{"--restarts", "-1"}, "--restarts -1: expected a whole number from 0 to 10000"},
      {{"--restarts", "10001"}, "--restarts 10001: expected a whole number from 0 to 10000"},
      {{"--seed", "-3"}, "--seed -3: expected a whole number from 0 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"},
       "--seed 18446744073709551616: expected a whole number from 0 to 18446744073709551615"},
      {{"--free"}, "--free: a value is missing"},
      {{"--fre", "1.TAU"}, "unknown option '--fre' (see --help)"},
      {{"1.TAU"}, "unexpected argument '1.TAU' (see --help)"},
  };
  for (const BadArguments& c : cases) {
    try {
      parse_fit_options(c.arguments);
      // Reached only when parsing did not throw. The first argument is enough to tell which row
      // was accepted.
      ADD_FAILURE() << "accepted: " << c.arguments[0];
    } catch (const CommandError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

// A value may follow "--option=" or come as the next argument. In "--free=1.TAU=0:1" only the
// first "=" separates the option, so "1.TAU=0:1" with its bounds is the value. --no-figure takes
// no value and clears figure, while help stays false.
TEST(ParameterNames, OptionsTakeTheirValueAfterAnEqualsSignOrAsTheNextArgument) {
  const FitOptions options = parse_fit_options(
      {"--free=1.TAU=0:1", "--free", "C0", "--tie=2.SHIFT=1.SHIFT", "--window", "1:2", "--max-iterations=7",
       "--threads", "3", "--no-figure", "--restarts=5", "--seed", "18446744073709551615"});
  // --free given twice adds two entries, kept in command-line order.
  ASSERT_EQ(options.request.free.size(), 2u);
  EXPECT_EQ(options.request.free[0].name.text(), "1.TAU");
  ASSERT_TRUE(options.request.free[0].bounds);
  EXPECT_EQ(options.request.free[0].bounds->hi, 1.0);
  EXPECT_EQ(options.request.free[1].name.text(), "C0");
  ASSERT_EQ(options.request.ties.size(), 1u);
  ASSERT_EQ(options.request.windows.size(), 1u);
  EXPECT_EQ(options.request.max_iterations, 7);
  EXPECT_EQ(options.request.threads, 3u);
  EXPECT_EQ(options.request.restarts, 5);
  // The largest 64-bit unsigned value, the upper end of the range named in the seed's error line,
  // is accepted.
  EXPECT_EQ(options.request.seed, 18446744073709551615u);
  EXPECT_FALSE(options.figure);
  EXPECT_FALSE(options.help);
}

}  // namespace
}  // namespace kest::fit
