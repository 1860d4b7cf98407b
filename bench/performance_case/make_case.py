#!/usr/bin/env python3
"""Writes the performance case of the benchmarks into this folder: 10000 samples from 6400 to
6700 Angstrom, 5 Voigt (V), 5 rotation-Gauss (M) and 10 simple (R, G, L) lines, and a disc-line
table of 10000 entries added before the components. Fixed seed: the files are the same on every
run. Usage: make_case.py [FOLDER]"""
import math
import random
import sys

SEED = 20261212
SAMPLES = 10000
START, STEP = 6400.0, 0.03

rng = random.Random(SEED)
folder = sys.argv[1] if len(sys.argv) > 1 else "."


def component(kind, shape, width, width2, tau, ampl, wave0, shift=0.0):
    return f"{kind} {shape} x {width:.4f} {width2:.4f} {tau:.4f} {ampl:.4f} 0.0 {shift:.4f} x {wave0:.3f} 0.0 0.0\r\n"


lines = []
for k in range(5):  # Voigt absorptions with damping wings
    lines.append(component("A", "V", rng.uniform(0.5, 2.0), rng.uniform(1.0, 5.0),
                           rng.uniform(0.3, 3.0), 0.0, 6420.0 + 60.0 * k + rng.uniform(-5, 5)))
for k in range(5):  # rotation-broadened Gauss lines, absorptions and emissions
    kind = "A" if k % 2 == 0 else "E"
    lines.append(component(kind, "M", rng.uniform(100.0, 400.0), rng.uniform(0.1, 0.5),
                           rng.uniform(0.3, 2.0), rng.uniform(0.2, 1.0),
                           6440.0 + 60.0 * k + rng.uniform(-5, 5)))
for k in range(10):  # simple shapes
    shape = "RGL"[k % 3]
    width = rng.uniform(20.0, 80.0) if shape == "R" else rng.uniform(0.05, 0.5)
    lines.append(component("A", shape, width, 0.0, rng.uniform(0.1, 1.0), 0.0,
                           6410.0 + 29.0 * k + rng.uniform(-3, 3)))

with open(f"{folder}/fsm.txt", "w", newline="") as f:
    f.write("performance case: 10000 samples, 5 V, 5 M and 10 simple lines, disc line\r\n")
    f.write("1\r\n1\r\n0 0.0 0.0\r\n0.0 0.05\r\ndisc line of 10000 entries\r\nbefore the components\r\n")
    f.write(f"{START:.1f} {START + STEP * (SAMPLES - 1):.2f}\r\n1 {SAMPLES}\r\n1.0 200\r\n")
    f.write("0.0 0 1.0 0.0 0.0 0.0\r\n")
    f.writelines(lines)
    f.write("W /\r\n")

with open(f"{folder}/disc-line.dat", "w", newline="") as f:
    f.write("10000\r\n")
    for i in range(10000):
        x = 6380.0 + 0.034 * i
        peaks = math.exp(-((x - 6545.0) / 4.0) ** 2) + math.exp(-((x - 6555.0) / 4.0) ** 2)
        f.write(f"{x:.3f} {peaks:.6f}\r\n")

with open(f"{folder}/FDftn.txt", "w", newline="") as f:
    f.write(f"{SAMPLES} 0 0\r\n")
    for i in range(SAMPLES):
        f.write(f"{START + STEP * i:.2f} {1.0 + rng.gauss(0.0, 0.01):.5f}\r\n")

with open(f"{folder}/qdqd.txt", "w", newline="") as f:
    f.write("1.0\r\n0.0\r\n")

with open(f"{folder}/VoigtFtn.txt", "w", newline="") as f:
    f.write("1\r\n0.0 100.0\r\n")
