"""Errors as exceptions: for each kind of bad input the module raises what main10 (or
main10-fit) reports for the same inputs, with its code and message; an error stop carries the
bytes main10 leaves in ERROR.TXT. Never a crash."""

from __future__ import annotations

import math
import warnings

import numpy as np
import pytest

import main10
from main10_files import run_program

HEADER = """Bad inputs, one at a time
1
0
6550.0 6575.0
1 26
1.0 400
0.0 0 1.0 0.0 0.0 0.0
"""
GOOD_RECORD = "A G x 1.5 0.0 0.4 0.0 0.0 0.0 x 6562.0 0.0 0.0   a good record\n"


def base_folder(folder, records=GOOD_RECORD + "W /\n", header=HEADER, qdqd="1.0\n0.0\n"):
    folder.mkdir()
    (folder / "VoigtFtn.txt").write_text("1\n0.01 5.0\n")
    (folder / "qdqd.txt").write_text(qdqd)
    (folder / "fsm.txt").write_text(header + records)
    samples = [f"{6550.0 + i} {1.0 - 0.02 * (i % 5)}" for i in range(26)]
    (folder / "FDftn.txt").write_text("26 0 0\n" + "\n".join(samples) + "\n")
    return folder


def failure_report(stderr: bytes):
    """main10's failure report on standard error: its code and its message line."""
    lines = stderr.decode().split("\r\n")
    head = next(line for line in lines if line.startswith("run-time error "))
    message = lines[lines.index(head) + 1]
    assert message.startswith("- ")
    return head.split()[2].rstrip(":"), message[2:]


# Each case: the folder's files as main10 gets them, and what main10 does with them.
FAULTS = [
    # name, records, header, qdqd, code, record
    ("zero Gaussian width", "A G x 0.0 0.0 0.4 0.0 0.0 0.0 x 6562.0 0.0 0.0\n", HEADER, "1.0\n0.0\n", "M6103", 1),
    ("overflowing absorption", GOOD_RECORD + "A G x 1.5 0.0 -1.0e30 0.0 0.0 0.0 x 6562.0 0.0 0.0\n", HEADER,
     "1.0\n0.0\n", "M6104", 2),
    ("rotation of v sin i 0", "A R x 0.0 0.0 0.4 0.0 0.0 0.0 x 6562.0 0.0 0.0\n", HEADER, "1.0\n0.0\n", "M6103", 1),
    ("equal observed reference values", GOOD_RECORD, HEADER, "1.0\n1.0\n", "M6103", None),
    ("a zero width after an applied record", GOOD_RECORD + "I G x 0.0 0.0 0.4 0.0 0.0 0.0 x 6562.0 0.0 0.0\n",
     HEADER, "1.0\n0.0\n", "M6103", 2),
    # Faults while the result files are written: a model of 1.5 on an observed scale of 3e38 per
    # model flux unit (RDF.txt), and wavelength pixels beyond the INTEGER range (RDF2.txt).
    ("an observed scale that overflows", "E G x 1.5 0.0 0.0 0.0 0.5 0.0 x 6562.0 0.0 0.0\n", HEADER,
     "3.0e38\n0.0\n", "M6104", None),
    ("absurd calibration points", GOOD_RECORD, HEADER.replace("6550.0 6575.0\n1 26", "6550.0 6550.001\n1 2000000000"),
     "1.0\n0.0\n", "M6101", None),
]


@pytest.mark.parametrize("name, records, header, qdqd, code, record", FAULTS, ids=[f[0] for f in FAULTS])
def test_a_floating_point_fault_is_main10s_failure(tmp_path, name, records, header, qdqd, code, record):
    folder = base_folder(tmp_path / "run", records, header, qdqd)
    shown = run_program("main10", folder)
    assert shown.status == 1
    assert failure_report(shown.stderr) == (code, shown_message(code))

    with pytest.raises(main10.FloatingPointFault) as raised:
        main10.Run.from_folder(folder).synthesize()
    assert (raised.value.code, raised.value.message) == failure_report(shown.stderr)
    assert raised.value.record == record
    assert isinstance(raised.value, ArithmeticError)


def shown_message(code: str) -> str:
    return {"M6101": "floating-point error: invalid", "M6103": "floating-point error: divide by zero",
            "M6104": "floating-point error: overflow"}[code]


STOPS = [
    # name, records, header, record
    ("unknown shape", "A g x 1.5 0.0 0.4 0.0 0.0 0.0 x 6562.0 0.0 0.0\n", HEADER, 1),
    ("negative rotation-Gauss integrand", GOOD_RECORD + "A M x -50.0 0.5 0.4 0.0 0.0 0.0 x 6562.0 0.0 0.0\n",
     HEADER, 2),
    ("flux pixels of one pixel", GOOD_RECORD, HEADER.replace("1.0 400\n0.0 0 ", "1.0 400\n0.0 400 "), None),
    ("equal reference wavelengths", GOOD_RECORD, HEADER.replace("6550.0 6575.0", "6550.0 6550.0"), None),
]


@pytest.mark.parametrize("name, records, header, record", STOPS, ids=[s[0] for s in STOPS])
def test_an_error_stop_carries_main10s_error_report(tmp_path, name, records, header, record):
    folder = base_folder(tmp_path / "run", records, header)
    shown = run_program("main10", folder)
    assert shown.status == 1
    report = (folder / "ERROR.TXT").read_bytes().decode()

    with pytest.raises(main10.RunStop) as raised:
        main10.Run.from_folder(folder).synthesize()
    assert raised.value.report == report
    assert raised.value.message == "\n".join(line[1:] for line in report.split("\r\n")[:-1])
    assert raised.value.code is None and raised.value.record == record


def test_a_solver_that_gives_up_warns_with_main10s_report_and_the_run_goes_on(tmp_path):
    folder = base_folder(tmp_path / "run", "A V x 0.1 2.0 100.0 0.0 0.0 0.0 x 6562.0 0.0 0.0\n")
    shown = run_program("main10", folder)
    assert shown.status == 0
    report = (folder / "ERROR.TXT").read_bytes().decode()
    assert "NO converge" in report

    with pytest.warns(main10.HalfWidthWarning, match="NO converge after"):
        synthesis = main10.Run.from_folder(folder).synthesize()
    assert synthesis.reports == [report]
    assert synthesis.component(1).half_width_converged is False


def test_a_record_main10_cannot_read_is_its_read_failure(tmp_path):
    folder = base_folder(tmp_path / "run", "A G x 1.5 0.0 0.4x 0.0 0.0 0.0 x 6562.0 0.0 0.0\n")
    code, message = failure_report(run_program("main10", folder).stderr)
    assert code == "F6103"
    with pytest.raises(main10.InputError) as raised:
        main10.Run.from_folder(folder)
    assert raised.value.code == code
    assert raised.value.message == f"{folder}/fsm.txt: {message}"


def test_a_missing_file_is_named(tmp_path):
    folder = base_folder(tmp_path / "run")
    (folder / "qdqd.txt").unlink()
    with pytest.raises(main10.InputError, match="qdqd.txt: no such file") as raised:
        main10.Run.from_folder(folder)
    assert raised.value.code == "F6416"
    assert not (folder / "qdqd.txt").exists()


def test_a_spectrum_longer_than_main10_takes_stops_it(tmp_path):
    run = main10.Run.from_folder(base_folder(tmp_path / "run"))
    wavelengths = np.linspace(6550.0, 6575.0, 10001)
    run.observation = main10.Spectrum(wavelengths, np.ones_like(wavelengths))
    run.to_folder(tmp_path / "long")
    shown = run_program("main10", tmp_path / "long")
    assert shown.status == 1 and b"TOO LONG DATA FILE" in shown.stdout
    with pytest.raises(main10.RunStop, match="TOO LONG DATA FILE"):
        run.synthesize()
    with pytest.raises(main10.InputError, match="10001 is more than the 10000 samples") as raised:
        main10.fit(run, free=["1.TAU"])
    assert raised.value.code == "F6100"


@pytest.mark.parametrize("change, message", [
    (lambda run: setattr(run.observation, "flux", run.observation.flux[:-1]), "flux: 25 values for 26 wavelengths"),
    (lambda run: setattr(run.observation, "sigma", np.ones(27)), "sigma: 27 values for 26 wavelengths"),
    (lambda run: setattr(run.observation, "wavelength", np.ones((26, 1))), "wavelength: not a one-dimensional"),
    (lambda run: setattr(run.disc, "mode", "1"), "NDISC=0 lies outside 1 to 10000"),
    (lambda run: setattr(run.observation, "flux", np.full(26, np.nan)), r"flux\[0\]: not a finite number"),
    (lambda run: run.components.append("A G x 1.5"), "record 2: 'A G x 1.5' is not a Component"),
])
def test_values_no_input_file_could_carry_are_refused(tmp_path, change, message):
    run = main10.Run.from_folder(base_folder(tmp_path / "run"))
    change(run)
    for attempt in (run.synthesize, lambda: run.to_folder(tmp_path / "out"), lambda: main10.fit(run, ["1.TAU"])):
        with pytest.raises(main10.InputError, match=message):
            attempt()
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("assign, code", [
    (lambda c: setattr(c, "tau", 1e39), "F6104"),
    (lambda c: setattr(c, "tau", math.nan), "F6103"),
    (lambda c: setattr(c, "tau", "0.5"), None),
    (lambda c: setattr(c, "kind", "AB"), None),
    (lambda c: setattr(c, "shape", "é"), None),
    (lambda c: setattr(c, "label", "two\nlines"), None),
])
def test_a_field_refuses_what_no_record_holds(assign, code):
    component = main10.Component("A", "G", width=1.5, tau=0.4, wave0=6562.0)
    before = component.copy()
    with pytest.raises(main10.InputError) as raised:
        assign(component)
    assert component == before
    if code is not None:
        assert raised.value.code == code


def test_a_field_holds_the_real_main10_holds():
    component = main10.Component("A", "G", width=1.5, tau=0.1, wave0=6562.8)
    assert component.tau == float(np.float32(0.1)) != 0.1
    assert component.wave0 == float(np.float32(6562.8))


def test_a_fault_at_a_trial_point_is_main10s_fault_there(example):
    # The de-blending example's H-alpha with a zero Gaussian width: main10 divides by zero.
    folder = example("nii_halpha_deblend")
    run = main10.Run.from_folder(folder)
    likelihood = run.likelihood(["2.WIDTH", "2.AMPL0"])
    with pytest.raises(main10.FloatingPointFault) as raised:
        likelihood([0.0, 1.0])
    assert (raised.value.code, raised.value.record) == ("M6103", 2)
    assert run.likelihood(["2.WIDTH", "2.AMPL0"], fault_value=-math.inf)([0.0, 1.0]) == -math.inf
    with pytest.raises(main10.InputError, match="3 values for 2 free parameters"):
        likelihood([1.0, 1.0, 1.0])

    run.components[1].width = 0.0
    run.to_folder(folder, replace=True)
    assert failure_report(run_program("main10", folder).stderr)[0] == "M6103"


@pytest.mark.parametrize("free, ties, kind", [
    (["1.AMPL"], [], "input"),
    (["1.TAUX"], [], "input"),
    (["1.TAU=1:0"], [], "input"),
    (["9.TAU"], [], "input"),
    (["1.TAU"], ["1.TAU=1.TAU"], "input"),
    ([], [], "input"),
])
def test_a_fit_that_cannot_be_made_says_what_main10_fit_says(tmp_path, free, ties, kind):
    folder = base_folder(tmp_path / "run")
    arguments = [a for f in free for a in ("--free", f)] + [a for t in ties for a in ("--tie", t)]
    shown = run_program("main10-fit", folder, *arguments, "--no-figure")
    assert shown.status == 2
    line = shown.stderr.decode().strip().splitlines()[-1]
    with pytest.raises(main10.FitError) as raised:
        main10.fit(main10.Run.from_folder(folder), free, ties)
    assert f"main10-fit: {raised.value.message}" in (line, line.replace(" (--help shows the usage)", ""))
    assert raised.value.kind == kind


def test_a_starting_model_that_faults_is_refused_as_main10_fit_refuses_it(tmp_path):
    folder = base_folder(tmp_path / "run", GOOD_RECORD + "A G x 0.0 0.0 0.4 0.0 0.0 0.0 x 6562.0 0.0 0.0\n")
    shown = run_program("main10-fit", folder, "--free", "1.TAU", "--no-figure")
    with pytest.raises(main10.FitError) as raised:
        main10.fit(main10.Run.from_folder(folder), ["1.TAU"])
    assert shown.stderr.decode().strip() == f"main10-fit: {raised.value.message}"
    assert raised.value.kind == "input"


def test_no_warning_without_a_solver_that_gives_up(tmp_path):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        main10.Run.from_folder(base_folder(tmp_path / "run")).synthesize()
