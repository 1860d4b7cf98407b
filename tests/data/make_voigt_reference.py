#!/usr/bin/python3
"""Reference values of the Voigt function H(a, v) and of its level crossings, computed with
mpmath at 40 significant digits, independently of libcerf.

    H(a, v) = Re w(v + i a),   w(z) = exp(-z^2) erfc(-i z),

checked against H's integral form (a/pi) * integral of exp(-t^2)/((v - t)^2 + a^2) dt at a few
points and against the same values at 60 digits everywhere. Re w loses digits where it is small
beside Im w (about a/v of them: some 8 at a = 1e-3, v = 1e4), so the written 25 digits are those
the 60-digit values confirm.

Writes, beside this script:
  voigt_H_mpmath.txt          a v H            (a, v exact doubles; H to 25 digits)
  voigt_level_mpmath.txt      a level v H(a,0) (a, level exact REAL values; v where
                              H(a, v)/H(a, 0) = level, and the centre value, to 25 digits)

Run: /usr/bin/python3 tests/data/make_voigt_reference.py   (mpmath 1.2.1, numpy)
"""
import os

import mpmath
import numpy

DIGITS = 40
CHECK_DIGITS = 60
WRITTEN_DIGITS = 25
HERE = os.path.dirname(os.path.abspath(__file__))


def voigt_H(a, v):
    z = mpmath.mpc(v, a)
    return mpmath.re(mpmath.exp(-z * z) * mpmath.erfc(-1j * z))


def voigt_H_integral(a, v):
    a = mpmath.mpf(a)
    v = mpmath.mpf(v)
    f = lambda t: mpmath.exp(-t * t) / ((v - t) ** 2 + a * a)
    # Split at the Lorentz peak t = v and around the Gaussian core so quad resolves both.
    points = sorted({-mpmath.inf, -8, v - 10 * a, v, v + 10 * a, 8, mpmath.inf})
    return a / mpmath.pi * mpmath.quad(f, points)


def exact_float32(x):
    return float(numpy.float32(x))


def function_table():
    a_values = [0.0, 1e-3, 3e-3, 1e-2, 3e-2, 0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0, 300.0, 1e3]
    v_values = [0.0, 1e-3, 0.1, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 15.0,
                20.0, 30.0, 50.0, 100.0, 200.0, 500.0, 1e3, 2e3, 5e3, 1e4]
    rows = []
    for a in a_values:
        for v in v_values:
            mpmath.mp.dps = CHECK_DIGITS
            check = voigt_H(a, v)
            mpmath.mp.dps = DIGITS
            H = voigt_H(a, v)
            if a == 0.0:
                assert H == mpmath.exp(-mpmath.mpf(v) ** 2), (a, v)
            assert abs(H - check) <= mpmath.mpf(10) ** -WRITTEN_DIGITS * abs(check), (a, v)
            rows.append((a, v, H))
    # The integral form at a few points of the core and the wings.
    mpmath.mp.dps = DIGITS
    for a, v in [(1e-3, 1.0), (0.1, 3.0), (1.0, 0.5), (1.0, 20.0), (30.0, 5.0), (1e3, 1e4)]:
        by_integral = voigt_H_integral(a, v)
        assert abs(voigt_H(a, v) / by_integral - 1) < mpmath.mpf(10) ** -25, (a, v)
    return rows


def level_crossing(a, level):
    centre = voigt_H(a, 0)
    f = lambda v: voigt_H(a, v) / centre - level
    hi = mpmath.mpf(1)
    while f(hi) > 0:
        hi *= 2
    v = mpmath.findroot(f, (hi / 2 if f(hi / 2) > 0 else mpmath.mpf(0), hi), solver='anderson')
    assert abs(f(v)) < mpmath.mpf(10) ** (10 - DIGITS), (a, level)
    return v, centre


def level_table():
    a_values = [0.0, 1e-3, 0.5, 1.0, 9.1, 100.0]
    levels = [0.5, 0.6931472, 0.1, 0.9, 1e-3]
    rows = []
    mpmath.mp.dps = DIGITS
    for a in map(exact_float32, a_values):
        for level in map(exact_float32, levels):
            v, centre = level_crossing(a, level)
            rows.append((a, level, v, centre))
    return rows


def main():
    with open(os.path.join(HERE, 'voigt_H_mpmath.txt'), 'w') as out:
        for a, v, H in function_table():
            out.write(f'{a!r} {v!r} {mpmath.nstr(H, WRITTEN_DIGITS, min_fixed=1, max_fixed=0)}\n')
    with open(os.path.join(HERE, 'voigt_level_mpmath.txt'), 'w') as out:
        for a, level, v, centre in level_table():
            out.write(f'{a!r} {level!r} {mpmath.nstr(v, WRITTEN_DIGITS, min_fixed=1, max_fixed=0)} '
                      f'{mpmath.nstr(centre, WRITTEN_DIGITS, min_fixed=1, max_fixed=0)}\n')


if __name__ == '__main__':
    main()
