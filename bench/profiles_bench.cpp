// Cost of the profile mathematics: one Voigt and one rotation-Gauss profile over 10000
// samples, and each half-width solver on its worked case.
#include <benchmark/benchmark.h>

#include <array>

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
