"""The least-squares fit of a run, as main10-fit makes it."""

from __future__ import annotations

import json
from typing import Any, Callable, Dict, Iterable, List, Optional, Sequence

import numpy as np

from . import _engine
from ._likelihood import request_strings, window_texts
from ._run import Run

__all__ = ["ReportItem", "FitResult", "fit"]

# The fit's default iteration limit (main10-fit's --max-iterations).
DEFAULT_MAX_ITERATIONS = 200
DEFAULT_SEED = 6563  # main10-fit's --seed by default


class ReportItem(dict):
    """An entry of the fit report (a dict whose keys are also attributes): ``c.equivalent_width``
    is ``c["equivalent_width"]``."""

    def __getattr__(self, name: str) -> Any:
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None


def _items(value: Any) -> Any:
    if isinstance(value, dict):
        return ReportItem({k: _items(v) for k, v in value.items()})
    if isinstance(value, list):
        return [_items(v) for v in value]
    return value


class FitResult:
    """The result of :func:`fit`: main10-fit's report (``fit-report.json``) and the fitted run.

    Every field of the report is an attribute (``result.iterations``, ``result.converged``,
    ``result.reduced_chi2``, ...; undefined numbers are None), the report's entries are
    :class:`ReportItem` dicts; besides:

    Attributes:
        report: the whole report, a dict.
        names: the free parameters in order ("1.TAU", "C0", ...).
        values: the fitted value of every free and tied parameter, by name.
        sigmas: their 1-sigma uncertainties (a tied parameter: its target's), NaN where
            undetermined.
        starts: their start values.
        covariance: the covariance of the free parameters (in the order of ``names``), scaled by
            the reduced chi² when the observation gives no uncertainties; NaN where undetermined.
        correlation: their correlation matrix.
        components: the report's line quantities, per applied record: its label, centre (Å),
            velocity (km/s), fwhm (Å), fwhm_velocity (km/s), equivalent_width (Å) and, for an
            emission, flux, each with NAME_sigma; the half width of V and M.
        continuum: the continuum's level and slope at the middle of the samples used, and the
            coefficients of its centred basis (None when no continuum coefficient is free).
        warnings: the report's warnings (empty where it gives none).
        chi2: the sum of the squared (weighted) residuals at the fitted point.
        fitted_fsm: the text of fsm.txt written from the run with the fitted values.
        run: the fitted run, a copy with every fitted and tied value in place.
    """

    def __init__(self, run: Run, report_json: str, fitted_fsm: str) -> None:
        self.report: Dict[str, Any] = _items(json.loads(report_json))
        free = self.report["free_parameters"]
        tied = self.report["tied_parameters"]
        self.names: List[str] = [p["name"] for p in free]
        self.values: Dict[str, float] = {p["name"]: p["fitted"] for p in free + tied}
        self.sigmas: Dict[str, float] = {p["name"]: _number(p["sigma"]) for p in free + tied}
        self.starts: Dict[str, float] = {p["name"]: p["start"] for p in free + tied}
        self.correlation = np.array([[_number(c) for c in row] for row in self.report["correlation"]],
                                    dtype=np.float64).reshape(len(free), len(free))
        sigma = np.array([self.sigmas[n] for n in self.names], dtype=np.float64)
        self.covariance = self.correlation * np.outer(sigma, sigma)
        self.fitted_fsm = fitted_fsm
        self.run = run.copy()
        for name, value in self.values.items():
            _set_parameter(self.run, name, value)

    @property
    def components(self) -> List[ReportItem]:
        """The report's line quantities, one entry per applied record."""
        return self.report.get("components", [])

    def component(self, record: int) -> ReportItem:
        """The line quantities of the record counted ``record`` (as main10's LINE shows it)."""
        for c in self.components:
            if c["record"] == record:
                return c
        raise KeyError(f"record {record} is not among the applied components")

    @property
    def warnings(self) -> List[Any]:
        """The report's warnings (empty where it gives none)."""
        return self.report.get("warnings", [])

    def __getattr__(self, name: str) -> Any:
        report = self.__dict__.get("report")
        if report is not None and name in report:
            return report[name]
        raise AttributeError(name)

    def __dir__(self) -> Iterable[str]:
        return list(super().__dir__()) + list(self.__dict__.get("report", {}))

    def __repr__(self) -> str:
        state = "converged" if self.report.get("converged") else "not converged"
        values = ", ".join(f"{n}={self.values[n]:.7g}±{self.sigmas[n]:.2g}" for n in self.names)
        return f"FitResult({state}, chi2={self.report.get('chi2')!r}: {values})"


def _number(v: Any) -> float:
    return float("nan") if v is None else float(v)


def _set_parameter(run: Run, name: str, value: float) -> None:
    """Puts a parameter's value (named as main10-fit names it) into a run."""
    if name in ("C0", "C1", "C2", "C3"):
        run.continuum[int(name[1])] = value
    elif name == "DISC_SHIFT":
        run.disc.shift = value
    elif name == "DISC_SCALE":
        run.disc.scale = value
    else:
        record, field = name.split(".")
        setattr(run.records()[int(record) - 1], field.lower(), value)


def fit(
    run: Run,
    free: Sequence[str],
    ties: Sequence[str] = (),
    windows: Sequence[Any] = (),
    *,
    velocity_ties: Sequence[str] = (),
    max_iterations: int = DEFAULT_MAX_ITERATIONS,
    restarts: int = 0,
    seed: int = DEFAULT_SEED,
    threads: int = 0,
    progress: Optional[Callable[[Dict[str, Any]], None]] = None,
) -> FitResult:
    """Fits the free parameters of a run to its observation by least squares, as main10-fit
    does: the same checks, the same model at every trial point, the same solver and
    uncertainties, and so the same result to the last digit (docs/fitting.md tells how).

    Args:
        run: the run; it is not changed (the result holds a fitted copy).
        free: the free parameters as main10-fit's ``--free`` takes them: "1.TAU", "2.WIDTH=0:"
            (a lower bound), "C0", "DISC_SCALE=0.5:2", ...
        ties: as ``--tie``: "2.SHIFT=1.SHIFT" (2.SHIFT keeps the value of 1.SHIFT), or a ratio
            "3.AMPL0=2.96*1.AMPL0" (3.AMPL0 keeps 2.96 times 1.AMPL0).
        windows: as ``--window``: "6554:6574", or pairs (6554, 6574); none: every sample.
        velocity_ties: as ``--tie-velocity``: "3=2" (record 3 keeps the radial velocity of
            record 2: 3.SHIFT = 2.SHIFT * WAVE0 of 3 / WAVE0 of 2).
        max_iterations: the solver's iteration limit.
        restarts: as ``--restarts``: fit again from that many starts drawn inside the bounds
            and keep the lowest chi² (the report's ``restarts`` gives every start and minimum).
        seed: as ``--seed``: the seed of those draws.
        threads: the threads profiles are computed on (0: one per core).
        progress: called after each iteration with a dict (iteration, chi2, step_norm,
            step_accepted).

    Raises:
        FitError: the request cannot be fitted (kind "input": the message is main10-fit's),
            or the solver failed (kind "work").
        InputError: a value of the run that no input file could carry.
    """
    report_json, fitted_fsm = _engine.fit(run._to_dict(), request_strings(free, "free"),
                                          request_strings(ties, "ties"), window_texts(windows),
                                          int(max_iterations), int(threads), progress,
                                          request_strings(velocity_ties, "velocity_ties"), int(restarts), int(seed))
    return FitResult(run, report_json, fitted_fsm)
