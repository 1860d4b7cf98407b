"""What the Python module costs beyond its engine, measured side by side in one run:

1. the shipped example (examples/halpha) synthesised through Python, run.synthesize(), against
   the same synthesis in C++ (main10_python_bench_engine): the binding's overhead as a ratio;
2. one log-likelihood evaluation of the de-blending example (seven free parameters, every one
   moved, so every profile is computed again) against one synthesis of it through Python, and
   one that moves only the continuum (no profile computed) against the same synthesis.

Each is timed in rounds that alternate the two sides; the ratios are those of the medians, with
the spread of the per-round ratios. One thread throughout.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/binding_bench.py [ROUNDS]
"""

from __future__ import annotations

import statistics
import subprocess
import sys
import time
from pathlib import Path

import numpy as np

import main10

SOURCE = Path(__file__).resolve().parents[2]
ENGINE = SOURCE / "build" / "bench" / "python" / "main10_python_bench_engine"
ROUND_SECONDS = 0.5


def per_call(call, seconds=ROUND_SECONDS):
    """The median time of one call in nanoseconds, over batches for `seconds`."""
    times = []
    end = time.perf_counter() + seconds
    while time.perf_counter() < end or not times:
        start = time.perf_counter_ns()
        for _ in range(20):
            call()
        times.append((time.perf_counter_ns() - start) / 20)
    return statistics.median(times)


def engine_per_call(folder: Path) -> float:
    out = subprocess.run([str(ENGINE), str(folder), str(ROUND_SECONDS)], capture_output=True, text=True, check=True)
    return float(out.stdout.split()[0])


def report(name, ratios, first, second):
    print(f"{name}: {statistics.median(ratios):.2f} (rounds {min(ratios):.2f} to {max(ratios):.2f}); "
          f"{statistics.median(first) / 1000:.1f} us against {statistics.median(second) / 1000:.1f} us")


def main(rounds: int) -> None:
    halpha = SOURCE / "examples" / "halpha"
    run = main10.Run.from_folder(halpha)
    python, engine = [], []
    for _ in range(rounds):
        engine.append(engine_per_call(halpha))
        python.append(per_call(lambda: run.synthesize(threads=1)))
    report("halpha synthesis, Python / C++", [p / e for p, e in zip(python, engine)], python, engine)

    deblend = main10.Run.from_folder(SOURCE / "examples" / "nii_halpha_deblend")
    free = ["1.AMPL0", "2.AMPL0", "3.AMPL0", "1.WIDTH", "2.WIDTH", "3.WIDTH", "2.SHIFT"]
    likelihood = deblend.likelihood(free, ["1.SHIFT=2.SHIFT", "3.SHIFT=2.SHIFT"], threads=1)
    rng = np.random.default_rng(5)
    points = likelihood.start * (1.0 + 0.01 * rng.standard_normal((1000, len(free))))
    points[:, 6] = rng.uniform(-0.1, 0.1, 1000)
    index = iter(range(10**12))
    every, synthesis = [], []
    for _ in range(rounds):
        every.append(per_call(lambda: likelihood(points[next(index) % 1000])))
        synthesis.append(per_call(lambda: deblend.synthesize(threads=1)))
    report("deblend log-likelihood moving every parameter / synthesis", [a / b for a, b in zip(every, synthesis)],
           every, synthesis)

    continuum = deblend.likelihood(["C0"], threads=1)
    levels = 0.001 * rng.standard_normal(1000)
    only, synthesis = [], []
    for _ in range(rounds):
        only.append(per_call(lambda: continuum([levels[next(index) % 1000]])))
        synthesis.append(per_call(lambda: deblend.synthesize(threads=1)))
    report("deblend log-likelihood moving only C0 / synthesis", [a / b for a, b in zip(only, synthesis)], only,
           synthesis)


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 5)
