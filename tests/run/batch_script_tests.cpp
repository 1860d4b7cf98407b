// scripts/run_folders.sh runs main10 in every run folder below a folder with GNU parallel: each
// folder ends up with the same files as a run on its own, plus its console in main10.log; the
// summary and the exit status tell the failed runs; bad usage is refused. The Slurm array
// script, started as its array tasks would be, runs each task's share of a folder list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/whole_run.hpp"

namespace kest::testing {
namespace {

namespace fs = std::filesystem;

const fs::path CHECKOUT = fs::path(KEST_EXAMPLES).parent_path();
const std::string SCRIPT = (CHECKOUT / "scripts" / "run_folders.sh").string();

// A component list whose last record is followed by an empty line: the run ends with F6501.
const char* const FSM_WITH_TRAILING_EMPTY_LINE =
    "title\n1\n0\n6500.0 6600.0\n1 101\n2.0 1\n1.0 11 1.0 0.0 0.0 0.0\n"
    "A G x 1.0 0.0 0.5 0.0 0.0 0.0 x 6550.0 0.0 0.0\n\n";

void copy_example_into(const fs::path& folder, const std::string& example) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(fs::path(KEST_EXAMPLES) / example)) {
    fs::copy_file(entry.path(), folder / entry.path().filename());
  }
}

std::map<std::string, std::string> files_of(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    all[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

// What a folder holds after a run on its own, and what that run showed.
struct SoloRun {
  std::map<std::string, std::string> files;
  RunResult result;
};

SoloRun run_alone(const std::function<void(const RunFolder&)>& fill) {
  RunFolder folder;
  fill(folder);
  SoloRun solo;
  solo.result = folder.run();
  solo.files = folder.files();
  return solo;
}

TEST(BatchScript, EachFolderEndsAsARunOnItsOwnAndFailuresAreCounted) {
  const std::vector<std::string> examples = {"grw70_halpha", "be_star_synthetic",
                                             "every_kind_disc1"};
  RunFolder root;
  for (const std::string& example : examples) copy_example_into(root.path() / example, example);
  copy_example_into(root.path() / "failing run", "grw70_halpha");
  root.write("failing run/fsm.txt", FSM_WITH_TRAILING_EMPTY_LINE);
  fs::create_directories(root.path() / "no fsm here");
  root.write("no fsm here/FDftn.txt", "1 0 0\n6500.0 1.0\n");

  const RunResult batch =
      root.run({"--jobs", "2", "--program", MAIN10_PATH, root.path().string()}, SCRIPT);

  EXPECT_EQ(batch.exit_status, 1);
  EXPECT_EQ(batch.errors, "");
  const std::string failing = (root.path() / "failing run").string();
  EXPECT_EQ(batch.console,
            "run_folders.sh: 4 folders run, 1 failed\n"
            "  exit status 0: 3\n"
            "  exit status 1: 1\n"
            "failed: " +
                failing + " (exit status 1; see " + failing + "/main10.log)\n");

  for (const std::string& example : examples) {
    const SoloRun solo = run_alone([&](const RunFolder& f) { f.copy_example(example); });
    ASSERT_EQ(solo.result.exit_status, 0) << example;
    std::map<std::string, std::string> after_batch = files_of(root.path() / example);
    EXPECT_EQ(after_batch["main10.log"], solo.result.console) << example;
    after_batch.erase("main10.log");
    EXPECT_EQ(after_batch, solo.files) << example;
  }

  const SoloRun solo_failing = run_alone([&](const RunFolder& f) {
    f.copy_example("grw70_halpha");
    f.write("fsm.txt", FSM_WITH_TRAILING_EMPTY_LINE);
  });
  ASSERT_EQ(solo_failing.result.exit_status, 1);
  std::map<std::string, std::string> after_batch = files_of(root.path() / "failing run");
  // Both streams in the order written: the console up to the failure, the failure report,
  // and the line end that closes the console's open line.
  const std::string& console = solo_failing.result.console;
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(after_batch["main10.log"],
            console.substr(0, console.size() - 2) + solo_failing.result.errors + "\r\n");
  after_batch.erase("main10.log");
  EXPECT_EQ(after_batch, solo_failing.files);

  EXPECT_EQ(files_of(root.path() / "no fsm here").size(), 1u);
}

// Each array task of run_folders.sbatch runs its own lines of the folder list and no others.
// Slurm is not needed to check that: the tasks are started as Slurm starts them, with their
// SLURM_* variables, through env.
TEST(SlurmArrayScript, EachTaskRunsItsShareOfTheFolderList) {
  const std::vector<std::string> examples = {"grw70_halpha", "be_star_synthetic",
                                             "every_kind_disc2"};
  RunFolder root;
  std::string list;
  for (const std::string& example : examples) {
    copy_example_into(root.path() / example, example);
    list += (root.path() / example).string() + "\n";
  }
  root.write("folders.txt", list);
  const auto run_task = [&](const std::string& task) {
    return root.run({"SLURM_ARRAY_TASK_ID=" + task, "SLURM_ARRAY_JOB_ID=7", "SLURM_CPUS_PER_TASK=2",
                     "KEST_CHECKOUT=" + CHECKOUT.string(), "MAIN10=" MAIN10_PATH, "bash",
                     (CHECKOUT / "scripts" / "run_folders.sbatch").string(), "folders.txt", "2"},
                    "/usr/bin/env");
  };
  const auto logged = [&](const std::string& example) {
    return fs::exists(root.path() / example / "main10.log");
  };

  const RunResult first = run_task("0");
  EXPECT_EQ(first.exit_status, 0) << first.errors;
  EXPECT_EQ(first.console,
            "run_folders.sbatch: task 0, lines 1 to 2 of folders.txt: 0 failed (see "
            "main10-7_0.joblog)\n");
  EXPECT_TRUE(logged(examples[0]) && logged(examples[1]));
  EXPECT_FALSE(logged(examples[2]));

  const RunResult second = run_task("1");
  EXPECT_EQ(second.exit_status, 0) << second.errors;
  EXPECT_TRUE(logged(examples[2]));
  const SoloRun solo = run_alone([&](const RunFolder& f) { f.copy_example(examples[2]); });
  std::map<std::string, std::string> after_task = files_of(root.path() / examples[2]);
  EXPECT_EQ(after_task["main10.log"], solo.result.console);
  after_task.erase("main10.log");
  EXPECT_EQ(after_task, solo.files);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;  // "ROOT" stands for a folder with one run folder in it
  const char* error;                   // what the one-line error says
};
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class BatchScriptUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BatchScriptUsage, IsRefusedWithOneLineAndStatusTwoBeforeAnyRun) {
  RunFolder root;
  copy_example_into(root.path() / "run", "grw70_halpha");
  fs::create_directories(root.path() / "empty");
  std::vector<std::string> arguments;
  for (const std::string& a : GetParam().arguments) {
    if (a == "ROOT")
      arguments.push_back(root.path().string());
    else if (a == "EMPTY")
      arguments.push_back((root.path() / "empty").string());
    else
      arguments.push_back(a);
  }
  const RunResult r = root.run(arguments, SCRIPT);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.errors.rfind("run_folders.sh: ", 0), 0u) << r.errors;
  EXPECT_NE(r.errors.find(GetParam().error), std::string::npos) << r.errors;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_FALSE(fs::exists(root.path() / "run" / "main10.log"));
  EXPECT_FALSE(fs::exists(root.path() / "run" / "RDF.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    BadArguments, BatchScriptUsage,
    ::testing::Values(UsageCase{"NoFolder", {"--program", MAIN10_PATH}, "give exactly one FOLDER"},
                      UsageCase{"TwoFolders",
                                {"--program", MAIN10_PATH, "ROOT", "ROOT"},
                                "give exactly one FOLDER"},
                      UsageCase{"MissingFolder",
                                {"--program", MAIN10_PATH, "/nonexistent/runs"},
                                "'/nonexistent/runs': no such folder"},
                      UsageCase{"NoRunFolderInside",
                                {"--program", MAIN10_PATH, "EMPTY"},
                                "/empty': no subfolder holds an fsm.txt"},
                      UsageCase{"ZeroJobs",
                                {"--jobs", "0", "--program", MAIN10_PATH, "ROOT"},
                                "--jobs '0': not a positive whole number"},
                      UsageCase{"JobsWithoutNumber",
                                {"--program", MAIN10_PATH, "--jobs"},
                                "--jobs needs a number"},
                      UsageCase{"UnknownOption", {"--fast", "ROOT"}, "unknown option '--fast'"},
                      UsageCase{"ProgramNotExecutable",
                                {"--program", "/nonexistent/main10", "ROOT"},
                                "--program '/nonexistent/main10': not an executable file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::testing
