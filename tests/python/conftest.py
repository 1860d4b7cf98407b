"""Fixtures of the Python module's tests: a fresh temporary folder per test (pytest's tmp_path)
and copies of the examples in it. The module comes from PYTHONPATH (build/python); the programs
it is compared with from MAIN10, MAIN10_FIT and MAIN10_IMPORT (CTest sets all of them)."""

from __future__ import annotations

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

from main10_files import copy_example  # noqa: E402


@pytest.fixture
def example(tmp_path):
    """A function that copies an example into the test's temporary folder and returns its path."""
    return lambda name: copy_example(name, tmp_path)
