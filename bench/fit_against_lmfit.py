#!/usr/bin/python3
"""The fit of the SDSS A star's H-alpha line, side by side in one run: main10-fit with the exact
Voigt shape F, main10-fit with the quadrature shape V, and the same model fitted by lmfit (MINPACK's
Levenberg-Marquardt) with scipy's Faddeeva function. For each: the model evaluations (those of the
finite-difference derivatives included; main10-fit reuses a component's profile where a
derivative does not change it, so it also counts the profiles it computed), the wall time, chi^2
and the fitted values; then the ratios F/lmfit and V/F, and the differences of chi^2.

The run folder is made from tests/data/fits/sdssAstar.fits by main10-import (6450 to 6680
Angstrom in air, with the SDSS 1-sigma uncertainties), with one absorption at H-alpha on a
sloped continuum. Two cases: free TAU, WIDTH (sigma), WIDTH2 (the damping ratio a, bounded by
the Voigt limits 0.01 to 10 that the import writes, as main10-fit's warning advises), SHIFT, C0
and C1, where the star's Lorentzian wings take a to its upper bound; and the same with a held
at 2, where every parameter ends inside.
The lmfit model is main10's: CONT = C0 + C1 t (t = wavelength / 1000) times exp(-TAU p), with
p = H(a, v)/H(a, 0), v = (x - centre) sqrt(GW) / H(a, 0), GW = 1/(2 sigma^2), H(a, v) = Re w(v + ia);
the residuals are (model - observation on the model flux scale) / (sigma on that scale).

main10-fit's fit is timed in process on one thread (build/bench/kest_bench, BM_FitRunFolder: the
fit alone, as lmfit's is timed in process), and its whole command too (reading its files, the
checks of its warnings, whose extra evaluations its report counts apart, and writing its
reports). Each is run REPEATS times and the median wall time kept.

Usage: bench/fit_against_lmfit.py BUILD_FOLDER   (main10-import and main10-fit are found there)
Only for the benchmark: lmfit, scipy and numpy are Debian's (python3-lmfit, python3-scipy).
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import lmfit
import numpy as np
from scipy.special import wofz

REPEATS = 5
WINDOW = "6450:6680"
FITS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "fits", "sdssAstar.fits")
# The start: an H-alpha absorption of sigma 10 Angstrom and damping ratio 5 on a continuum that
# falls from 1.1 to 1.0 of the median flux over the window.
START = {"TAU": 0.4, "WIDTH": 10.0, "WIDTH2": 5.0, "SHIFT": 0.0, "C0": 4.3, "C1": -0.5}
WAVE0 = 6562.8
DAMPING_BOUNDS = (0.01, 10.0)
FIXED_DAMPING = 2.0
FREE = ["--free", "1.TAU", "--free", "1.WIDTH", "--free", "1.SHIFT", "--free", "C0", "--free", "C1"]


def make_folder(build, folder):
    subprocess.run([os.path.join(build, "main10-import"), FITS, "--folder", folder, "--window", WINDOW,
                    "--air", "--init"], check=True, capture_output=True)


def write_fsm(folder, shape, damping):
    with open(os.path.join(folder, "fsm.txt")) as f:
        lines = f.read().split("\n")
    header = lines[:7]
    # The seventh record: FREF2, its pixel, then the continuum C0 C1 C2 C3.
    fields = header[6].split()
    header[6] = f"{fields[0]} {fields[1]} {START['C0']} {START['C1']} 0.0 0.0"
    record = (f"A {shape} x {START['WIDTH']} {damping} {START['TAU']} 0.0 0.0 {START['SHIFT']} x "
              f"{WAVE0} 0.0 0.0  H-alpha")
    with open(os.path.join(folder, "fsm.txt"), "w") as f:
        f.write("\r\n".join(header + [record, "W G x 1.0 0.0 0.0 0.0 0.0 0.0 x 6564.4 0.0 0.0"]) + "\r\n")


def run_main10_fit(build, folder, shape, damping_free):
    write_fsm(folder, shape, START["WIDTH2"] if damping_free else FIXED_DAMPING)
    free = FREE + (["--free", "1.WIDTH2=%g:%g" % DAMPING_BOUNDS] if damping_free else [])
    arguments = free + ["--threads", "1"]
    # The whole command, as a user runs it.
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        subprocess.run([os.path.join(build, "main10-fit"), *arguments, "--no-figure"], cwd=folder, check=True,
                       capture_output=True)
        times.append(time.perf_counter() - start)
    with open(os.path.join(folder, "fit-report.json")) as f:
        report = json.load(f)
    # The fit alone, in process (bench/fit_bench.cpp, BM_FitRunFolder).
    environment = dict(os.environ, KEST_FIT_FOLDER=folder, KEST_FIT_ARGUMENTS=" ".join(arguments))
    bench = subprocess.run([os.path.join(build, "bench", "kest_bench"), "--benchmark_filter=BM_FitRunFolder",
                            "--benchmark_format=json", f"--benchmark_repetitions={REPEATS}",
                            "--benchmark_report_aggregates_only=true"], env=environment, check=True,
                           capture_output=True, text=True)
    median = next(b for b in json.loads(bench.stdout)["benchmarks"] if b.get("aggregate_name") == "median")
    values = {p["name"]: p["fitted"] for p in report["free_parameters"]}
    return {"evaluations": report["model_evaluations"], "profiles": report["profiles_computed"],
            "seconds": median["real_time"] / 1000.0,
            "command_seconds": statistics.median(times), "chi2": report["chi2"], "values": values,
            "warnings": [w["kind"] for w in report["warnings"]]}


def read_observation(folder):
    """The samples on the model flux scale and their sigma there, as main10-fit takes them."""
    with open(os.path.join(folder, "qdqd.txt")) as f:
        QREF1, QREF2 = (float(f.readline().split()[0]) for _ in range(2))
    with open(os.path.join(folder, "fsm.txt")) as f:
        records = f.read().split("\n")
    FREF1, FREF2 = float(records[5].split()[0]), float(records[6].split()[0])
    FPERQ = (FREF1 - FREF2) / (QREF1 - QREF2)
    x, y, sigma = [], [], []
    with open(os.path.join(folder, "FDftn.txt")) as f:
        count = int(f.readline().split()[0])
        for _ in range(count):
            fields = f.readline().split()
            x.append(float(fields[0]))
            y.append((float(fields[1]) - QREF2) * FPERQ + FREF2)
            sigma.append(float(fields[2]) * abs(FPERQ))
    return np.array(x), np.array(y), np.array(sigma)


def voigt_ratio(offset, sigma, a):
    """main10's F profile: H(a, v)/H(a, 0) with v = offset sqrt(GW) / H(a, 0)."""
    centre = wofz(1j * a).real
    v = offset * np.sqrt(1.0 / (2.0 * sigma * sigma)) / centre
    return wofz(v + 1j * a).real / centre


def fit_lmfit(x, y, sigma, damping_free):
    t = x * 0.001

    def residual(p):
        v = p.valuesdict()
        model = (v["C0"] + v["C1"] * t) * np.exp(-v["TAU"] * voigt_ratio(x - (WAVE0 + v["SHIFT"]), v["WIDTH"],
                                                                         v["WIDTH2"]))
        return (model - y) / sigma

    times, result = [], None
    for _ in range(REPEATS):
        params = lmfit.Parameters()
        for name, value in START.items():
            params.add(name, value=value)
        if damping_free:
            params["WIDTH2"].set(min=DAMPING_BOUNDS[0], max=DAMPING_BOUNDS[1])
        else:
            params["WIDTH2"].set(value=FIXED_DAMPING, vary=False)
        start = time.perf_counter()
        result = lmfit.minimize(residual, params, method="leastsq")
        times.append(time.perf_counter() - start)
    # Each evaluation computes the profile at every sample.
    return {"evaluations": result.nfev, "profiles": result.nfev, "seconds": statistics.median(times),
            "command_seconds": None,
            "chi2": result.chisqr, "values": {k: p.value for k, p in result.params.items()}, "warnings": []}


def compare(build, folder, damping_free):
    F = run_main10_fit(build, folder, "F", damping_free)
    V = run_main10_fit(build, folder, "V", damping_free)
    lm = fit_lmfit(*read_observation(folder), damping_free)
    names = ["TAU", "WIDTH", "WIDTH2", "SHIFT", "C0", "C1"]
    print(f"{'fit':<22} {'models':>7} {'profiles':>8} {'fit s':>8} {'command s':>9} {'chi^2':>12}  " +
          " ".join(f"{n:>9}" for n in names))
    for label, r in (("main10-fit, shape F", F), ("main10-fit, shape V", V), ("lmfit, Faddeeva", lm)):
        values = [r["values"].get(n if n.startswith("C") else "1." + n, r["values"].get(n)) for n in names]
        command = "-" if r["command_seconds"] is None else "%.4f" % r["command_seconds"]
        print(f"{label:<22} {r['evaluations']:>7} {r['profiles']:>8} {r['seconds']:>8.4f} {command:>9} "
              f"{r['chi2']:>12.6f}  " +
              " ".join("%9s" % ("-" if v is None else "%.5g" % v) for v in values))
    for label, a, b in (("F / lmfit", F, lm), ("V / F    ", V, F)):
        print(f"{label}: models {a['evaluations'] / b['evaluations']:.3g}, profiles {a['profiles'] / b['profiles']:.3g}, "
              f"fit wall time {a['seconds'] / b['seconds']:.3g}, chi^2 {a['chi2'] - b['chi2']:+.4f}")
    print("warnings: F " + (", ".join(F["warnings"]) or "none") + "; V " + (", ".join(V["warnings"]) or "none"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="fit-against-lmfit-") as folder:
        make_folder(build, folder)
        print("H-alpha of the SDSS A star, damping ratio free within %g to %g:" % DAMPING_BOUNDS)
        compare(build, folder, True)
        print("\nThe same with the damping ratio held at %g:" % FIXED_DAMPING)
        compare(build, folder, False)


if __name__ == "__main__":
    main()
