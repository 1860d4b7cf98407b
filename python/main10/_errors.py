"""The exceptions and warnings of main10.

Every error the module raises is a :class:`Main10Error`, carrying main10's own code where it has
one ("F6103" for a value that is not a REAL, "M6103" for a division by zero, ...), the message,
the record where it arose (its ``LINE`` count) and, for an error stop, the bytes main10 leaves in
``ERROR.TXT``.
"""

from __future__ import annotations

from typing import Optional

__all__ = [
    "Main10Error",
    "InputError",
    "RunStop",
    "FloatingPointFault",
    "FitError",
    "HalfWidthWarning",
]


class Main10Error(Exception):
    """An error of main10.

    Attributes:
        message: what went wrong, one line (an error stop's ``ERROR.TXT`` records, one a line).
        code: main10's code ("F6103", "M6101", ...), or None where main10 has none.
        record: the count of the component record where it arose (as main10's console shows it
            in ``LINE n``), or None.
        where: where it arose ("record 3", "the continuum", "RDF2.txt", a file name), or None.
    """

    def __init__(
        self,
        message: str,
        *,
        code: Optional[str] = None,
        record: Optional[int] = None,
        where: Optional[str] = None,
        kind: Optional[str] = None,
        report: Optional[str] = None,
    ) -> None:
        super().__init__(message)
        self.message = message
        self.code = code
        self.record = record
        self.where = where
        self.kind = kind
        self.report = report

    def __str__(self) -> str:
        text = self.message
        if self.code:
            text = f"{self.code}: {text}"
        if self.where and self.where not in self.message:
            text += f" ({self.where})"
        return text


class InputError(Main10Error, ValueError):
    """A run folder, a spectrum file or a value that main10 cannot read or hold.

    A failure of main10's reader keeps its code (``F6103``: a value that is not a REAL, ``F6501``:
    a file that ends too early, ...); a value given from Python that no input file could hold (a
    number beyond the REAL range, arrays of different lengths, a code of two characters) has
    none, or the code main10's reader would give it.
    """


class RunStop(Main10Error):
    """main10 stops with an error report: the records it writes to ``ERROR.TXT``.

    ``report`` holds the bytes of ``ERROR.TXT`` as main10 writes them (records ended by CR LF),
    ``message`` the same records one a line; ``code`` is None. A spectrum longer than main10
    takes stops it too (its console shows ``TOO LONG DATA FILE``; ``report`` is None then).
    """


class FloatingPointFault(Main10Error, ArithmeticError):
    """A floating-point fault that ends a run of main10 with its failure report.

    ``code`` is ``M6101`` (invalid operation), ``M6103`` (division by zero) or ``M6104``
    (overflow); ``message`` the report's line, such as "floating-point error: divide by zero";
    ``record`` and ``where`` say where the run met it.
    """


class FitError(Main10Error):
    """A fit (or a likelihood) that cannot be made as asked.

    ``kind`` is "input" (a malformed or unknown parameter, bound or window, a request the run
    cannot satisfy, a starting model at which main10 would end its run) or "work" (the solver
    failed), as main10-fit's exit status tells them apart; the message is main10-fit's line.
    """


class HalfWidthWarning(UserWarning):
    """A half-width solver gave up; main10 reports it in ``ERROR.TXT`` and goes on."""
