"""The likelihood of a run's observation as a function of its free parameters, and the texts
of a fit request (free parameters, ties, windows) as main10-fit's options take them."""

from __future__ import annotations

import math
from typing import Any, Dict, Iterable, List, Optional, Protocol, Sequence

import numpy as np

from . import _engine
from ._errors import InputError, Main10Error

__all__ = ["Likelihood"]


class RunInputs(Protocol):
    """What a likelihood takes of a run (:class:`main10.Run`): its inputs as the engine reads them."""

    def _to_dict(self) -> Dict[str, Any]: ...


def window_texts(windows: Iterable[Any]) -> List[str]:
    """Windows as main10-fit's --window takes them: "W1:W2", or pairs (W1, W2)."""
    texts = []
    for w in windows:
        if isinstance(w, str):
            texts.append(w)
        else:
            lo, hi = w
            texts.append(f"{float(lo)!r}:{float(hi)!r}")
    return texts


def request_strings(values: Iterable[str], what: str) -> List[str]:
    """A list of option texts (free parameters, ties); one string alone is refused, since it
    would be taken letter by letter."""
    if isinstance(values, str):
        raise InputError(f"{what}: give a list of strings, not one string")
    return [str(v) for v in values]


class Likelihood:
    """The log-likelihood of a run's observation as a function of its free parameters, cheap to
    evaluate at many points (to sample a posterior with emcee, for instance).

    The model at a point is the fit's (:func:`main10.fit`): the values replace those of the
    component records, which are resolved as main10 resolves them, and profiles are kept by
    what they depend on. With the uncertainties of the observation (a sigma for every sample)
    the log-likelihood is ``-chi2/2``, chi2 being the fit's; without them every residual
    (model minus observation on the model flux scale, over the windows' samples) counts with
    the 1-sigma ``noise`` given (1 when not given): ``-chi2/(2 noise²)``. The constant of the
    normalisation is left out.

    Args:
        run: the run (copied: later changes to it do not reach the likelihood).
        free, ties, windows: as for :func:`main10.fit`; the bounds of ``free`` give
            :meth:`log_probability` its support.
        noise: the 1-sigma noise of an observation without uncertainties, on the model flux
            scale (the fit's ``rms`` estimates it). Refused with uncertainties.
        threads: the threads profiles are computed on (0: one per core; 1 is often fastest for
            a small model evaluated many times).
        fault_value: what a point at which main10 would end its run gives; None raises the
            error (FloatingPointFault, RunStop or InputError) instead.

    Raises:
        FitError: as :func:`main10.fit`, for parameters or windows the run cannot take.
    """

    def __init__(self, run: RunInputs, free: Sequence[str], ties: Sequence[str] = (), windows: Sequence[Any] = (), *,
                 noise: Optional[float] = None, threads: int = 0, fault_value: Optional[float] = None) -> None:
        self._engine = _engine.Likelihood(run._to_dict(), request_strings(free, "free"), request_strings(ties, "ties"),
                                          window_texts(windows), int(threads))
        if noise is not None:
            if self._engine.weighted:
                raise InputError("noise: the observation gives its own uncertainties")
            noise = float(noise)
            if not (math.isfinite(noise) and noise > 0):
                raise InputError(f"noise: {noise!r} is not a positive finite number")
        self.noise = 1.0 if noise is None else noise
        self._scale = -0.5 / (self.noise * self.noise)
        self.fault_value = fault_value
        self.names: List[str] = list(self._engine.names)
        self.start = np.array(self._engine.start, dtype=np.float64)
        self.bounds = np.array(self._engine.bounds, dtype=np.float64).reshape(len(self.names), 2)

    @property
    def weighted(self) -> bool:
        """The residuals are divided by the observation's uncertainties."""
        return bool(self._engine.weighted)

    @property
    def samples_used(self) -> int:
        """The samples inside the windows."""
        return int(self._engine.samples_used)

    def chi2(self, values: Sequence[float]) -> float:
        """The fit's chi² at the point (one value per free parameter, in the order of
        ``names``). Raises where main10 would end its run."""
        return float(self._engine.chi2(np.asarray(values, dtype=np.float64)))

    def __call__(self, values: Sequence[float]) -> float:
        """The log-likelihood at the point; ``fault_value`` (or the error) where main10 would
        end its run."""
        try:
            return self._scale * self.chi2(values)
        except Main10Error:
            if self.fault_value is None:
                raise
            return self.fault_value

    def log_probability(self, values: Sequence[float]) -> float:
        """The log-likelihood with a flat prior inside the bounds of ``free``: -inf outside."""
        x = np.asarray(values, dtype=np.float64)
        if np.any(x < self.bounds[:, 0]) or np.any(x > self.bounds[:, 1]):
            return -math.inf
        return self(x)

    def __repr__(self) -> str:
        weighting = "weighted by the observation's sigma" if self.weighted else f"noise {self.noise:g}"
        return f"Likelihood({', '.join(self.names)}; {self.samples_used} samples, {weighting})"
