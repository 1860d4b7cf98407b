"""The engine computes with the GIL released: two Python threads synthesising two runs give the
values of one after the other, and a Python thread goes on while another synthesises."""

from __future__ import annotations

import threading
import time

import numpy as np

import main10
from main10_files import EXAMPLES


def columns(synthesis: main10.Synthesis):
    return [c for file in synthesis.result_files().values() for c in file]


def test_two_threads_synthesising_two_runs_give_the_values_of_one_after_the_other():
    runs = [main10.Run.from_folder(EXAMPLES / name) for name in ("sun_mgb", "every_kind_disc2")]
    alone = [columns(run.synthesize()) for run in runs]
    together = [[], []]

    def synthesise(k):
        for _ in range(5):
            together[k].append(columns(runs[k].synthesize()))

    threads = [threading.Thread(target=synthesise, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(2):
        assert len(together[k]) == 5
        for each in together[k]:
            assert all(np.array_equal(a, b) for a, b in zip(each, alone[k]))


def test_two_threads_evaluating_two_likelihoods_give_the_values_of_one_after_the_other():
    run = main10.Run.from_folder(EXAMPLES / "nii_halpha_deblend")
    points = np.random.default_rng(7).uniform([0.5, 2.0], [1.5, 3.0], size=(50, 2))
    alone = [run.likelihood(["2.AMPL0", "2.WIDTH"])(p) for p in points]
    likelihoods = [run.likelihood(["2.AMPL0", "2.WIDTH"]) for _ in range(2)]
    together = [[], []]

    def evaluate(k):
        together[k] = [likelihoods[k](p) for p in points]

    threads = [threading.Thread(target=evaluate, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together[0] == alone and together[1] == alone


def test_a_python_thread_goes_on_while_another_synthesises():
    # A run whose synthesis takes a while: six Voigt components over 10000 samples, on one thread.
    run = main10.Run.from_folder(EXAMPLES / "sun_mgb")
    w = np.linspace(5164.0, 5186.0, 10000)
    run.observation = main10.Spectrum(w, np.ones_like(w))
    run.components = [c.copy() for c in run.components if c.shape == "V"] * 2
    worker = threading.Thread(target=lambda: run.synthesize(threads=1))

    # While the worker is in the engine this thread keeps running: the longest pause between two
    # of its steps is a small part of the synthesis. Were the GIL held there, the pause would
    # last the whole synthesis.
    start = last = time.perf_counter()
    longest_pause = 0.0
    worker.start()
    while worker.is_alive():
        now = time.perf_counter()
        longest_pause = max(longest_pause, now - last)
        last = now
    duration = last - start
    assert duration > 0.05, "the synthesis is too short to tell"
    assert longest_pause < duration / 2
