"""Type hints of main10._engine, the compiled part of main10 (src/python). The Python layer
hands a run over as a dict (src/python/run_conversion.hpp gives its keys) and gets plain values
back; every error is raised as one of main10's exceptions (main10._errors)."""

from typing import Any, Callable, Dict, List, Optional, Sequence, Tuple

import numpy as np

RunDict = Dict[str, Any]

def read_folder(path: str) -> RunDict: ...
def folder_texts(run: RunDict) -> Dict[str, str]: ...
def write_folder(run: RunDict, path: str, replace: bool) -> None: ...
def synthesize(run: RunDict, threads: int) -> Dict[str, Any]: ...
def fit(
    run: RunDict,
    free: Sequence[str],
    ties: Sequence[str],
    windows: Sequence[str],
    max_iterations: int,
    threads: int,
    progress: Optional[Callable[[Dict[str, Any]], None]],
    velocity_ties: Sequence[str],
    restarts: int,
    seed: int,
) -> Tuple[str, str]: ...

class Likelihood:
    def __init__(
        self, run: RunDict, free: Sequence[str], ties: Sequence[str], windows: Sequence[str], threads: int
    ) -> None: ...
    def chi2(self, values: np.ndarray) -> float: ...
    @property
    def names(self) -> List[str]: ...
    @property
    def start(self) -> List[float]: ...
    @property
    def bounds(self) -> List[Tuple[float, float]]: ...
    @property
    def weighted(self) -> bool: ...
    @property
    def samples_used(self) -> int: ...

def import_spectrum(
    path: str,
    row: Optional[int],
    error_row: Optional[int],
    columns: Optional[Tuple[int, ...]],
    window: Optional[Tuple[float, float]],
    air: bool,
    vacuum: bool,
) -> Dict[str, Any]: ...
def starting_run(
    wavelength: np.ndarray, flux: np.ndarray, sigma: Optional[np.ndarray], title: Optional[str], notes: Dict[str, str]
) -> RunDict: ...
