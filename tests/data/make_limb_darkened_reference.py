#!/usr/bin/python3
"""Reference values of the limb-darkened rotation profile and its half widths.

The profile is the Gaussian of standard deviation sigma convolved with the rotation kernel of
a linearly limb-darkened disc,

    G(x) = [2 (1 - eps) sqrt(1 - x^2) + (pi eps / 2)(1 - x^2)] / [pi (1 - eps/3)],  |x| <= 1,

x = y / L, L = XC * VSINI * c1, c1 the single-precision 1/300000 (3.3333333e-06f). This
script integrates G(y/L)/L times the Gaussian density of (distance - y) over y in [-L, L]
directly, with mpmath's tanh-sinh quadrature at 40 significant digits, split at the Gaussian's
centre and 2, 4, 7, 10 and 15 sigma either side of it, and normalises by the value at the
centre. Every value is computed again at 50 digits; the two must agree to 1e-20 (at 30 digits
the far wings of the narrowest lines come out only to 3e-18).

The inputs are single-precision values (VSINI, SIGMA, EPS, XC and the sample X), taken exactly;
each sample X is the single-precision number nearest XC + offset, and the distance is X - XC.

Half widths: mpmath's findroot (Illinois, on a bracket found by scanning) of
ratio(d) = LEVEL, at 40 digits, checked to change sign within 1e-20 of the root either side.

Writes limb_darkened_profile_reference.txt and limb_darkened_halfwidth_reference.txt beside
this script. Run with the Debian python: /usr/bin/python3 make_limb_darkened_reference.py
"""
import os

import mpmath
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
mpmath.mp.dps = 40

# (VSINI km/s, SIGMA, EPS, XC); B = L / (sqrt(2) sigma) in the comment.
CASES = [
    ("150", "0.05", "0.6", "4481"),   # B = 31.7: the typical line
    ("150", "0.05", "0", "4481"),
    ("150", "0.05", "1", "4481"),
    ("120", "0.1", "0.6", "5000"),    # B = 14.1
    ("120", "0.08", "0.3", "5000"),   # B = 17.7
    ("50", "0.5", "0.6", "6562.8"),   # B = 1.55
    ("20", "0.3", "1", "5000"),       # B = 0.79
    ("7", "0.25", "0.6", "5000"),     # B = 0.33
    ("3", "0.4", "0.6", "5000"),      # B = 0.088
    ("1", "0.5", "0.8", "6000"),      # B = 0.028
    ("400", "0.01", "0.6", "6000"),   # B = 566
    ("300", "0.002", "0.9", "4000"),  # B = 1414
]

# Offsets from the centre: fractions of L, and L plus multiples of sigma.
L_FRACTIONS = ["0", "0.25", "0.5", "0.9", "0.99"]
SIGMA_STEPS_FROM_EDGE = ["-2", "-0.5", "0", "0.5", "2", "5", "8"]

LEVELS = ["0.5", "0.1", "0.9", "0.01", "1e-6"]

# Values below this are left out: the profile is stored as a REAL, whose normal range ends at
# 1.2e-38.
SMALLEST_VALUE = mpmath.mpf("1e-35")


def single(text):
    """The single-precision number of a decimal text, as an exact mpf."""
    return mpmath.mpf(float(np.float32(text)))


INVERSE_LIGHT_SPEED = mpmath.mpf(float(np.float32(1.0 / 300000.0)))


class Line:
    def __init__(self, vsini, sigma, eps, xc):
        self.L = xc * vsini * INVERSE_LIGHT_SPEED
        self.sigma = sigma
        self.eps = eps
        self.centre = None

    def kernel(self, y):
        x2 = (y / self.L) ** 2
        if x2 >= 1:
            return mpmath.mpf(0)
        e = self.eps
        return (2 * (1 - e) * mpmath.sqrt(1 - x2) + mpmath.pi * e / 2 * (1 - x2)) / (
            mpmath.pi * (1 - e / 3) * self.L)

    def density(self, distance):
        s = self.sigma
        gauss = lambda w: mpmath.exp(-(w * w) / (2 * s * s)) / (s * mpmath.sqrt(2 * mpmath.pi))
        points = {-self.L, self.L}
        for k in (0, 2, -2, 4, -4, 7, -7, 10, -10, 15, -15):
            p = distance + k * s
            if -self.L < p < self.L:
                points.add(p)
        points = sorted(points)
        return mpmath.quad(lambda y: self.kernel(y) * gauss(distance - y), points, maxdegree=8)

    def ratio(self, distance):
        if self.centre is None:
            self.centre = self.density(0)
        return self.density(distance) / self.centre


def checked(compute):
    """compute() at 40 digits, checked against 50 digits."""
    with mpmath.workdps(50):
        fine = compute()
    with mpmath.workdps(40):
        value = compute()
    if abs(value - fine) > mpmath.mpf("1e-20") * abs(fine):
        raise SystemExit(f"reference not converged: {value} against {fine}")
    return value


def fmt(value):
    return mpmath.nstr(value, 25, min_fixed=-5, max_fixed=5)


def make_profile_table():
    rows = []
    for vsini_t, sigma_t, eps_t, xc_t in CASES:
        vsini, sigma, eps, xc = (single(t) for t in (vsini_t, sigma_t, eps_t, xc_t))
        line = Line(vsini, sigma, eps, xc)
        offsets = [line.L * mpmath.mpf(f) for f in L_FRACTIONS]
        offsets += [line.L + sigma * mpmath.mpf(k) for k in SIGMA_STEPS_FROM_EDGE]
        samples = sorted({np.float32(float(xc + o)) for o in offsets})
        for x in samples:
            distance = mpmath.mpf(float(x)) - xc
            value = checked(lambda: Line(vsini, sigma, eps, xc).ratio(distance))
            if value < SMALLEST_VALUE:
                continue
            rows.append(f"{vsini_t} {sigma_t} {eps_t} {xc_t} {repr(float(x))} {fmt(value)}")
    with open(os.path.join(HERE, "limb_darkened_profile_reference.txt"), "w") as out:
        out.write("# VSINI SIGMA EPS XC X ratio: the normalised limb-darkened rotation profile at X\n")
        out.write("# (single-precision inputs), from make_limb_darkened_reference.py\n")
        out.write("\n".join(rows) + "\n")


def crossing(line, level):
    f = lambda d: line.ratio(d) - level
    step = (line.L + 3 * line.sigma) / 16
    lo = mpmath.mpf(0)
    hi = step
    while f(hi) > 0:
        lo, hi = hi, hi + step
    hw = mpmath.findroot(f, (lo, hi), solver="illinois", verify=False)
    # The profile falls through the level within 1e-20 of hw on either side.
    if not (f(hw * (1 - mpmath.mpf("1e-20"))) > 0 > f(hw * (1 + mpmath.mpf("1e-20")))):
        raise SystemExit(f"half width not bracketed to 1e-20: {hw}")
    return hw


def make_halfwidth_table():
    rows = []
    for vsini_t, sigma_t, eps_t, xc_t in CASES[::2]:
        vsini, sigma, eps, xc = (single(t) for t in (vsini_t, sigma_t, eps_t, xc_t))
        for level_t in LEVELS:
            level = single(level_t)
            hw = crossing(Line(vsini, sigma, eps, xc), level)
            rows.append(f"{level_t} {vsini_t} {sigma_t} {eps_t} {xc_t} {fmt(hw)}")
    with open(os.path.join(HERE, "limb_darkened_halfwidth_reference.txt"), "w") as out:
        out.write("# LEVEL VSINI SIGMA EPS XC HW: the distance at which the profile falls to LEVEL\n")
        out.write("# (single-precision inputs), from make_limb_darkened_reference.py\n")
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    make_profile_table()
    make_halfwidth_table()
