"""The model of a run as main10 computes it, with the columns of main10's result files."""

from __future__ import annotations

import warnings
from typing import Any, Dict, List, Optional, Tuple

import numpy as np

from ._errors import HalfWidthWarning
from ._spectrum import Spectrum

__all__ = ["AppliedComponent", "Synthesis"]


class AppliedComponent:
    """A component as the run applied it.

    Attributes:
        record: its count (main10's ``LINE n``; the N of a fit's "N.TAU").
        kind, shape: its codes as applied (a V record outside the Voigt limits is applied as G
            or L).
        half_width: V and M records: the distance from the line centre at which the component
            is half as deep (high) as at its centre, in Å (0.0 when the solver gave up); None for
            the other shapes.
        half_width_steps: the solver's Newton steps (V and M), else None.
        half_width_converged: whether the solver settled (V and M), else None.
    """

    __slots__ = ("record", "kind", "shape", "half_width", "half_width_steps", "half_width_converged")

    def __init__(self, d: Dict[str, Any]) -> None:
        for name in self.__slots__:
            setattr(self, name, d[name])

    def __repr__(self) -> str:
        hw = f", half_width={self.half_width!r}" if self.half_width is not None else ""
        return f"AppliedComponent(record={self.record}, kind={self.kind!r}, shape={self.shape!r}{hw})"


class Synthesis:
    """The model of a run and the columns of main10's result files, value for value (float32
    arrays, one value per sample in the order of the observation; pixels as int32 arrays).

    Attributes:
        wavelength: the observed wavelengths.
        observed: the observed values, as they stand.
        continuum: the continuum (``continum.txt``).
        model: the model (``ViderOut.txt``), on the model flux scale.
        observed_minus_model: observation minus model as they stand (``RDF0.txt``, column 4).
        model_on_observed_scale: the model on the observed scale (``RDF.txt``, column 2).
        observed_minus_model_on_observed_scale: ``RDF.txt``, column 4.
        observed_on_model_scale: the observation on the model flux scale (``RDF1.txt``,
            column 3).
        model_minus_observed: model minus observation on the model flux scale (``RDF1.txt``,
            column 4; note the sign).
        wavelength_pixel, model_pixel, observed_pixel: the pixels of ``RDF2.txt``.
        components: the components applied, in order (:class:`AppliedComponent`).
        half_widths: the half widths of the V and M components, by record count.
        reports: the ``ERROR.TXT`` texts of half-width solvers that gave up (the run went on).
    """

    wavelength: np.ndarray
    observed: np.ndarray
    continuum: np.ndarray
    model: np.ndarray
    observed_minus_model: np.ndarray
    model_on_observed_scale: np.ndarray
    observed_minus_model_on_observed_scale: np.ndarray
    observed_on_model_scale: np.ndarray
    model_minus_observed: np.ndarray
    wavelength_pixel: np.ndarray
    model_pixel: np.ndarray
    observed_pixel: np.ndarray
    components: List[AppliedComponent]
    reports: List[str]

    @classmethod
    def _of(cls, observation: Spectrum, d: Dict[str, Any]) -> "Synthesis":
        s = cls()
        s.wavelength = observation.wavelength.copy()
        s.observed = observation.flux.copy()
        s.continuum = d["continuum"]
        s.model = d["model"]
        s.observed_minus_model = d["observed_minus_model"]
        s.model_on_observed_scale = d["model_observed"]
        s.observed_minus_model_on_observed_scale = d["observed_minus_model_observed"]
        s.observed_on_model_scale = d["observed_model"]
        s.model_minus_observed = d["model_minus_observed_model"]
        s.wavelength_pixel = d["wavelength_pixel"]
        s.model_pixel = d["model_pixel"]
        s.observed_pixel = d["observed_pixel"]
        s.components = [AppliedComponent(c) for c in d["components"]]
        s.reports = list(d["reports"])
        for report in s.reports:
            records = (record.strip() for record in report.split("\r\n"))
            warnings.warn(HalfWidthWarning("; ".join(r for r in records if r)), stacklevel=3)
        return s

    @property
    def half_widths(self) -> Dict[int, float]:
        """The half widths of the V and M components, by record count."""
        return {c.record: c.half_width for c in self.components if c.half_width is not None}

    @property
    def rms(self) -> float:
        """The root mean square of model minus observation on the model flux scale (the residual
        RMS the examples quote)."""
        r = self.model_minus_observed.astype(np.float64)
        return float(np.sqrt(np.mean(r * r))) if len(r) else float("nan")

    def result_files(self) -> Dict[str, Tuple[np.ndarray, ...]]:
        """The columns of each of main10's result files, by file name."""
        return {
            "continum.txt": (self.continuum,),
            "ViderOut.txt": (self.model,),
            "RDF0.txt": (self.wavelength, self.model, self.observed, self.observed_minus_model),
            "RDF.txt": (self.wavelength, self.model_on_observed_scale, self.observed,
                        self.observed_minus_model_on_observed_scale),
            "RDF1.txt": (self.wavelength, self.model, self.observed_on_model_scale, self.model_minus_observed),
            "RDF2.txt": (self.wavelength_pixel, self.model_pixel, self.observed_pixel),
        }

    def component(self, record: int) -> Optional[AppliedComponent]:
        """The applied component of that record count, or None."""
        return next((c for c in self.components if c.record == record), None)

    def __repr__(self) -> str:
        return f"Synthesis({len(self.model)} samples, {len(self.components)} components, rms {self.rms:.4g})"
