"""A run of main10 as Python values: the inputs of a run folder, to read, edit, write back,
synthesise and fit."""

from __future__ import annotations

import os
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple

import numpy as np

from . import _engine
from ._errors import InputError
from ._likelihood import Likelihood
from ._spectrum import Notes, Spectrum
from ._synthesis import Synthesis
from ._values import code, double, integer, real, reals, text_line

__all__ = ["Component", "Calibration", "DiscLine", "Run"]

#: The 13 fields of a component record, in the record's order.
FIELDS = ("kind", "shape", "code3", "width", "width2", "tau", "ampl", "ampl0", "shift", "code4", "wave0",
          "extra1", "extra2")
_CODES = frozenset(("kind", "shape", "code3", "code4"))

# The fields of a component made in Python that are not given: codes of no effect 'x', numbers 0.
_DEFAULTS = {name: ("x" if name in _CODES else 0.0) for name in FIELDS}


# What each field is, for help() on its property.
_FIELD_DOCS = (
    "A absorption, E emission, S profile and half width only, I ignored, W end of the list.",
    "R rotation, G Gauss, L Lorentz, V Voigt, M rotation-broadened Gauss.",
    "A code of no effect.",
    "G, L, V: the Gaussian sigma (Å); R, M: v sin i (km/s).",
    "V: the damping ratio a; M: the Gaussian sigma (Å); else no effect.",
    "The optical depth at the line centre.",
    "An emission's amplitude where it is optically thick.",
    "An emission's amplitude per unit profile when tau is 0.",
    "The shift of the line centre from wave0 (Å).",
    "A code of no effect.",
    "The rest wavelength (Å).",
    "A number of no effect.",
    "A number of no effect.",
)


def _field(index: int) -> property:
    """The property of a record's field: None when the record does not hold it, else its value
    as main10 holds it."""
    name = FIELDS[index]
    check = code if name in _CODES else real

    def get(self: "Component") -> Any:
        return self._values[index]

    def set(self: "Component", value: Any) -> None:
        self._values[index] = None if value is None else check(value, name)

    return property(get, set, doc=_FIELD_DOCS[index])


class Component:
    """One component record of ``fsm.txt``: its 13 fields and its label.

    ``Component("A", "G", width=1.5, tau=0.5, wave0=6562.8)`` is a Gauss absorption of sigma
    1.5 Å and central optical depth 0.5 at H-alpha. A component made in Python holds every one of
    its fields: those not given take the defaults of the signature (codes ``'x'``, numbers 0.0),
    never a value carried over from the record before. A record read from a folder holds the
    fields its text holds; a field its text does not hold (a null value, or a record ended early
    by ``/``, such as the end record ``W /``) is None here, and the run takes it over from the
    record before as main10 left it (section 11 of the user guide). Setting a field to a value
    makes the record hold it; setting it to None makes it carry over.

    Numbers are held as main10 holds them, as REAL (32-bit) values: ``c.tau = 0.1`` holds
    0.10000000149011612. Codes are one printable ASCII character, compared as main10 compares
    them (exactly, in upper case; shape ``v`` is read as ``V``).

    Attributes:
        kind: A absorption, E emission, S profile and half width only, I ignored (counted),
            W end of the list; any other character an emission that sets no half-depth level.
        shape: R rotation, G Gauss, L Lorentz, V Voigt, M rotation-broadened Gauss.
        code3, code4: codes of no effect.
        width: G, L, V: the Gaussian sigma (Å); R, M: v sin i (km/s).
        width2: V: the damping ratio a; M: the Gaussian sigma (Å); else no effect.
        tau: the optical depth at the line centre.
        ampl: an emission's amplitude where it is optically thick.
        ampl0: an emission's amplitude per unit profile when tau is 0.
        shift: the shift of the line centre from wave0 (Å).
        wave0: the rest wavelength (Å).
        extra1, extra2: numbers of no effect.
        label: the text after the record's 13th value ("H-alpha core"); main10 never reads it.
    """

    __slots__ = ("_values", "_label")

    def __init__(
        self,
        kind: str,
        shape: str,
        *,
        width: Optional[float] = 0.0,
        width2: Optional[float] = 0.0,
        tau: Optional[float] = 0.0,
        ampl: Optional[float] = 0.0,
        ampl0: Optional[float] = 0.0,
        shift: Optional[float] = 0.0,
        wave0: Optional[float] = 0.0,
        code3: Optional[str] = "x",
        code4: Optional[str] = "x",
        extra1: Optional[float] = 0.0,
        extra2: Optional[float] = 0.0,
        label: str = "",
    ) -> None:
        given = dict(kind=kind, shape=shape, code3=code3, width=width, width2=width2, tau=tau, ampl=ampl,
                     ampl0=ampl0, shift=shift, code4=code4, wave0=wave0, extra1=extra1, extra2=extra2)
        self._values: List[Any] = [None] * len(FIELDS)
        for name in FIELDS:
            setattr(self, name, given[name])
        self.label = label

    @property
    def label(self) -> str:
        """The text after the record's 13th value; main10 never reads it."""
        return self._label

    @label.setter
    def label(self, value: str) -> None:
        self._label = text_line(value, "label").strip(" \t")

    @property
    def held(self) -> Tuple[str, ...]:
        """The names of the fields the record holds (the others carry over)."""
        return tuple(name for name, v in zip(FIELDS, self._values) if v is not None)

    def values(self) -> Tuple[Any, ...]:
        """The 13 fields in the record's order (None where a field is not held)."""
        return tuple(self._values)

    @classmethod
    def from_values(cls, values: Sequence[Any], label: str = "") -> "Component":
        """A component of 13 fields in the record's order (None: the field is not held)."""
        if len(values) != len(FIELDS):
            raise InputError(f"a component record has {len(FIELDS)} fields, not {len(values)}")
        c = cls.__new__(cls)
        c._values = [None] * len(FIELDS)
        for name, v in zip(FIELDS, values):
            setattr(c, name, v)
        c.label = label
        return c

    def copy(self) -> "Component":
        """A copy of the record."""
        return Component.from_values(self._values, self._label)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Component) and self._values == other._values and self._label == other._label

    def __repr__(self) -> str:
        label = f", label={self._label!r}" if self._label else ""
        if None in self._values:
            return f"Component.from_values({tuple(self._values)!r}{label})"
        fields = "".join(f", {name}={v!r}" for name, v in zip(FIELDS[2:], self._values[2:]) if v != _DEFAULTS[name])
        return f"Component({self.kind!r}, {self.shape!r}{fields}{label})"


for _index, _name in enumerate(FIELDS):
    setattr(Component, _name, _field(_index))


class Calibration:
    """The reference points of a run's three scales (section 7 of the user guide).

    Attributes:
        wref1, wref2: two reference wavelengths (REAL), at pixels ipw1, ipw2 of ``RDF2.txt``.
        fref1, fref2: two reference model fluxes (REAL), at pixels ipf1, ipf2.
        qref1, qref2: the observed values of fref1 and fref2 (``qdqd.txt``).
    """

    __slots__ = ("_wref1", "_wref2", "_ipw1", "_ipw2", "_fref1", "_ipf1", "_fref2", "_ipf2", "_qref1", "_qref2")
    _REALS = ("wref1", "wref2", "fref1", "fref2", "qref1", "qref2")
    NAMES = ("wref1", "wref2", "ipw1", "ipw2", "fref1", "ipf1", "fref2", "ipf2", "qref1", "qref2")

    def __init__(self, *, wref1: float, wref2: float, ipw1: int, ipw2: int, fref1: float, ipf1: int,
                 fref2: float, ipf2: int, qref1: float, qref2: float) -> None:
        given = locals()
        for name in self.NAMES:
            setattr(self, name, given[name])

    def as_dict(self) -> Dict[str, Any]:
        """The values by name."""
        return {name: getattr(self, name) for name in self.NAMES}

    def copy(self) -> "Calibration":
        """A copy of the calibration."""
        return Calibration(**self.as_dict())

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Calibration) and self.as_dict() == other.as_dict()

    def __repr__(self) -> str:
        return "Calibration(" + ", ".join(f"{k}={v!r}" for k, v in self.as_dict().items()) + ")"


def _calibration_value(name: str) -> property:
    check = real if name in Calibration._REALS else integer

    def get(self: Calibration) -> Any:
        return getattr(self, "_" + name)

    def set(self: Calibration, value: Any) -> None:
        setattr(self, "_" + name, check(value, name.upper()))

    return property(get, set, doc=f"{name.upper()} ({'REAL' if name in Calibration._REALS else 'INTEGER'}).")


for _name in Calibration.NAMES:
    setattr(Calibration, _name, _calibration_value(_name))


class DiscLine:
    """The tabulated disc line (section 6.3 of the user guide).

    Attributes:
        mode: "1" adds the disc line before the components, "2" after them, any other character
            means no disc line (and the other attributes are not used).
        x, y: the table of ``disc-line.dat``: abscissae and values (float32, 1 to 10000 entries).
        shift: DISC_SHIFT, subtracted from the wavelength before the look-up (a double).
        scale: DISC_SCALE, applied to the looked-up value (a double).
    """

    __slots__ = ("_mode", "x", "y", "_shift", "_scale")

    def __init__(self, mode: str = "0", x: Any = (), y: Any = (), shift: float = 0.0, scale: float = 0.0) -> None:
        self.mode = mode
        self.x = reals(x, "disc x")
        self.y = reals(y, "disc y")
        self.shift = shift
        self.scale = scale

    mode = property(lambda self: self._mode, lambda self, v: setattr(self, "_mode", code(v, "disc mode")),
                    doc="The disc mode: '1' before the components, '2' after them, else no disc line.")
    shift = property(lambda self: self._shift, lambda self, v: setattr(self, "_shift", double(v, "DISC_SHIFT")),
                     doc="DISC_SHIFT (a double).")
    scale = property(lambda self: self._scale, lambda self, v: setattr(self, "_scale", double(v, "DISC_SCALE")),
                     doc="DISC_SCALE (a double).")

    @property
    def active(self) -> bool:
        """True for disc modes "1" and "2": the run adds the disc line."""
        return self.mode in ("1", "2")

    def copy(self) -> "DiscLine":
        """A copy of the disc line (its own arrays)."""
        return DiscLine(self.mode, self.x, self.y, self.shift, self.scale)

    def __eq__(self, other: object) -> bool:
        return (isinstance(other, DiscLine) and self.mode == other.mode and self.shift == other.shift
                and self.scale == other.scale and np.array_equal(self.x, other.x) and np.array_equal(self.y, other.y))

    def __repr__(self) -> str:
        if not self.active:
            return f"DiscLine({self.mode!r})"
        return f"DiscLine({self.mode!r}, {len(self.x)} entries, shift={self.shift!r}, scale={self.scale!r})"


class Run:
    """The inputs of one run of main10, as Python values.

    ``Run.from_folder(path)`` reads a run folder, ``Run.from_spectrum(spectrum)`` starts one
    around a spectrum as ``main10-import --init`` does; ``run.to_folder(path)`` writes a folder
    that main10 reads back to the same values. ``run.synthesize()`` computes the model as
    main10 does, ``main10.fit(run, ...)`` fits it as main10-fit does.

    Attributes:
        title: the first line of ``fsm.txt`` (at most 80 characters; no effect).
        voigt_limits: (VLO, VHI) of ``VoigtFtn.txt``.
        disc: the :class:`DiscLine`.
        calibration: the :class:`Calibration`.
        continuum: the coefficients C0, C1, C2, C3 (float32 array) of the continuum
            C0 + C1 t + C2 t² + C3 t³, t = wavelength / 1000.
        components: the component records, a list of :class:`Component` applied in order:
            edit it, append to it, remove from it. A record of kind W in it ends the list there.
            Its records count from 1 (the ``LINE`` number and the N of a fit's "N.TAU").
        end_record: the record of kind W that ends the list in ``fsm.txt`` (such as ``W /``),
            or None. It is written after the components, and prepared as main10 prepares it.
        observation: the observed :class:`Spectrum` (float32 wavelengths and fluxes; sigma, if
            any, with NaN for a sample whose record gives none) and its notes.
    """

    def __init__(
        self,
        *,
        calibration: Calibration,
        observation: Spectrum,
        voigt_limits: Tuple[float, float],
        title: str = "",
        disc: Optional[DiscLine] = None,
        continuum: Sequence[float] = (1.0, 0.0, 0.0, 0.0),
        components: Iterable[Component] = (),
        end_record: Optional[Component] = None,
    ) -> None:
        self.title = title
        self.voigt_limits = voigt_limits
        self.disc = disc if disc is not None else DiscLine()
        self.calibration = calibration
        self.continuum = continuum
        self.components: List[Component] = list(components)
        self.end_record = end_record
        self.observation = observation

    # -- values -----------------------------------------------------------------------------

    @property
    def title(self) -> str:
        """The first line of fsm.txt, without its leading and trailing blanks."""
        return self._title

    @title.setter
    def title(self, value: str) -> None:
        self._title = text_line(value, "title", 80).strip(" ")

    @property
    def voigt_limits(self) -> Tuple[float, float]:
        """(VLO, VHI): a V record whose damping ratio lies below VLO is a G record, above VHI an
        L record."""
        return self._voigt_limits

    @voigt_limits.setter
    def voigt_limits(self, value: Sequence[float]) -> None:
        vlo, vhi = value
        self._voigt_limits = (real(vlo, "VLO"), real(vhi, "VHI"))

    @property
    def continuum(self) -> np.ndarray:
        """C0, C1, C2, C3 (float32; edit in place or assign four numbers)."""
        return self._continuum

    @continuum.setter
    def continuum(self, value: Sequence[float]) -> None:
        c = reals(value, "continuum")
        if len(c) != 4:
            raise InputError(f"continuum: 4 coefficients, not {len(c)}")
        self._continuum = c

    @property
    def observation(self) -> Spectrum:
        """The observed spectrum; assigning a spectrum takes its wavelengths as the nearest REAL
        values (float32), as main10-import writes them."""
        return self._observation

    @observation.setter
    def observation(self, spectrum: Spectrum) -> None:
        s = spectrum.copy()
        s.wavelength = s.wavelength.astype(np.float32)
        self._observation = s

    @property
    def notes(self) -> Notes:
        """The notes of the observation (OBJECT, BUNIT, WAVELENGTHS, SOURCE): observation.notes."""
        return self._observation.notes

    @notes.setter
    def notes(self, notes: Notes) -> None:
        self._observation.notes = notes.copy()

    def records(self) -> List[Component]:
        """The records of fsm.txt after its header: the components, then the end record."""
        return self.components + ([self.end_record] if self.end_record is not None else [])

    def copy(self) -> "Run":
        """A copy that shares nothing with this run."""
        return Run._from_dict(self._to_dict())

    # -- folders ----------------------------------------------------------------------------

    @classmethod
    def from_folder(cls, path: "os.PathLike[str] | str") -> "Run":
        """Reads the input files of a run folder (``VoigtFtn.txt``, ``fsm.txt``, with
        ``disc-line.dat`` for disc modes 1 and 2, ``qdqd.txt``, ``FDftn.txt``) through main10's
        own reader, with the uncertainties main10-fit reads (a third value of the sample records).

        Raises:
            InputError: a file is missing or cannot be read; the code is main10's (F6501, F6103...)
                and the message names the file and the line.
        """
        return cls._from_dict(_engine.read_folder(os.fspath(path)))

    @classmethod
    def from_spectrum(cls, spectrum: Spectrum, title: Optional[str] = None) -> "Run":
        """A starting run around a spectrum, as ``main10-import --init`` makes its folder: the
        reference wavelengths at the first and the last sample (pixels 1 and the sample count),
        model flux 1 at the spectrum's continuum level (a sigma-clipped median; qref1) and 0 at 0,
        a flat continuum at 1, the Voigt limits 0 and 10, no disc line and no component.

        Args:
            spectrum: at least two samples, the first and the last of different wavelengths.
            title: the title (default: the one main10-import --init writes, the object and the
                source, with air or vacuum when the notes say).
        """
        if title is not None:
            title = text_line(title, "title")[:80]
        d = _engine.starting_run(np.asarray(spectrum.wavelength, dtype=np.float64), spectrum.flux, spectrum.sigma,
                                 title, spectrum.notes.as_dict())
        return cls._from_dict(d)

    def to_folder(self, path: "os.PathLike[str] | str", *, replace: bool = False) -> None:
        """Writes the run's input files into a folder (created when missing): every value with the
        text main10 reads back as exactly the value, each component's label after its 13th
        value, a field a record does not hold as a null value; comments after the values.

        Args:
            replace: replace files that exist; without it an existing file is never touched.

        Raises:
            InputError: a file exists (without replace), or a value cannot be written.
        """
        _engine.write_folder(self._to_dict(), os.fspath(path), bool(replace))

    def folder_texts(self) -> Dict[str, str]:
        """The texts to_folder writes, by file name."""
        return dict(_engine.folder_texts(self._to_dict()))

    # -- computing ----------------------------------------------------------------------------

    def synthesize(self, *, threads: int = 0) -> Synthesis:
        """The model, as main10 computes it for these inputs, and the columns of its result files.

        Args:
            threads: the threads the profiles are computed on (0: OpenMP's count, one per core);
                every value is the same for any count.

        Raises:
            FloatingPointFault: main10 would end the run with M6101, M6103 or M6104.
            RunStop: main10 would stop with an error report (ERROR.TXT).
            InputError: a value no input file could carry (arrays of different lengths, ...).

        A half-width solver that gives up warns with a HalfWidthWarning (main10 reports it in
        ERROR.TXT and goes on).
        """
        return Synthesis._of(self.observation, _engine.synthesize(self._to_dict(), int(threads)))

    def likelihood(self, free: Sequence[str], ties: Sequence[str] = (), windows: Sequence[Any] = (), *,
                   noise: Optional[float] = None, threads: int = 0,
                   fault_value: Optional[float] = None) -> Likelihood:
        """The log-likelihood of the observation as a function of the free parameters
        (:class:`main10.Likelihood`); made once, evaluated at many points."""
        return Likelihood(self, free, ties, windows, noise=noise, threads=threads, fault_value=fault_value)

    def log_likelihood(self, values: Sequence[float], free: Sequence[str], ties: Sequence[str] = (),
                       windows: Sequence[Any] = (), *, noise: Optional[float] = None) -> float:
        """The log-likelihood at one point of the free parameters: ``-chi2/2`` with the
        uncertainties of the observation, ``-chi2/(2 noise²)`` without them (noise 1 when not
        given). Each call sets the likelihood up anew: to evaluate many points, make it once with
        :meth:`likelihood`."""
        return self.likelihood(free, ties, windows, noise=noise)(values)

    # -- the dict the compiled part takes --------------------------------------------------------

    def _to_dict(self) -> Dict[str, Any]:
        o = self.observation
        d = self.disc
        return {
            "voigt_limits": self.voigt_limits,
            "title": self.title,
            "disc": {"mode": d.mode, "x": d.x, "y": d.y, "shift": d.shift, "scale": d.scale},
            "calibration": self.calibration.as_dict(),
            "continuum": tuple(float(c) for c in self.continuum),
            "records": [(c.values(), c.label) for c in self._checked_records()],
            "wavelength": o.wavelength,
            "flux": o.flux,
            "sigma": o.sigma,
            "notes": o.notes.as_dict(),
        }

    def _checked_records(self) -> List[Component]:
        records = self.records()
        for k, c in enumerate(records):
            if not isinstance(c, Component):
                raise InputError(f"record {k + 1}: {c!r} is not a Component")
        return records

    @classmethod
    def _from_dict(cls, d: Dict[str, Any]) -> "Run":
        records = [Component.from_values(values, label) for values, label in d["records"]]
        end_record = None
        if records and records[-1].kind == "W":
            end_record = records.pop()
        disc = d["disc"]
        return cls(
            calibration=Calibration(**d["calibration"]),
            observation=Spectrum(d["wavelength"], d["flux"], d["sigma"], Notes(**d["notes"])),
            voigt_limits=d["voigt_limits"],
            title=d["title"],
            disc=DiscLine(disc["mode"], disc["x"], disc["y"], disc["shift"], disc["scale"]),
            continuum=d["continuum"],
            components=records,
            end_record=end_record,
        )

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Run):
            return NotImplemented
        a, b = self.observation, other.observation
        same_sigma = (a.sigma is None and b.sigma is None) or (
            a.sigma is not None and b.sigma is not None and np.array_equal(a.sigma, b.sigma, equal_nan=True))
        return (self.title == other.title and self.voigt_limits == other.voigt_limits and self.disc == other.disc
                and self.calibration == other.calibration and np.array_equal(self.continuum, other.continuum)
                and self.records() == other.records() and np.array_equal(a.wavelength, b.wavelength)
                and np.array_equal(a.flux, b.flux) and same_sigma and a.notes == b.notes)

    def __repr__(self) -> str:
        return (f"Run({self.title!r}: {len(self.components)} components, {len(self.observation)} samples, "
                f"disc {self.disc.mode!r})")

