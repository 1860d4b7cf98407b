// Two models of different inputs built in one process, one after the other and at the same time
// from two threads: each equals what main10 writes for its inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "engine/synthesis.hpp"
#include "engine_test_support.hpp"
#include "support/fsm_header.hpp"

namespace kest::testing {
namespace {

// 1500 samples from 6450 to 6599.9 with V, M, L and R lines, kinds I and S, and a disc line
// added after the components.
void write_second_case(const RunFolder& folder) {
  Inputs in;
  in.fsm =
      FsmHeader{.title = "second case",
                .disc_mode = "2",
                .disc_records = "0 0.0 0.0\r\n0.5 0.2\r\nsix\r\nseven\r\n",
                .C0 = "1.2",
                .C1 = "-0.1"}
          .text() +
      "A M x 60.0 0.3 0.8 0.0 0.0 0.2 x 6563.0 0.0 0.0\r\n"
      "E V x 0.4 0.6 0.5 1.2 0.0 0.0 x 6540.0 0.0 0.0\r\n"
      "I G x 1.0 0.0 1.0 0.0 0.0 0.0 x 6500.0 0.0 0.0\r\n"
      "A L x 0.3 0.0 0.5 0.0 0.0 0.0 x 6580.0 0.0 0.0\r\n"
      "S V x 0.2 0.1 0.5 0.0 0.0 0.0 x 6520.0 0.0 0.0\r\n"
      "A R x 40.0 0.0 0.4 0.0 0.0 0.1 x 6590.0 0.0 0.0\r\n"
      "W /\r\n";
  in.disc = "3\r\n6470.0 0.0\r\n6480.0 1.0\r\n6490.0 0.0\r\n";
  in.spectrum = "1500 0 0\r\n";
  char line[48];
  for (int i = 0; i < 1500; ++i) {
    std::snprintf(line, sizeof line, "%d.%d %.4f\r\n", 6450 + i / 10, i % 10, 1.0 + 0.001 * (i % 7));
    in.spectrum += line;
  }
  in.write_to(folder);
}

struct Case {
  RunFolder folder;
  ModelInputs inputs;
  BuiltModel model;

  void expect_equal_to_main10_files() const {
    ASSERT_TRUE(model.complete);
    EXPECT_EQ(one_real_per_sample(model.CONT), folder.read("continum.txt").value_or(""));
    EXPECT_EQ(one_real_per_sample(model.MODEL), folder.read("ViderOut.txt").value_or(""));
  }
};

class TwoModels : public ::testing::Test {
 protected:
  void SetUp() override {
    first.folder.copy_example("halpha");
    write_second_case(second.folder);
    for (Case* c : {&first, &second}) {
      c->inputs = read_inputs_of(c->folder).model_inputs();
      ASSERT_EQ(c->folder.run().exit_status, 0);
    }
    ASSERT_NE(first.folder.read("ViderOut.txt"), first.folder.read("continum.txt"));
    ASSERT_NE(second.folder.read("ViderOut.txt"), second.folder.read("continum.txt"));
  }
  Case first, second;
};

TEST_F(TwoModels, OneAfterTheOtherEachEqualsMain10) {
  first.model = build_model(first.inputs);
  second.model = build_model(second.inputs);
  first.expect_equal_to_main10_files();
  second.expect_equal_to_main10_files();
}

TEST_F(TwoModels, AtTheSameTimeFromTwoThreadsEachEqualsMain10) {
  std::thread a([&] { first.model = build_model(first.inputs); });
  std::thread b([&] { second.model = build_model(second.inputs); });
  a.join();
  b.join();
  first.expect_equal_to_main10_files();
  second.expect_equal_to_main10_files();
}

}  // namespace
}  // namespace kest::testing
