// fsm-fit.txt: fsm.txt with the text of each fitted value replaced and every other byte kept;
// main10's reader takes back exactly the fitted values.
#include <gtest/gtest.h>

#include "fit/fitted_fsm.hpp"
#include "fit_test_support.hpp"

namespace kest::testing {
namespace {

// The fitted text is checked byte for byte, then read back through the same reader to confirm each
// fitted value lands in the field it came from.
TEST(FittedFsm, OnlyTheFittedValuesChangeAndTheyReadBackExactly) {
  // Record 2 wraps onto a second line, and comments trail the disc line and the records, so the
  // replacement must find fields across line breaks and keep the surrounding text.
  const std::string fsm =
      "title\r\n1\r\n2\r\n0 0.0 0.0\r\n6564.4,1.0   disc\r\nsix\r\nseven\r\n"
      "6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.006 0.0 0.0 0.0\r\n"
      "A V x 12.0 1.0 0.25 0.0 0.0 1.7 x 6562.8 0.0 0.0   wings\r\n"
      "A G x 2.5\r\n  0.0 0.3 0.0 0.0 1.7 x 6562.8 0.0 0.0   core, over two lines\r\n";
  RunFolder folder;
  Inputs in;
  in.fsm = fsm;
  in.disc = "2\r\n-1.0 0.0\r\n1.0 1.0\r\n";
  in.write_to(folder);
  const RunInputs inputs = read_fit_inputs(folder);
  const fit::ParameterSet set = fit::check_parameters(
      request_of({"--free", "1.TAU", "--free", "2.WIDTH", "--free", "C0", "--free", "DISC_SHIFT", "--free",
                  "1.SHIFT", "--tie", "2.SHIFT=1.SHIFT"}),
      inputs);
  // x follows the order of the --free options; 2.SHIFT has no entry of its own, since the tie
  // gives it 1.SHIFT's value.
  const std::vector<double> x{0.2603155, 2.6525607, 1.0049999, 6564.400000000001, 1.9519525};
  fit::PointValues values;
  ASSERT_TRUE(fit::values_at(set, x, values));
  const std::string fitted = fit::fitted_fsm_text(fsm, set, values);
  // The tied 2.SHIFT takes 1.SHIFT's text as well, and DISC_SHIFT is written with all the digits
  // of its double.
  EXPECT_EQ(fitted,
            "title\r\n1\r\n2\r\n0 0.0 0.0\r\n6564.400000000001,1.0   disc\r\nsix\r\nseven\r\n"
            "6500.0 6600.0\r\n1 101\r\n2.0 1\r\n1.0 11 1.0049999 0.0 0.0 0.0\r\n"
            "A V x 12.0 1.0 0.2603155 0.0 0.0 1.9519525 x 6562.8 0.0 0.0   wings\r\n"
            "A G x 2.6525607\r\n  0.0 0.3 0.0 0.0 1.9519525 x 6562.8 0.0 0.0   core, over two lines\r\n");

  folder.write("fsm.txt", fitted);
  const RunInputs back = read_fit_inputs(folder);
  // Record and continuum fields read back as floats, so they are compared with x cast to float;
  // DISC_SHIFT is compared as a double.
  EXPECT_EQ(back.texts[0].values().TAU, static_cast<float>(x[0]));
  EXPECT_EQ(back.texts[1].values().WIDTH, static_cast<float>(x[1]));
  EXPECT_EQ(back.header.continuum.C0, static_cast<float>(x[2]));
  EXPECT_EQ(back.header.disc.DISC_SHIFT, x[3]);
  EXPECT_EQ(back.texts[0].values().SHIFT, static_cast<float>(x[4]));
  EXPECT_EQ(back.texts[1].values().SHIFT, static_cast<float>(x[4]));
}

}  // namespace
}  // namespace kest::testing
