"""main10's files as the tests read and run them: the real programs in fresh temporary folders,
the result files' records, and REAL values written as main10 writes them (an implementation of
the user guide's rule of its own, so that a value the module computes is compared with the text
main10 wrote)."""

from __future__ import annotations

import os
import shutil
import subprocess
from decimal import Decimal
from pathlib import Path
from typing import Dict, List, NamedTuple, Sequence

import numpy as np

SOURCE = Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
EXAMPLE_NAMES = sorted(p.name for p in EXAMPLES.iterdir() if (p / "fsm.txt").is_file())
RESULT_FILES = ("continum.txt", "ViderOut.txt", "RDF0.txt", "RDF.txt", "RDF1.txt", "RDF2.txt")


def program(name: str) -> str:
    """A program of the build: MAIN10, MAIN10_FIT, MAIN10_IMPORT from the environment (CTest
    sets them), else build/<name>."""
    variable = name.upper().replace("-", "_")
    path = os.path.abspath(os.environ.get(variable, str(SOURCE / "build" / name)))
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{name} is not built ({path}); set {variable}")
    return path


class Completed(NamedTuple):
    status: int
    stdout: bytes
    stderr: bytes


def run_program(name: str, folder: Path, *arguments: str) -> Completed:
    p = subprocess.run([program(name), *arguments], cwd=folder, capture_output=True, timeout=600)
    return Completed(p.returncode, p.stdout, p.stderr)


def copy_example(name: str, folder: Path) -> Path:
    """A copy of an example's run folder in folder/name."""
    target = folder / name
    shutil.copytree(EXAMPLES / name, target)
    return target


def result_records(folder: Path, name: str) -> List[List[str]]:
    """The records of a result file after its count record, each as its values' texts."""
    lines = (folder / name).read_bytes().decode("ascii").split("\r\n")
    assert lines[-1] == "", f"{name} does not end with CR LF"
    count = int(lines[0])
    records = [line.split() for line in lines[1:-1]]
    assert len(records) == max(count, 0)
    return records


def result_texts(folder: Path) -> Dict[str, bytes]:
    return {name: (folder / name).read_bytes() for name in RESULT_FILES if (folder / name).exists()}


def _digits_rounded_half_up(digits: int) -> int:
    """One digit dropped, rounded by it: 5 to 9 add one."""
    return digits // 10 + (1 if digits % 10 >= 5 else 0)


def real_text(value: np.float32) -> str:
    """A REAL as main10 writes it: 7 significant digits, in fixed form ("6562.800000") from 1 up
    to 10^7 and in exponent form ("5.000000E-01") otherwise. The digits come from the exact value:
    its first 18 digits rounded to 17, those cut to 8 and rounded to 7."""
    v = Decimal(float(np.float32(value)))
    if v == 0:
        return "0.000000E+00"
    sign = "-" if v < 0 else ""
    v = abs(v)
    p = v.adjusted() + 1  # digits before the point: v lies in [10^(p-1), 10^p)
    digits18 = int(v.scaleb(18 - p))  # the first 18 digits, cut
    seventeen = _digits_rounded_half_up(digits18)
    if seventeen == 10**17:
        seventeen //= 10
        p += 1
    fixed = 1 <= p <= 7
    seven = _digits_rounded_half_up(seventeen // 10**9)
    if seven == 10**7:
        seven //= 10
        p += 1
    digit = f"{seven:07d}"

    def at(position: int) -> str:
        return digit[position] if position < 7 else "0"

    if fixed:
        return sign + "".join(at(k) for k in range(p)) + "." + "".join(at(k) for k in range(p, p + 6))
    return f"{sign}{digit[0]}.{digit[1:]}E{p - 1:+03d}"


def texts_of(values: Sequence[float]) -> List[str]:
    return [real_text(np.float32(v)) for v in values]
