"""main10 in Python: spectrum synthesis of a spectral region, component by component.

The module computes in process with main10's own engine, fit and import libraries (no program
is started and no file is written in between), value for value as the programs do:

>>> import main10
>>> run = main10.Run.from_folder("examples/halpha")       # a run folder's inputs
>>> run.components[1].tau = 0.35                          # edit a component record
>>> model = run.synthesize()                              # main10's model and result columns
>>> result = main10.fit(run, free=["1.TAU", "2.TAU", "C0"])  # main10-fit's fit
>>> result.values["2.TAU"], result.sigmas["2.TAU"]

The pieces:

- :class:`Run`: the inputs of a run (``Run.from_folder``, ``Run.from_spectrum``,
  ``run.to_folder``), its :class:`Component` records, :class:`Calibration`,
  :class:`DiscLine` and observed :class:`Spectrum`.
- ``run.synthesize()``: a :class:`Synthesis`, the model and the columns of main10's result files.
- :func:`fit`: the least-squares fit of main10-fit, a :class:`FitResult`.
- :class:`Likelihood` (``run.likelihood(...)``): the log-likelihood at points of the free
  parameters, to sample a posterior.
- :func:`import_spectrum`: a FITS or text spectrum as main10-import reads it; ``Spectrum``
  converts from and to ``specutils.Spectrum1D`` and astropy quantities.
- The errors: :class:`Main10Error` and its kinds (:class:`InputError`, :class:`RunStop`,
  :class:`FloatingPointFault`, :class:`FitError`), carrying main10's codes and messages.

docs/python.md is the guide.
"""

from . import _errors
from ._errors import FitError, FloatingPointFault, HalfWidthWarning, InputError, Main10Error, RunStop
from ._fit import FitResult, ReportItem, fit
from ._likelihood import Likelihood
from ._run import FIELDS, Calibration, Component, DiscLine, Run
from ._spectrum import Notes, Spectrum, import_spectrum
from ._synthesis import AppliedComponent, Synthesis

__all__ = ["Run", "Component", "Calibration", "DiscLine", "FIELDS", "Spectrum", "Notes", "import_spectrum",
           "Synthesis", "AppliedComponent", "fit", "FitResult", "ReportItem", "Likelihood"] + _errors.__all__
