// Cost of the profile mathematics: one Voigt, exact Voigt and rotation-Gauss profile over 10000
// samples, and each half-width solver on its worked case. The exact Voigt profile runs beside
// the library's Faddeeva calls alone, so that the ratio of the two is F's own cost.
#include <benchmark/benchmark.h>
#include <cerf.h>
#include <omp.h>

#include <array>

#include "engine/profiles/exact_voigt.hpp"
#include "engine/profiles/profiles.hpp"

namespace {

constexpr std::size_t SAMPLES = 10000;
constexpr float XC = 5000.0f;

// 10000 samples 0.01 apart, centred on XC.
std::array<float, SAMPLES> sample_grid() {
  std::array<float, SAMPLES> X{};
  for (std::size_t i = 0; i < SAMPLES; ++i) {
    X[i] = XC + 0.01f * (static_cast<float>(i) - static_cast<float>(SAMPLES / 2));
  }
  return X;
}

// Argument 0: a narrow line (most samples in its far wings, where the exponentials vanish);
// 1: a line as broad as the grid (every sample near the core).
void BM_VoigtProfile10000(benchmark::State& state) {
  static const std::array<float, SAMPLES> X = sample_grid();
  static std::array<float, SAMPLES> PROF{};
  const float GW = state.range(0) == 0 ? 50.0f : 0.005f;  // sigma 0.1 or 10
  for (auto _ : state) {
    kest::VOIGT_PROFILE(GW, 0.5f, X, XC, PROF);
    benchmark::DoNotOptimize(PROF.data());
  }
}
BENCHMARK(BM_VoigtProfile10000)->Arg(0)->Arg(1)->ArgName("broad")->Unit(benchmark::kMillisecond);

void BM_RotGaussProfile10000(benchmark::State& state) {
  static const std::array<float, SAMPLES> X = sample_grid();
  static std::array<float, SAMPLES> PROF{};
  const float SIGMA = state.range(0) == 0 ? 0.05f : 10.0f;
  const float VSINI = state.range(0) == 0 ? 50.0f : 1500.0f;  // largest shift 0.83 or 25
  for (auto _ : state) {
    kest::ROTGAUSS_PROFILE(VSINI, SIGMA, X, XC, PROF);
    benchmark::DoNotOptimize(PROF.data());
  }
}
BENCHMARK(BM_RotGaussProfile10000)->Arg(0)->Arg(1)->ArgName("broad")->Unit(benchmark::kMillisecond);

// The exact Voigt line of the Voigt benchmark (damping 0.5), narrow or broad as there.
float exact_voigt_gw(std::int64_t broad) { return broad == 0 ? 50.0f : 0.005f; }
constexpr float EXACT_VOIGT_A = 0.5f;

// Argument threads: 1, or 0 for every core (OMP_NUM_THREADS).
void BM_ExactVoigtProfile10000(benchmark::State& state) {
  static const std::array<float, SAMPLES> X = sample_grid();
  static std::array<float, SAMPLES> PROF{};
  const float GW = exact_voigt_gw(state.range(0));
  const int before = omp_get_max_threads();
  if (state.range(1) == 1) omp_set_num_threads(1);
  for (auto _ : state) {
    kest::EXACT_VOIGT_PROFILE(GW, EXACT_VOIGT_A, X, XC, PROF);
    benchmark::DoNotOptimize(PROF.data());
  }
  omp_set_num_threads(before);
}
BENCHMARK(BM_ExactVoigtProfile10000)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"broad", "threads"})
    ->Unit(benchmark::kMillisecond);

// The Faddeeva calls of one exact Voigt profile, on one thread: the one at the centre and one
// per sample, at the v the profile takes.
void BM_ExactVoigtFaddeevaCalls10000(benchmark::State& state) {
  static const std::array<float, SAMPLES> X = sample_grid();
  const kest::ExactVoigtLine line = kest::exact_voigt_line(exact_voigt_gw(state.range(0)), EXACT_VOIGT_A);
  std::array<double, SAMPLES> v{};
  for (std::size_t j = 0; j < SAMPLES; ++j) {
    v[j] = (static_cast<double>(X[j]) - static_cast<double>(XC)) * line.root_gw / line.centre_value;
  }
  for (auto _ : state) {
    double sum = re_w_of_z(0.0, line.a);
    for (const double vj : v) sum += re_w_of_z(vj, line.a);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ExactVoigtFaddeevaCalls10000)->Arg(0)->Arg(1)->ArgName("broad")->Unit(benchmark::kMillisecond);

struct IgnoredSteps final : kest::VoigtStepSink {
  void step(float, float) override {}
};

void BM_VoigtHalfWidth(benchmark::State& state) {
  IgnoredSteps sink;
  for (auto _ : state) {
    float HW = 0.0987647f;
    benchmark::DoNotOptimize(kest::VOIGT_HALFWIDTH(0.5f, HW, 50.0f, 0.5f, XC, sink));
    benchmark::DoNotOptimize(HW);
  }
}
BENCHMARK(BM_VoigtHalfWidth)->Unit(benchmark::kMicrosecond);

// The exact Voigt half width at the half-depth level of a component.
void BM_ExactVoigtHalfWidth(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kest::EXACT_VOIGT_HALFWIDTH(0.6931472f, 50.0f, EXACT_VOIGT_A));
}
BENCHMARK(BM_ExactVoigtHalfWidth)->Unit(benchmark::kMicrosecond);

// Start inside the level point (Newton steps, then bisection after the overshoot) and beyond
// it (bisection at once).
void BM_RotGaussHalfWidth(benchmark::State& state) {
  const float start = state.range(0) == 0 ? 0.5f : 1.0f;
  for (auto _ : state) {
    float HW = start;
    benchmark::DoNotOptimize(kest::ROTGAUSS_HALFWIDTH(0.5f, HW, 50.0f, 0.05f, XC));
    benchmark::DoNotOptimize(HW);
  }
}
BENCHMARK(BM_RotGaussHalfWidth)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("start_beyond")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
