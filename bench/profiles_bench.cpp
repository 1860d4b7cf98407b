// Cost of the profile mathematics: one Voigt, exact Voigt and rotation-Gauss profile over 10000
// samples, and each half-width solver on its worked case. The exact Voigt profile runs beside
// the library's Faddeeva calls alone, so that the ratio of the two is F's own cost; the
// limb-darkened rotation shape runs beside the rotation-Gauss shape on a typical line.
#include <benchmark/benchmark.h>
#include <cerf.h>
#include <omp.h>

#include <array>
#include <chrono>
#include <vector>

#include "engine/profiles/exact_voigt.hpp"
#include "engine/profiles/limb_darkened_rotation.hpp"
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
constexpr float exact_voigt_a = 0.5f;

// Argument threads: 1, or 0 for every core (OMP_NUM_THREADS).
void BM_ExactVoigtProfile10000(benchmark::State& state) {
  static const std::array<float, SAMPLES> X = sample_grid();
  static std::array<float, SAMPLES> PROF{};
  const float GW = exact_voigt_gw(state.range(0));
  const kest::SampleThreads threads{static_cast<int>(state.range(1))};
  for (auto _ : state) {
    kest::exact_voigt_profile(GW, exact_voigt_a, X, XC, PROF, threads);
    benchmark::DoNotOptimize(PROF.data());
  }
}
BENCHMARK(BM_ExactVoigtProfile10000)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"broad", "threads"})
    ->Unit(benchmark::kMillisecond);

// The Faddeeva calls of one exact Voigt profile, on one thread: the one at the centre and one
// per sample, at the v the profile takes.
void BM_ExactVoigtFaddeevaCalls10000(benchmark::State& state) {
  static const std::array<float, SAMPLES> X = sample_grid();
  const kest::ExactVoigtLine line = kest::exact_voigt_line(exact_voigt_gw(state.range(0)), exact_voigt_a);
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
  for (auto _ : state) benchmark::DoNotOptimize(kest::exact_voigt_halfwidth(0.6931472f, 50.0f, exact_voigt_a));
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

// One limb-darkened rotation profile (D) and one rotation-Gauss profile (M) of the same typical
// line, 10000 samples 0.01 A apart around it: vsini 150 km/s at 4481 A (rotational half width
// 2.24 A), sigma 0.05 A, limb darkening 0.6 for D. Each iteration times both, one after the
// other; the counters give each one's mean time and the ratio D/M.
void BM_LimbDarkenedAgainstRotGauss(benchmark::State& state) {
  constexpr float line_centre = 4481.0f, VSINI = 150.0f, SIGMA = 0.05f, EPSILON = 0.6f;
  std::vector<float> X(SAMPLES), PROF(SAMPLES);
  for (std::size_t i = 0; i < SAMPLES; ++i) {
    X[i] = line_centre + 0.01f * (static_cast<float>(i) - static_cast<float>(SAMPLES / 2));
  }
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> limb_darkened{0}, rotgauss{0};
  for (auto _ : state) {
    const auto start = Clock::now();
    kest::limb_darkened_profile(VSINI, SIGMA, EPSILON, X, line_centre, PROF);
    benchmark::DoNotOptimize(PROF.data());
    const auto middle = Clock::now();
    kest::ROTGAUSS_PROFILE(VSINI, SIGMA, X, line_centre, PROF);
    benchmark::DoNotOptimize(PROF.data());
    limb_darkened += middle - start;
    rotgauss += Clock::now() - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["D_ms"] = 1e3 * limb_darkened.count() / n;
  state.counters["M_ms"] = 1e3 * rotgauss.count() / n;
  state.counters["D_over_M"] = limb_darkened.count() / rotgauss.count();
}
BENCHMARK(BM_LimbDarkenedAgainstRotGauss)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
