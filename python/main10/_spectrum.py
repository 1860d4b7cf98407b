"""Spectra: the observation of a run, and spectra imported from FITS files and text tables, with
their conversion from and to specutils and astropy."""

from __future__ import annotations

import re

from typing import Any, Dict, Optional, Sequence, Tuple

import numpy as np

from . import _engine
from ._errors import InputError
from ._values import text_line

__all__ = ["Notes", "Spectrum", "import_spectrum"]


class Notes:
    """What a run folder says about its spectrum beyond main10's values: the notes after the
    three values of ``FDftn.txt``'s first record (``OBJECT=...; BUNIT=...; WAVELENGTHS=air;
    SOURCE=...``), which main10 never reads. An empty text is an unknown note.

    Attributes:
        object: what the spectrum is of (OBJECT).
        flux_unit: the unit of the observed fluxes (BUNIT), such as "1.0E-17 erg/cm/s/Ang".
        wavelengths: "air", "vacuum" or "" (WAVELENGTHS).
        source: the file the spectrum came from (SOURCE).
    """

    __slots__ = ("object", "flux_unit", "wavelengths", "source")

    def __init__(self, object: str = "", flux_unit: str = "", wavelengths: str = "", source: str = "") -> None:
        self.object = text_line(object, "object")
        self.flux_unit = text_line(flux_unit, "flux_unit")
        self.wavelengths = text_line(wavelengths, "wavelengths")
        self.source = text_line(source, "source")

    def as_dict(self) -> Dict[str, str]:
        """The notes by name."""
        return {name: getattr(self, name) for name in self.__slots__}

    def copy(self) -> "Notes":
        """A copy of the notes."""
        return Notes(**self.as_dict())

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Notes) and self.as_dict() == other.as_dict()

    def __repr__(self) -> str:
        given = ", ".join(f"{k}={v!r}" for k, v in self.as_dict().items() if v)
        return f"Notes({given})"


class Spectrum:
    """A spectrum: wavelengths, fluxes and, where given, 1-sigma uncertainties, as numpy arrays.

    Attributes:
        wavelength: the wavelengths, in Å (or the unit the run uses). float32 in a run's
            observation (main10 holds REAL values); float64 in an imported spectrum.
        flux: the observed fluxes, float32.
        sigma: the 1-sigma uncertainties, float32, or None. In a run's observation NaN marks a
            sample whose record gives no uncertainty.
        notes: a :class:`Notes`.
        info: for an imported spectrum, what the reader found out (format, wavelength
            convention, rows, keywords that disagreed, counts of samples left out); else empty.
    """

    def __init__(
        self,
        wavelength: Any,
        flux: Any,
        sigma: Any = None,
        notes: Optional[Notes] = None,
        info: Optional[Dict[str, Any]] = None,
    ) -> None:
        self.wavelength = np.array(wavelength, copy=True)
        self.flux = np.array(flux, dtype=np.float32, copy=True)
        self.sigma = None if sigma is None else np.array(sigma, dtype=np.float32, copy=True)
        self.notes = notes.copy() if notes is not None else Notes()
        self.info = dict(info or {})

    def __len__(self) -> int:
        return len(self.wavelength)

    def __repr__(self) -> str:
        span = f"{self.wavelength[0]:g} to {self.wavelength[-1]:g}" if len(self) else "empty"
        with_sigma = ", with sigma" if self.sigma is not None else ""
        return f"Spectrum({len(self)} samples, {span}{with_sigma}, {self.notes!r})"

    def copy(self) -> "Spectrum":
        """A copy with arrays of its own."""
        return Spectrum(self.wavelength, self.flux, self.sigma, self.notes, self.info)

    # -- astropy and specutils ------------------------------------------------------------

    def flux_unit(self) -> Any:
        """The flux unit as an astropy unit: the notes' BUNIT where astropy reads it, else
        dimensionless."""
        return _astropy_unit(self.notes.flux_unit)

    def to_quantities(self) -> Tuple[Any, Any, Optional[Any]]:
        """The wavelengths (Å), fluxes and uncertainties as astropy Quantity arrays."""
        import astropy.units as u

        unit = self.flux_unit()
        sigma = None if self.sigma is None else self.sigma * unit
        return self.wavelength * u.AA, self.flux * unit, sigma

    def to_specutils(self) -> Any:
        """A ``specutils.Spectrum1D``: spectral axis in Å, flux in the notes' unit, the
        uncertainties as a StdDevUncertainty, the notes in ``meta`` (OBJECT, BUNIT, WAVELENGTHS,
        SOURCE)."""
        from astropy.nddata import StdDevUncertainty
        from specutils import Spectrum1D

        wavelength, flux, sigma = self.to_quantities()
        uncertainty = None if sigma is None else StdDevUncertainty(sigma.value)
        meta = {key: value for key, value in zip(_NOTE_KEYS, self.notes.as_dict().values()) if value}
        return Spectrum1D(flux=flux, spectral_axis=wavelength, uncertainty=uncertainty, meta=meta)

    @classmethod
    def from_specutils(cls, spectrum: Any) -> "Spectrum":
        """A Spectrum of a ``specutils.Spectrum1D`` (one-dimensional flux): the spectral axis in
        Å (converted from any wavelength, frequency or energy unit), the flux values in their
        unit (kept as the notes' flux unit), the uncertainty as 1-sigma values (converted from
        a variance or an inverse variance); the notes from ``meta`` where it holds them."""
        import astropy.units as u
        from astropy.nddata import InverseVariance, StdDevUncertainty, VarianceUncertainty

        flux = spectrum.flux
        if flux.ndim != 1:
            raise InputError(f"a specutils spectrum of shape {flux.shape}: one-dimensional flux only")
        wavelength = spectrum.spectral_axis.to(u.AA, equivalencies=u.spectral()).value
        sigma = None
        uncertainty = spectrum.uncertainty
        if uncertainty is not None:
            if isinstance(uncertainty, StdDevUncertainty):
                sigma = np.asarray(uncertainty.array, dtype=np.float64)
            elif isinstance(uncertainty, VarianceUncertainty):
                sigma = np.sqrt(np.asarray(uncertainty.array, dtype=np.float64))
            elif isinstance(uncertainty, InverseVariance):
                sigma = 1.0 / np.sqrt(np.asarray(uncertainty.array, dtype=np.float64))
            else:
                raise InputError(f"a specutils uncertainty of type {type(uncertainty).__name__}")
        meta = spectrum.meta or {}
        notes = {name: str(meta.get(key, "")) for key, name in zip(_NOTE_KEYS, Notes.__slots__)}
        # The meta's BUNIT where it names the flux's unit, else the unit's own text.
        if _astropy_unit(notes["flux_unit"]) != flux.unit:
            notes["flux_unit"] = "" if flux.unit == u.dimensionless_unscaled else flux.unit.to_string()
        return cls(wavelength, flux.value, sigma, Notes(**notes))


# The notes' keys in FDftn.txt and in a specutils spectrum's meta, in the order of Notes.
_NOTE_KEYS = ("OBJECT", "BUNIT", "WAVELENGTHS", "SOURCE")


def _astropy_unit(text: str) -> Any:
    """The astropy unit a flux unit's text names (FITS conventions first; "Ang", as SDSS and IRAF
    write the Ångström, read as Angstrom); dimensionless for an empty text or one astropy does
    not read."""
    import warnings

    import astropy.units as u

    text = re.sub(r"\bAng(strom)?s?\b", "Angstrom", text)
    for fmt in ("fits", None):
        if not text:
            break
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", u.UnitsWarning)
                return u.Unit(text, format=fmt)
        except ValueError:
            continue
    return u.dimensionless_unscaled


def import_spectrum(
    path: str,
    *,
    row: Optional[int] = None,
    error_row: Optional[int] = None,
    columns: Optional[Sequence[int]] = None,
    window: Optional[Tuple[float, float]] = None,
    air: bool = False,
    vacuum: bool = False,
) -> Spectrum:
    """Reads a FITS spectrum or a text table as main10-import does, and gives the samples main10
    would get.

    Args:
        path: a FITS file (also gzip-compressed) or a text table, told apart by its first bytes.
        row: FITS: the row of a two-dimensional array that holds the spectrum (counted from 1;
            default 1).
        error_row: FITS: the row of 1-sigma uncertainties (default: the row an ARRAYn keyword
            names 'ERROR', as in SDSS spectra; none otherwise).
        columns: text: the columns of wavelength, flux and optionally uncertainty, counted from
            1 (default (1, 2)).
        window: (W1, W2): keep the samples from W1 to W2 Å, both ends included (in air after a
            conversion to air).
        air: convert vacuum wavelengths to air (Morton 2000).
        vacuum: the wavelengths are in vacuum (a FITS header may say so itself).

    Returns:
        A :class:`Spectrum` with float64 wavelengths (Å), float32 fluxes and uncertainties, the
        notes main10-import writes (OBJECT, BUNIT, WAVELENGTHS where known, SOURCE), and ``info``: the format, the wavelength
        convention and its keywords, the rows read, the keywords that disagreed, whether the
        source is in vacuum and whether it was converted, and the counts of samples read, outside
        the window and left out (non-finite flux or wavelength, uncertainty not positive).

    Raises:
        InputError: the file cannot be read, or the selection leaves fewer than two samples or
            more than main10 takes (10000; the message suggests a window).
    """
    if window is not None:
        window = (float(window[0]), float(window[1]))
    d = _engine.import_spectrum(str(path), row, error_row, None if columns is None else tuple(columns), window,
                                bool(air), bool(vacuum))
    info = {k: v for k, v in d.items() if k not in ("wavelength", "flux", "sigma", "notes")}
    return Spectrum(d["wavelength"], d["flux"], d["sigma"], Notes(**d["notes"]), info)
