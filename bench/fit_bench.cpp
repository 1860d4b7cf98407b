// The fit in process: the shipped example and a 10000-sample case with six free parameters on a
// Voigt and a rotation-Gauss line (iterations, model evaluations, profiles computed and wall
// time as counters), and the cost of one derivative against the profiles it must recompute,
// both timed side by side in each iteration and reported as their ratio.
#include <benchmark/benchmark.h>

#include "files/pending_file.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "engine/component_profile.hpp"
#include "fit/difference_steps.hpp"
#include "fit/fit_files.hpp"
#include "fit/parallel_tasks.hpp"
#include "fit/run_fit.hpp"
#include "inputs/run_inputs.hpp"
#include "record_io/record_io.hpp"

namespace {

namespace fs = std::filesystem;
using kest::REAL;

// A temporary run folder, entered while the object lives.
class RunFolder {
 public:
  RunFolder() {
    path_ = (fs::temp_directory_path() / "kest-fit-bench-XXXXXX").string();
    if (::mkdtemp(path_.data()) == nullptr) throw std::runtime_error("no temporary folder");
    before_ = fs::current_path();
    fs::current_path(path_);
  }
  ~RunFolder() {
    fs::current_path(before_);
    fs::remove_all(path_);
  }
  static void write(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

 private:
  std::string path_;
  fs::path before_;
};

struct Case {
  kest::RunInputs inputs;
  std::string fsm;
};

Case read_case() {
  kest::RecordContext context("");
  kest::SpectrumReading reading;
  reading.uncertainties = true;
  Case c{kest::read_run_inputs(context, reading), kest::read_whole_file("fsm.txt")};
  return c;
}

kest::fit::FitRequest request_of(std::initializer_list<const char*> free, std::initializer_list<const char*> ties = {}) {
  kest::fit::FitRequest request;
  for (const char* f : free) request.free.push_back(kest::fit::parse_free(f));
  for (const char* t : ties) request.ties.push_back(kest::fit::parse_tie(t));
  return request;
}

void report_fit(benchmark::State& state, const kest::fit::FitReport& r, double seconds) {
  state.counters["iterations"] = r.iterations;
  state.counters["model_evaluations"] = static_cast<double>(r.model_evaluations);
  state.counters["jacobians"] = static_cast<double>(r.jacobian_evaluations);
  state.counters["profiles"] = static_cast<double>(r.profiles_computed);
  state.counters["wall_seconds"] = seconds;
  state.counters["converged"] = r.converged;
}

void BM_FitShippedExample(benchmark::State& state) {
  RunFolder folder;
  for (const auto& entry : fs::directory_iterator(fs::path(KEST_EXAMPLES) / "halpha")) {
    fs::copy_file(entry.path(), entry.path().filename());
  }
  const Case c = read_case();
  const kest::fit::FitRequest request = request_of(
      {"1.TAU", "1.WIDTH", "1.WIDTH2", "1.SHIFT", "2.TAU", "2.WIDTH", "C0"}, {"2.SHIFT=1.SHIFT"});
  kest::fit::FitReport report;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    report = kest::fit::run_fit(c.inputs, c.fsm, request).report;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  report_fit(state, report, seconds);
}
BENCHMARK(BM_FitShippedExample)->Unit(benchmark::kMillisecond);

// 10000 samples from 6400 to 6699.97 Angstrom, a Voigt absorption (record 1) and a
// rotation-Gauss absorption (record 2) on a flat continuum; the observation is the model of
// the true values plus Gaussian noise of 0.002, and the fit starts 10 % off.
constexpr int SAMPLES = 10000;
const char* TRUE_LINES =
    "A V x 0.8 0.5 0.6 0.0 0.0 0.3 x 6562.8 0.0 0.0\r\n"
    "A M x 60.0 0.3 0.4 0.0 0.0 -0.2 x 6610.0 0.0 0.0\r\n";
const char* START_LINES =
    "A V x 0.88 0.55 0.54 0.0 0.0 0.3 x 6562.8 0.0 0.0\r\n"
    "A M x 66.0 0.33 0.36 0.0 0.0 -0.2 x 6610.0 0.0 0.0\r\n";

Case ten_thousand_samples() {
  const std::string header = "bench\r\n1\r\n0\r\n6400.0 6700.0\r\n1 10001\r\n1.0 200\r\n0.0 0 1.0 0.0 0.0 0.0\r\n";
  RunFolder::write("VoigtFtn.txt", "1\r\n0.01 5.0\r\n");
  RunFolder::write("qdqd.txt", "1.0\r\n0.0\r\n");
  RunFolder::write("fsm.txt", header + TRUE_LINES);
  std::string spectrum = std::to_string(SAMPLES) + " 0 0\r\n";
  char line[48];
  for (int i = 0; i < SAMPLES; ++i) {
    std::snprintf(line, sizeof line, "%.2f 1.0\r\n", 6400.0 + 0.03 * i);
    spectrum += line;
  }
  RunFolder::write("FDftn.txt", spectrum);
  const Case truth = read_case();
  const kest::BuiltModel model = kest::build_model(truth.inputs.model_inputs());
  RunFolder::write("fsm.txt", header + START_LINES);
  Case c = read_case();
  std::mt19937_64 random(5);
  std::normal_distribution<double> noise(0.0, 0.002);
  for (int i = 0; i < SAMPLES; ++i) c.inputs.spectrum.Y[i] = static_cast<REAL>(model.MODEL[i] + noise(random));
  return c;
}

void BM_Fit10000SamplesSixParameters(benchmark::State& state) {
  RunFolder folder;
  const Case c = ten_thousand_samples();
  kest::fit::FitRequest request = request_of({"1.TAU", "1.WIDTH", "1.WIDTH2", "2.TAU", "2.WIDTH", "2.WIDTH2"});
  request.threads = static_cast<unsigned>(state.range(0));
  kest::fit::FitReport report;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    report = kest::fit::run_fit(c.inputs, c.fsm, request).report;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  report_fit(state, report, seconds);
  state.counters["threads"] = static_cast<double>(kest::fit::threads_to_use(request.threads));
}
BENCHMARK(BM_Fit10000SamplesSixParameters)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

// One derivative column (both sides, through the evaluator) against computing directly the
// profiles its two sides change, on one thread, at the 10000-sample case's start. The ratio is
// the overhead of a derivative over the profiles it cannot avoid: the continuum, the
// recomposition of the model and the bookkeeping. range(0): the free parameter (0: WIDTH of the
// Voigt record, 1: WIDTH of the rotation-Gauss record).
void BM_DerivativeAgainstItsProfiles(benchmark::State& state) {
  RunFolder folder;
  const Case c = ten_thousand_samples();
  const kest::fit::FitRequest request = request_of({"1.WIDTH", "2.WIDTH"});
  const kest::fit::ParameterSet set = kest::fit::check_parameters(request, c.inputs);
  kest::fit::ModelEvaluator evaluator(c.inputs, set, 1);
  const kest::fit::DifferenceSteps steps(c.inputs, set);
  const std::vector<double> x{set.free[0].start, set.free[1].start};
  const kest::fit::PointOutcome centre = evaluator.evaluate(x);
  const auto j = static_cast<std::size_t>(state.range(0));
  const double h = steps.step(j, x, *centre.model);
  std::vector<std::vector<double>> sides{x, x};
  sides[0][j] += h;
  sides[1][j] -= h;
  // The records the two sides make, prepared and settled as the evaluator makes them.
  std::vector<kest::Component> records;
  for (const auto& side : sides) {
    const std::optional<kest::ModelInputs> in = evaluator.model_inputs_at(side);
    records.push_back(in->components[j]);
  }
  double derivative_seconds = 0, profile_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(evaluator.evaluate_near(*centre.model, sides));
    derivative_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (const kest::Component& r : records) benchmark::DoNotOptimize(kest::component_profile(r, c.inputs.spectrum.X));
    profile_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["derivative_over_profiles"] = derivative_seconds / profile_seconds;
}
BENCHMARK(BM_DerivativeAgainstItsProfiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A fit of the run folder KEST_FIT_FOLDER with the main10-fit arguments KEST_FIT_ARGUMENTS (--free
// and --threads, separated by blanks), in process, for bench/fit_against_lmfit.py, which sets
// both and compares the fit with lmfit's; registered only when both are set. Counters: the model
// evaluations (those of the finite differences included), chi^2; the time is the fit's alone.
void BM_FitRunFolder(benchmark::State& state, const std::string& folder, const std::string& arguments) {
  kest::RecordContext context(folder + "/");
  kest::SpectrumReading reading;
  reading.uncertainties = true;
  const kest::RunInputs inputs = kest::read_run_inputs(context, reading);
  const std::string fsm = kest::read_whole_file(context.path_of("fsm.txt"));
  kest::fit::FitRequest request;
  std::istringstream words(arguments);
  std::string option, value;
  while (words >> option >> value) {
    if (option == "--free") request.free.push_back(kest::fit::parse_free(value));
    if (option == "--threads") request.threads = static_cast<unsigned>(std::stoul(value));
  }
  kest::fit::FitReport report;
  for (auto _ : state) report = kest::fit::run_fit(inputs, fsm, request).report;
  state.counters["model_evaluations"] = static_cast<double>(report.model_evaluations);
  state.counters["chi2"] = report.chi2;
}

const bool run_folder_registered = [] {
  const char* folder = std::getenv("KEST_FIT_FOLDER");
  const char* arguments = std::getenv("KEST_FIT_ARGUMENTS");
  if (folder == nullptr || arguments == nullptr) return false;
  benchmark::RegisterBenchmark("BM_FitRunFolder", BM_FitRunFolder, std::string(folder), std::string(arguments))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
