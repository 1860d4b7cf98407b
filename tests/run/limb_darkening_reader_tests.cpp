// The limb-darkening coefficient of a D record is read as every REAL value is: a text that names
// no number ("nan", "inf") stops main10 with F6103 naming the line of fsm.txt. The records before
// it have been applied (each shows its LINE), none after it; no result file and no ERROR.TXT is
// written.
#include <gtest/gtest.h>

#include "support/component_runs.hpp"

namespace kest::testing {
namespace {

struct NotANumber {
  const char* what;
  const char* text;  // written as EXTRA1
};
void PrintTo(const NotANumber& c, std::ostream* out) { *out << c.text; }

class CoefficientText : public ::testing::TestWithParam<NotANumber> {};

TEST_P(CoefficientText, ThatNamesNoNumberStopsTheReadWithF6103NamingItsLine) {
  const std::string text = GetParam().text;
  const std::string good = "A D x 50.0 0.1 0.5 0.0 0.0 0.0 x 6563.0 0.6 0.0\r\n";
  const std::string bad = "A D x 50.0 0.1 0.5 0.0 0.0 0.0 x 6563.0 " + text + " 0.0   the bad one\r\n";
  // COMPONENT_HEADER takes lines 1 to 7.
  const struct {
    std::string records;
    const char* line;
    std::string console;  // what main10 shows before it stops
  } positions[] = {{bad + good, "8", "          0\r\n"}, {good + bad, "9", "          0\r\nLINE           1\r\n"}};
  for (const auto& at : positions) {
    RunFolder folder;
    Inputs in;
    in.fsm = COMPONENT_HEADER + at.records;
    in.spectrum = SEVEN_SAMPLES;
    in.write_to(folder);
    const std::map<std::string, std::string> before = folder.files();
    const RunResult r = folder.run();
    EXPECT_EQ(r.exit_status, 1) << at.line;
    // The applied D record shows its half width in one console record after its LINE.
    EXPECT_EQ(r.console.rfind(at.console, 0), 0u) << r.console;
    EXPECT_EQ(r.console.find("LINE           2"), std::string::npos) << r.console;
    EXPECT_EQ(r.errors, "\r\nrun-time error F6103: READ(fsm.txt)\r\n- line " + std::string(at.line) + ": '" + text +
                            "' is not a REAL value\r\n");
    EXPECT_EQ(folder.files(), before) << "no result file and no ERROR.TXT";
  }
}

INSTANTIATE_TEST_SUITE_P(EverySpelling, CoefficientText,
                         ::testing::Values(NotANumber{"Nan", "nan"}, NotANumber{"MixedCaseNan", "NaN"},
                                           NotANumber{"NegativeNan", "-nan"}, NotANumber{"Inf", "inf"},
                                           NotANumber{"Infinity", "Infinity"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kest::testing
