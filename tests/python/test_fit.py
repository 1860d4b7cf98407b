"""The fit against main10-fit on the de-blending example (the same report to the last digit),
and the likelihood made of the same model and residuals."""

from __future__ import annotations

import json
import math

import numpy as np
import pytest

import main10
from main10_files import result_records, run_program

# The fit of examples/nii_halpha_deblend/README.md.
FREE = ["1.AMPL0=0:", "2.AMPL0=0:", "3.AMPL0=0:", "1.WIDTH", "2.WIDTH", "3.WIDTH", "2.SHIFT"]
TIES = ["1.SHIFT=2.SHIFT", "3.SHIFT=2.SHIFT"]


def command_line(free, ties, windows=()):
    return ([a for f in free for a in ("--free", f)] + [a for t in ties for a in ("--tie", t)]
            + [a for w in windows for a in ("--window", w)])


@pytest.mark.parametrize("windows", [(), ("6530:6560", "6575:6600")])
def test_the_fit_is_main10_fits_to_the_last_digit(example, windows):
    folder = example("nii_halpha_deblend")
    run = main10.Run.from_folder(folder)
    shown = run_program("main10-fit", folder, *command_line(FREE, TIES, windows), "--no-figure")
    assert shown.status == 0, shown.stderr
    expected = json.loads((folder / "fit-report.json").read_text())

    steps = []
    result = main10.fit(run, FREE, TIES, windows, progress=steps.append)
    assert result.report == expected
    assert len(steps) == expected["iterations"] + 1 and steps[0]["iteration"] == 0
    for p in expected["free_parameters"] + expected["tied_parameters"]:
        assert result.values[p["name"]] == p["fitted"] and result.starts[p["name"]] == p["start"]
    assert result.chi2 == expected["chi2"] and result.converged is True
    assert result.names == [p["name"] for p in expected["free_parameters"]]
    assert [c.equivalent_width for c in result.components] == [c["equivalent_width"]
                                                                for c in expected["components"]]
    assert result.warnings == expected.get("warnings", [])

    # The fitted run is main10-fit's fsm-fit.txt: main10 on either gives the same model.
    fitted_folder = folder.parent / "fitted"
    result.run.to_folder(fitted_folder)
    (folder / "fsm.txt").write_bytes((folder / "fsm-fit.txt").read_bytes())
    assert run_program("main10", fitted_folder).status == 0 and run_program("main10", folder).status == 0
    assert result_records(fitted_folder, "ViderOut.txt") == result_records(folder, "ViderOut.txt")


def test_velocity_and_ratio_ties_and_restarts_are_main10_fits_to_the_last_digit(example):
    folder = example("nii_halpha_deblend")
    run = main10.Run.from_folder(folder)
    free = ["2.AMPL0=0:", "1.WIDTH", "2.WIDTH", "2.SHIFT"]
    ties = ["3.WIDTH=1.WIDTH", "1.AMPL0=0.34*3.AMPL0", "3.AMPL0=0.28*2.AMPL0"]
    velocity_ties = ["1=2", "3=2"]
    arguments = (command_line(free, ties) + [a for v in velocity_ties for a in ("--tie-velocity", v)]
                 + ["--restarts", "2", "--seed", "17", "--no-figure"])
    shown = run_program("main10-fit", folder, *arguments)
    assert shown.status == 0, shown.stderr
    expected = json.loads((folder / "fit-report.json").read_text())

    result = main10.fit(run, free, ties, velocity_ties=velocity_ties, restarts=2, seed=17)
    assert result.report == expected
    assert result.restarts["seed"] == 17 and len(result.restarts["starts"]) == 3
    # The chain holds as main10 reads it: 1.AMPL0 is 0.34 times 3.AMPL0's REAL, 3.AMPL0 0.28 times
    # 2.AMPL0's; each record keeps 2.SHIFT's velocity.
    f32 = np.float32
    assert f32(result.values["3.AMPL0"]) == f32(0.28 * float(f32(result.values["2.AMPL0"])))
    assert f32(result.values["1.AMPL0"]) == f32(0.34 * float(f32(result.values["3.AMPL0"])))
    assert result.component(1).velocity == pytest.approx(result.component(2).velocity, abs=1e-4)
    assert result.component(3).velocity == pytest.approx(result.component(2).velocity, abs=1e-4)
    # The line quantities: an optically thin Gauss emission's FWHM and flux from its parameters.
    halpha = result.component(2)
    assert halpha.label.startswith("H-alpha")
    sigma = result.values["2.WIDTH"]
    assert halpha.fwhm == pytest.approx(2 * math.sqrt(2 * math.log(2)) * sigma, rel=1e-6)
    assert halpha.fwhm_sigma == pytest.approx(2 * math.sqrt(2 * math.log(2)) * result.sigmas["2.WIDTH"], rel=1e-3)
    assert halpha.flux > 0 and halpha.flux_sigma > 0 and halpha.equivalent_width is None
    with pytest.raises(KeyError):
        result.component(9)


def test_the_covariance_is_the_reports_correlation_scaled_by_the_sigmas(example):
    folder = example("nii_halpha_deblend")
    run = main10.Run.from_folder(folder)
    result = main10.fit(run, FREE, TIES)
    sigma = np.array([result.sigmas[n] for n in result.names])
    assert np.allclose(np.sqrt(np.diag(result.covariance)), sigma, rtol=1e-12)
    assert np.allclose(result.covariance / np.outer(sigma, sigma), result.correlation, rtol=1e-12)
    assert np.allclose(result.covariance, result.covariance.T, rtol=1e-12)
    assert result.sigmas["1.SHIFT"] == result.sigmas["2.SHIFT"]
    # The run given is left as it was.
    assert run == main10.Run.from_folder(folder)


def test_the_likelihood_is_minus_half_the_fits_chi2(example):
    run = main10.Run.from_folder(example("nii_halpha_deblend"))
    result = main10.fit(run, FREE, TIES)
    likelihood = run.likelihood(FREE, TIES)
    assert likelihood.names == result.names and not likelihood.weighted
    assert likelihood.samples_used == result.samples_used
    fitted = [result.values[n] for n in result.names]
    assert likelihood.chi2(fitted) == result.chi2
    assert likelihood(fitted) == -0.5 * result.chi2
    assert run.log_likelihood(fitted, FREE, TIES) == -0.5 * result.chi2
    noise = result.rms
    assert math.isclose(run.likelihood(FREE, TIES, noise=noise)(fitted), -0.5 * result.chi2 / noise**2,
                        rel_tol=1e-15)
    # The start is the run's own model: its chi2 is the sum of the squared residuals main10 writes.
    start_chi2 = sum(float(r) ** 2 for r in run.synthesize().model_minus_observed)
    assert math.isclose(likelihood.chi2(likelihood.start), start_chi2, rel_tol=1e-12)
    assert likelihood.chi2(likelihood.start) > result.chi2


def test_the_likelihood_weights_by_the_observations_sigma(example):
    folder = example("nii_halpha_deblend")
    run = main10.Run.from_folder(folder)
    run.observation.sigma = np.full(len(run.observation), 0.5, dtype=np.float32)
    likelihood = run.likelihood(["2.AMPL0", "2.WIDTH"])
    unweighted = main10.Run.from_folder(folder).likelihood(["2.AMPL0", "2.WIDTH"])
    point = [1.0, 2.5]
    # qdqd.txt maps observed 699.74634 to model flux 1: sigma 0.5 is 0.5/699.74634 in model flux.
    fperq = 1.0 / float(np.float32(699.74634))
    assert likelihood.weighted
    assert math.isclose(likelihood(point), unweighted(point) / (0.5 * fperq) ** 2, rel_tol=1e-5)
    with pytest.raises(main10.InputError, match="its own uncertainties"):
        run.likelihood(["2.AMPL0"], noise=0.1)


def test_log_probability_is_the_likelihood_inside_the_bounds(example):
    run = main10.Run.from_folder(example("nii_halpha_deblend"))
    likelihood = run.likelihood(["2.AMPL0=0:2", "2.WIDTH"])
    assert likelihood.bounds.tolist() == [[0.0, 2.0], [-math.inf, math.inf]]
    assert likelihood.log_probability([1.0, 2.5]) == likelihood([1.0, 2.5])
    assert likelihood.log_probability([2.5, 2.5]) == -math.inf
    assert likelihood.log_probability([-0.1, 2.5]) == -math.inf
