"""examples/python/deblend_posterior.py: its posterior of the de-blending example agrees with the
least-squares fit, as it says. A shorter chain than the example's, from a fixed seed: 32 walkers
for 1500 steps with autocorrelation times near 65 steps, some 700 independent samples per
parameter, so a median's standard error is 0.05 sigma and a width's 3 %; the bounds allow six."""

from __future__ import annotations

import importlib.machinery
import types

from main10_files import EXAMPLES

SCRIPT = EXAMPLES / "python" / "deblend_posterior.py"


def load_example():
    loader = importlib.machinery.SourceFileLoader("deblend_posterior", str(SCRIPT))
    module = types.ModuleType(loader.name)
    module.__file__ = str(SCRIPT)
    loader.exec_module(module)
    return module


def test_the_posterior_agrees_with_the_least_squares_fit(tmp_path):
    example = load_example()
    fit, samples, tau = example.sample_posterior(steps=2000, burn=500, thin=5, seed=11)
    assert len(samples) == 32 * 1500 // 5
    assert max(tau) < 150  # steps: the walkers mix
    for name, value, sigma, median, width in example.compare(fit, samples):
        assert abs(median - value) < 0.3 * sigma, name
        assert 0.8 < width / sigma < 1.2, name

    example.draw_corner(fit, samples, tmp_path / "corner.png")
    assert (tmp_path / "corner.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
