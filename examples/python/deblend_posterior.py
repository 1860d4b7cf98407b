"""The posterior of the de-blending example (examples/nii_halpha_deblend) sampled with emcee, and
compared with main10-fit's least-squares result.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/deblend_posterior.py [figure.png]

The template has no uncertainties, so the likelihood takes the residual scatter of the
least-squares fit as the 1-sigma noise of every sample: sqrt(reduced chi^2), the scale the fit's
covariance is scaled by. With flat priors (AMPL0 >= 0, as the fit's bounds) the posterior is then
the fit's likelihood, and its medians and widths can be set beside the fit's values and 1-sigma
uncertainties. The figure is a corner plot: the marginal posterior of each parameter with the
fit's Gaussian over it, and the pairs with the fit's 1- and 2-sigma covariance ellipses.
"""

from __future__ import annotations

import math
import sys
from pathlib import Path

import numpy as np

import main10

EXAMPLE = Path(__file__).resolve().parents[1] / "nii_halpha_deblend"

# The fit of the example's README: three Gauss emissions, one shift.
FREE = ["1.AMPL0=0:", "2.AMPL0=0:", "3.AMPL0=0:", "1.WIDTH", "2.WIDTH", "3.WIDTH", "2.SHIFT"]
TIES = ["1.SHIFT=2.SHIFT", "3.SHIFT=2.SHIFT"]
LABELS = ["[N II] 6548 AMPL0", "H-alpha AMPL0", "[N II] 6583 AMPL0", "[N II] 6548 sigma (Å)",
          "H-alpha sigma (Å)", "[N II] 6583 sigma (Å)", "shift (Å)"]


def sample_posterior(walkers=32, steps=5000, burn=1000, thin=5, seed=20240611):
    """The least-squares fit and the posterior samples (after burn, every thin-th step)."""
    import emcee

    run = main10.Run.from_folder(EXAMPLE)
    fit = main10.fit(run, FREE, TIES)
    noise = math.sqrt(fit.reduced_chi2)
    likelihood = run.likelihood(FREE, TIES, noise=noise, threads=1, fault_value=-math.inf)

    best = np.array([fit.values[n] for n in fit.names])
    sigma = np.array([fit.sigmas[n] for n in fit.names])
    rng = np.random.default_rng(seed)
    start = best + 1e-3 * sigma * rng.standard_normal((walkers, len(best)))
    sampler = emcee.EnsembleSampler(walkers, len(best), likelihood.log_probability)
    sampler.random_state = np.random.RandomState(seed).get_state()
    sampler.run_mcmc(start, steps)
    samples = sampler.get_chain(discard=burn, thin=thin, flat=True)
    return fit, samples, sampler.get_autocorr_time(discard=burn, quiet=True)


def compare(fit, samples):
    """Per parameter: the fit's value and sigma, the posterior's median and half the 16-84 %
    range."""
    rows = []
    for k, name in enumerate(fit.names):
        p16, p50, p84 = np.percentile(samples[:, k], [16, 50, 84])
        rows.append((name, fit.values[name], fit.sigmas[name], p50, 0.5 * (p84 - p16)))
    return rows


def draw_corner(fit, samples, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.patches import Ellipse

    n = samples.shape[1]
    best = np.array([fit.values[name] for name in fit.names])
    sigma = np.sqrt(np.diag(fit.covariance))
    figure, axes = plt.subplots(n, n, figsize=(2.0 * n, 2.0 * n))
    spans = [(best[k] - 4.5 * sigma[k], best[k] + 4.5 * sigma[k]) for k in range(n)]
    for row in range(n):
        for col in range(n):
            ax = axes[row, col]
            if col > row:
                ax.set_visible(False)
                continue
            if row == col:
                ax.hist(samples[:, col], bins=40, range=spans[col], density=True, color="0.6")
                x = np.linspace(*spans[col], 200)
                ax.plot(x, np.exp(-0.5 * ((x - best[col]) / sigma[col]) ** 2) / (sigma[col] * math.sqrt(2 * math.pi)),
                        color="C3", lw=1.2)
                ax.set_yticks([])
            else:
                ax.hist2d(samples[:, col], samples[:, row], bins=40, range=[spans[col], spans[row]], cmap="Greys")
                cov = fit.covariance[np.ix_([col, row], [col, row])]
                values, vectors = np.linalg.eigh(cov)
                angle = math.degrees(math.atan2(vectors[1, 1], vectors[0, 1]))
                for level in (1.0, 2.0):
                    # The ellipse that holds 39 % (1) and 86 % (2) of a two-dimensional Gaussian.
                    ax.add_patch(Ellipse((best[col], best[row]), 2 * level * math.sqrt(values[1]),
                                         2 * level * math.sqrt(values[0]), angle=angle, fill=False, color="C3",
                                         lw=1.0))
                ax.set_ylim(spans[row])
            ax.set_xlim(spans[col])
            ax.tick_params(labelsize=6)
            if row == n - 1:
                ax.set_xlabel(LABELS[col], fontsize=8)
            else:
                ax.set_xticklabels([])
            if col == 0 and row > 0:
                ax.set_ylabel(LABELS[row], fontsize=8)
            elif col > 0:
                ax.set_yticklabels([])
    figure.suptitle("nii_halpha_deblend: emcee posterior (grey) and the least-squares fit (red: "
                    "value, 1-sigma Gaussian, 1- and 2-sigma ellipses)", fontsize=11)
    figure.tight_layout(rect=(0, 0, 1, 0.97))
    figure.savefig(path, dpi=90)
    plt.close(figure)


def main(argv):
    path = argv[1] if len(argv) > 1 else "nii_halpha_deblend_posterior.png"
    fit, samples, tau = sample_posterior()
    print(f"least squares: chi2 {fit.chi2:.6g}, reduced chi2 {fit.reduced_chi2:.4g}; "
          f"posterior: {len(samples)} samples, autocorrelation times {np.round(tau, 1)} steps")
    print(f"{'parameter':<12}{'fitted':>12}{'sigma':>10}{'median':>12}{'width':>10}{'width/sigma':>13}"
          f"{'(median-fitted)/sigma':>23}")
    for name, value, sigma, median, width in compare(fit, samples):
        print(f"{name:<12}{value:>12.6g}{sigma:>10.2g}{median:>12.6g}{width:>10.2g}{width / sigma:>13.3f}"
              f"{(median - value) / sigma:>23.3f}")
    draw_corner(fit, samples, path)
    print(f"figure: {path}")


if __name__ == "__main__":
    main(sys.argv)
