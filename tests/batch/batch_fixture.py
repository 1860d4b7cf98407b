"""A synthetic survey for the tests of scripts/fit_spectra.sh: spectra made by the project's own
generator (scripts/make_synthetic_observation.py) from known parameters with Gaussian noise of
known sigma and fixed seeds, a few broken spectra, the template and the options of the batch.

The commands come from the build folder named by the environment variable KEST_BUILD, the
scripts from the checkout KEST_SOURCE (CTest sets both).
"""
import csv
import math
import os
import shutil
import subprocess
import sys

SOURCE = os.environ.get("KEST_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("KEST_BUILD", os.path.join(SOURCE, "build"))
FIT_SPECTRA = os.path.join(SOURCE, "scripts", "fit_spectra.sh")
GENERATOR = os.path.join(SOURCE, "scripts", "make_synthetic_observation.py")
MAIN10 = os.path.join(BUILD, "main10")

# The observation: an evenly spaced grid around H-alpha, noise of this sigma on a continuum near 1.
FIRST, STEP, COUNT = 6530.0, 0.25, 261
NOISE = 0.02
WAVE0 = 6562.8
SPECTRA = 50

TEMPLATE = (f"E G x 1.5 0.0 0.0 0.0 0.5 0.0 x {WAVE0} 0.0 0.0   H-alpha, Gauss emission\n"
            "W /   end of the components\n")
IMPORT_OPTIONS = "# text tables: wavelength, flux, sigma\n--columns 1,2,3\n"
FIT_OPTIONS = ("--free 1.AMPL0 --free 1.WIDTH --free 1.SHIFT\n"
               "--free C0\n"
               "--no-figure\n")
FREE = ("1.AMPL0", "1.WIDTH", "1.SHIFT", "C0")

# Broken spectra: a file that is no table, a file that does not exist, and a spectrum of three
# samples, fewer than the four free parameters (the fit refuses it).
BROKEN = {
    "spectra/not_a_table.txt": "import:",
    "spectra/missing.txt": "import:",
    "spectra/three_samples.txt": "fit:",
}


def truth(k):
    """The parameters of spectrum k on the generator's scale (observed = model flux): they
    sweep their ranges at different rates, so that no two spectra are alike."""
    return {
        "1.AMPL0": 0.3 + 0.7 * ((k * 0.37) % 1.0),
        "1.WIDTH": 1.0 + 1.5 * ((k * 0.61) % 1.0),
        "1.SHIFT": -1.0 + 2.0 * ((k * 0.23) % 1.0),
        "C0": 0.8 + 0.4 * ((k * 0.89) % 1.0),
    }


def stem(k):
    return f"s{k:03d}"


def make_spectrum(k, table):
    """Writes spectrum k as a text table (wavelength, value, sigma) through the generator."""
    folder = table + ".model"
    os.makedirs(folder)
    t = truth(k)
    with open(os.path.join(folder, "fsm.txt"), "w") as fsm:
        # Model flux 1 at flux pixel 101, 0 at pixel 1, and qdqd.txt 1 and 0: the observed
        # scale is the model's.
        fsm.write(f"truth of spectrum {k}\n1\n0\n{FIRST} {FIRST + STEP * (COUNT - 1)}\n1 {COUNT}\n"
                  f"1.0 101\n0.0 1 {t['C0']!r} 0.0 0.0 0.0\n"
                  f"E G x {t['1.WIDTH']!r} 0.0 0.0 0.0 {t['1.AMPL0']!r} {t['1.SHIFT']!r} x {WAVE0} 0.0 0.0\n"
                  "W /\n")
    with open(os.path.join(folder, "VoigtFtn.txt"), "w") as voigt:
        voigt.write("1\n0.0 10.0\n")
    with open(os.path.join(folder, "qdqd.txt"), "w") as qdqd:
        qdqd.write("1.0\n0.0\n")
    subprocess.run([sys.executable, GENERATOR, "--main10", MAIN10, "--first", str(FIRST),
                    "--step", str(STEP), "--count", str(COUNT), "--noise", str(NOISE),
                    "--seed", str(1000 + k), "--table", table, folder], check=True)
    shutil.rmtree(folder)


def make_batch(folder, count=SPECTRA):
    """A batch folder of `count` synthetic spectra and the broken ones, listed in spectra.txt
    between comments and empty lines. Returns the truths by stem."""
    os.makedirs(os.path.join(folder, "spectra"))
    lines = ["# a synthetic survey", ""]
    for k in range(count):
        make_spectrum(k, os.path.join(folder, "spectra", stem(k) + ".txt"))
        lines.append(f"spectra/{stem(k)}.txt")
    with open(os.path.join(folder, "spectra", "not_a_table.txt"), "w") as f:
        f.write("this is no spectrum\n")
    with open(os.path.join(folder, "spectra", "three_samples.txt"), "w") as f:
        f.write("6560.0 1.0 0.02\n6562.0 1.5 0.02\n6564.0 1.0 0.02\n")
    lines[2:2] = list(BROKEN)
    with open(os.path.join(folder, "spectra.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    for name, text in (("template.txt", TEMPLATE), ("import-options.txt", IMPORT_OPTIONS),
                       ("fit-options.txt", FIT_OPTIONS)):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return {stem(k): truth(k) for k in range(count)}



def copy_batch(source, target):
    """The batch's inputs alone, without runs or catalogue."""
    os.makedirs(target)
    shutil.copytree(os.path.join(source, "spectra"), os.path.join(target, "spectra"))
    for name in ("spectra.txt", "template.txt", "import-options.txt", "fit-options.txt"):
        shutil.copyfile(os.path.join(source, name), os.path.join(target, name))


def run_batch(folder, *options):
    return subprocess.run(["bash", FIT_SPECTRA, "--bin", BUILD, *options, folder],
                          capture_output=True, text=True)


def read_catalogue(folder):
    with open(os.path.join(folder, "catalogue.csv"), newline="") as f:
        return list(csv.DictReader(f))


def continuum_level(folder, name):
    """The observed value of model flux 1 that main10-import chose for the run (qdqd.txt)."""
    with open(os.path.join(folder, "runs", name, "qdqd.txt")) as f:
        return float(f.readline().split()[0])


def mean_and_spread(values):
    n = len(values)
    mean = sum(values) / n
    return mean, math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1))


if __name__ == "__main__":
    # For the cluster tests: batch_fixture.py FOLDER COUNT makes a batch folder.
    make_batch(sys.argv[1], int(sys.argv[2]))
