#!/usr/bin/env python3
"""Makes the observation FDftn.txt of a synthetic example from the example's own components.

The example folder holds fsm.txt, VoigtFtn.txt, qdqd.txt (and disc-line.dat when its disc mode
asks for one); --fsm names another file of the folder to take as fsm.txt (the true components,
when fsm.txt holds a fit's starting guesses). This script writes an evenly spaced wavelength grid
into a scratch copy of the folder, runs main10 there, takes the model on the observed scale (column 2 of RDF.txt), adds
Gaussian noise of a given standard deviation drawn from a seeded generator, and writes the
result as FDftn.txt into the example folder (through a temporary file and a rename).

The noise comes from SplitMix64 and the Box-Muller transform written out below, not from
Python's own generator, so a seed gives the same numbers on every Python version.

With --table FILE it writes a text table instead: one sample a line, its wavelength, the noisy
value and the noise's standard deviation (main10-import --columns 1,2,3 reads it), as a spectrum
of a batch fit (scripts/fit_spectra.sh).

Only the Python standard library is used. Example:
  scripts/make_synthetic_observation.py --main10 build/main10 --first 6520 --step 0.2 \
      --count 901 --noise 0.01 --seed 6563 examples/be_star_synthetic
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

INPUT_FILES = ("VoigtFtn.txt", "qdqd.txt", "disc-line.dat")
MASK64 = (1 << 64) - 1
# A uniform deviate takes the top 53 bits of a 64-bit word: the significand of a double.
UNIFORM_BITS = 53


class SplitMix64:
    """The SplitMix64 generator (Steele, Lea and Flood 2014)."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next_word(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def uniform_open(self):
        """A uniform deviate in (0, 1): never 0, so that its logarithm exists."""
        return ((self.next_word() >> (64 - UNIFORM_BITS)) + 0.5) / float(1 << UNIFORM_BITS)

    def gauss(self):
        """A standard normal deviate by the Box-Muller transform (one per two uniforms)."""
        u1 = self.uniform_open()
        u2 = self.uniform_open()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)


def fail(message, status):
    print(f"make_synthetic_observation: {message}", file=sys.stderr)
    sys.exit(status)


def wavelength_texts(first, step, count):
    # Each wavelength is computed from its index (no accumulated rounding), written to 4 decimals.
    return [f"{first + i * step:.4f}" for i in range(count)]


def model_on_observed_scale(main10, folder, fsm, waves):
    with tempfile.TemporaryDirectory(prefix="synthetic-") as scratch:
        shutil.copyfile(os.path.join(folder, fsm), os.path.join(scratch, "fsm.txt"))
        for name in INPUT_FILES:
            if os.path.exists(os.path.join(folder, name)):
                shutil.copyfile(os.path.join(folder, name), os.path.join(scratch, name))
        with open(os.path.join(scratch, "FDftn.txt"), "w") as grid:
            grid.write(f"{len(waves)} 0 0\n")
            grid.writelines(f"{w} 0.0\n" for w in waves)
        run = subprocess.run([main10], cwd=scratch, capture_output=True)
        if run.returncode != 0:
            fail(f"{folder}: main10 ended with exit status {run.returncode}: "
                 + run.stderr.decode("latin-1").strip().replace("\r\n", " "), 1)
        with open(os.path.join(scratch, "RDF.txt")) as results:
            records = results.read().split("\n")[1:]
        return [float(r.split()[1]) for r in records if r.strip()]


def main():
    parser = argparse.ArgumentParser(
        description="Write FDftn.txt of a synthetic example: its model plus seeded Gaussian noise.")
    parser.add_argument("folder", help="example folder with fsm.txt, VoigtFtn.txt and qdqd.txt")
    parser.add_argument("--main10", required=True, help="path of the main10 program")
    parser.add_argument("--first", type=float, required=True, help="first wavelength of the grid")
    parser.add_argument("--step", type=float, required=True, help="wavelength step of the grid")
    parser.add_argument("--count", type=int, required=True, help="number of samples (1 to 10000)")
    parser.add_argument("--noise", type=float, required=True,
                        help="standard deviation of the noise, in the observed scale's unit")
    parser.add_argument("--seed", type=int, required=True, help="seed of the noise generator")
    parser.add_argument("--fsm", default="fsm.txt",
                        help="the file of the folder that holds the components (default fsm.txt)")
    parser.add_argument("--table", help="write a text table of wavelength, value and noise sigma to "
                        "this file instead of FDftn.txt into the folder")
    args = parser.parse_args()
    if not 1 <= args.count <= 10000:
        parser.error("--count must lie between 1 and 10000")
    if args.step <= 0 or args.noise < 0:
        parser.error("--step must be positive and --noise not negative")
    if os.path.basename(args.fsm) != args.fsm:
        parser.error("--fsm names a file of the folder, without a directory")
    for name in (args.fsm, "VoigtFtn.txt", "qdqd.txt"):
        if not os.path.isfile(os.path.join(args.folder, name)):
            fail(f"{os.path.join(args.folder, name)}: no such file", 2)
    main10 = os.path.abspath(args.main10)
    if not os.access(main10, os.X_OK):
        fail(f"{args.main10}: not an executable program", 2)

    waves = wavelength_texts(args.first, args.step, args.count)
    model = model_on_observed_scale(main10, args.folder, args.fsm, waves)
    noise = SplitMix64(args.seed)
    target = args.table if args.table else os.path.join(args.folder, "FDftn.txt")
    handle, temporary = tempfile.mkstemp(prefix=".FDftn-", dir=os.path.dirname(os.path.abspath(target)))
    with os.fdopen(handle, "w") as out:
        if not args.table:
            out.write(f"{args.count} 0 0\n")
        for wave, value in zip(waves, model):
            sample = f"{wave} {value + args.noise * noise.gauss():.7g}"
            out.write(f"{sample} {args.noise:.7g}\n" if args.table else f"{sample}\n")
    os.chmod(temporary, 0o644)
    os.replace(temporary, target)


if __name__ == "__main__":
    main()
