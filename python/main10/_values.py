"""Values as main10 holds them: REAL (32-bit float) numbers, INTEGER (32-bit) whole numbers and
one-character codes. A value given from Python is checked and rounded here, once, to what main10
would hold; a value no input file could carry is refused with an InputError."""

from __future__ import annotations

import math
import operator
from typing import Any, Optional

import numpy as np

from ._errors import InputError

#: The largest REAL; main10's reader refuses a larger number for a REAL value (F6104).
REAL_MAX = float(np.finfo(np.float32).max)
INTEGER_MIN, INTEGER_MAX = -(2**31), 2**31 - 1


def real(value: Any, name: str) -> float:
    """The REAL nearest to value, as a Python float."""
    v = _finite(value, name)
    if abs(v) > REAL_MAX:
        raise InputError(f"{name}: {value!r} lies beyond the range of a REAL", code="F6104")
    return float(np.float32(v))


def double(value: Any, name: str) -> float:
    """A finite double."""
    return _finite(value, name)


def integer(value: Any, name: str) -> int:
    """A whole number in the INTEGER range (a number with a fraction is refused, as main10 does)."""
    try:
        v = operator.index(value)
    except TypeError:
        raise InputError(f"{name}: {value!r} is not a whole number", code="F6101") from None
    if not INTEGER_MIN <= v <= INTEGER_MAX:
        raise InputError(f"{name}: {v} lies beyond the range of an INTEGER", code="F6100")
    return int(v)


def code(value: Any, name: str) -> str:
    """A one-character code: one printable ASCII character."""
    if not isinstance(value, str) or len(value) != 1 or not " " <= value <= "~":
        raise InputError(f"{name}: {value!r} is not one printable ASCII character")
    return value


def reals(values: Any, name: str, *, missing_allowed: bool = False) -> np.ndarray:
    """A one-dimensional float32 array of REAL values (a copy); NaN stands for a missing value
    where missing_allowed."""
    a = np.array(values, dtype=np.float64, copy=True)
    if a.ndim != 1:
        raise InputError(f"{name}: not a one-dimensional array (shape {a.shape})")
    bad = ~np.isfinite(a)
    if missing_allowed:
        bad &= ~np.isnan(a)
    if bad.any():
        first = int(np.flatnonzero(bad)[0])
        raise InputError(f"{name}[{first}]: {a[first]!r} is not a finite number")
    beyond = np.abs(np.nan_to_num(a)) > REAL_MAX
    if beyond.any():
        first = int(np.flatnonzero(beyond)[0])
        raise InputError(f"{name}[{first}]: {a[first]!r} lies beyond the range of a REAL", code="F6104")
    return a.astype(np.float32)


def optional_reals(values: Any, name: str) -> Optional[np.ndarray]:
    """reals() with NaN for a missing value, or None."""
    return None if values is None else reals(values, name, missing_allowed=True)


def text_line(value: Any, name: str, limit: Optional[int] = None) -> str:
    """A text of one line (and at most limit characters)."""
    if not isinstance(value, str):
        raise InputError(f"{name}: {value!r} is not a str")
    if "\n" in value or "\r" in value:
        raise InputError(f"{name}: {value!r} is not one line")
    if limit is not None and len(value.encode("utf-8", "surrogateescape")) > limit:
        raise InputError(f"{name}: longer than the {limit} characters main10 reads")
    return value


def _finite(value: Any, name: str) -> float:
    if isinstance(value, (str, bytes)):
        raise InputError(f"{name}: {value!r} is not a number", code="F6103")
    try:
        v = float(value)
    except (TypeError, ValueError):
        raise InputError(f"{name}: {value!r} is not a number", code="F6103") from None
    if not math.isfinite(v):
        raise InputError(f"{name}: {value!r} is not a finite number", code="F6103")
    return v
