"""Run folders read into Python values and written back: main10 run on a folder the module wrote
gives the bytes it gives on the folder the values came from, and the values read back are the
values written, bit for bit."""

from __future__ import annotations

import string

import numpy as np
import pytest

import main10
from main10_files import EXAMPLE_NAMES, result_texts, run_program


@pytest.mark.parametrize("name", EXAMPLE_NAMES)
def test_a_folder_written_back_gives_main10s_bytes_and_the_same_values(example, tmp_path, name):
    original = example(name)
    run = main10.Run.from_folder(original)
    copy = tmp_path / "written"
    run.to_folder(copy)

    first, second = run_program("main10", original), run_program("main10", copy)
    assert (first.status, first.stdout, first.stderr) == (second.status, second.stdout, second.stderr)
    assert result_texts(copy) == result_texts(original)
    assert main10.Run.from_folder(copy) == run


FSM_HEADER = """Records that carry fields over
1
0
6550.0 6575.0
1 26
1.0 400
0.0 0 1.0 0.0 0.0 0.0
"""

# Records whose texts do not hold every field: the ones they miss carry over from the record
# before, as main10 left it (record 2's WIDTH is record 1's 1/(2 sigma^2), converted once more).
CARRY_OVER_RECORDS = """A G x 1.5 0.0 0.4 0.0 0.0 0.0 x 6560.0 0.0 0.0   first
A G x /
E,L,x,,0.0,0.3,0.2,,0.5,x,6566.0,0.0,0.0   nulls in the middle
A 2*V 1.2 0.3 0.2 0.0 0.0 0.1 x 6570.0 2*0.0   repeats
W /
"""


def write_folder(folder, fsm_records, samples=26, sigma=None):
    folder.mkdir()
    (folder / "VoigtFtn.txt").write_text("1\n0.01 5.0\n")
    (folder / "qdqd.txt").write_text("1.0\n0.0\n")
    (folder / "fsm.txt").write_text(FSM_HEADER + fsm_records)
    wavelengths = 6550.0 + np.arange(samples)
    lines = [f"{samples} 0 0"]
    for i, w in enumerate(wavelengths):
        extra = f" {sigma[i]}" if sigma is not None and sigma[i] is not None else ""
        lines.append(f"{w} {1.0 - 0.01 * (i % 7)}{extra}")
    (folder / "FDftn.txt").write_text("\n".join(lines) + "\n")
    return folder


def test_fields_a_record_does_not_hold_carry_over_as_in_the_file(tmp_path):
    original = write_folder(tmp_path / "original", CARRY_OVER_RECORDS)
    run = main10.Run.from_folder(original)
    assert run.components[1].held == ("kind", "shape", "code3")
    assert run.components[1].width is None
    assert run.components[2].held == tuple(
        f for f in main10.FIELDS if f not in ("width", "ampl0")) and run.components[2].label == "nulls in the middle"
    assert run.components[3].shape == "V" and run.components[3].code3 == "V"
    assert run.end_record.held == ("kind",)

    copy = tmp_path / "written"
    run.to_folder(copy)
    first, second = run_program("main10", original), run_program("main10", copy)
    assert first.status == 0 and first.stdout == second.stdout
    assert result_texts(copy) == result_texts(original)
    assert main10.Run.from_folder(copy) == run


def bits(values):
    return np.asarray(values, dtype=np.float32).view(np.uint32).tolist()


def test_every_real_value_reads_back_bit_for_bit(tmp_path):
    # Values that need every digit, the extremes of the REAL range, a subnormal and -0.
    rng = np.random.default_rng(20240611)
    randoms = (rng.standard_normal(200) * 10.0 ** rng.integers(-30, 30, 200)).astype(np.float32)
    extremes = np.array([np.finfo(np.float32).max, -np.finfo(np.float32).max, np.finfo(np.float32).tiny,
                         1e-45, -0.0, 16777217.0, 0.1, 6562.8], dtype=np.float32)
    values = np.concatenate([randoms, extremes])

    run = main10.Run.from_folder(write_folder(tmp_path / "original", CARRY_OVER_RECORDS))
    fields = ("width", "width2", "tau", "ampl", "ampl0", "shift", "wave0", "extra1", "extra2")
    run.components = [main10.Component("A", "G", **dict(zip(fields, values[k:k + 9])))
                      for k in range(0, len(values) - 8, 9)]
    run.continuum = values[:4]
    run.voigt_limits = (values[4], values[5])
    run.observation = main10.Spectrum(values, values[::-1], np.abs(values))
    run.to_folder(tmp_path / "written")
    back = main10.Run.from_folder(tmp_path / "written")

    assert [bits(c.values()[3:9] + c.values()[10:]) for c in back.components] == [
        bits(c.values()[3:9] + c.values()[10:]) for c in run.components]
    assert bits(back.continuum) == bits(values[:4]) and bits(back.voigt_limits) == bits(values[4:6])
    assert bits(back.observation.wavelength) == bits(values)
    assert bits(back.observation.flux) == bits(values[::-1])
    assert bits(back.observation.sigma) == bits(np.abs(values))


PRINTABLE = [c for c in string.printable if " " <= c <= "~"]


@pytest.mark.parametrize("character", PRINTABLE)
def test_every_printable_code_reads_back(tmp_path, character):
    run = main10.Run.from_folder(write_folder(tmp_path / "original", CARRY_OVER_RECORDS))
    run.components[0].code3 = character
    run.components[0].code4 = character
    run.components[0].label = f"code {character!r}"
    run.to_folder(tmp_path / "written")
    back = main10.Run.from_folder(tmp_path / "written")
    assert back.components[0].code3 == character and back.components[0].code4 == character
    assert back.components[0].label == f"code {character!r}"
    assert back == run


def test_notes_labels_and_partial_uncertainties_read_back(tmp_path):
    sigma = [0.01 if i % 3 else None for i in range(26)]
    run = main10.Run.from_folder(write_folder(tmp_path / "original", CARRY_OVER_RECORDS, sigma=sigma))
    assert np.array_equal(np.isnan(run.observation.sigma), [s is None for s in sigma])
    run.observation.notes = main10.Notes(object="HD 116608", flux_unit="1.0E-17 erg/cm/s/Ang", wavelengths="air",
                                         source="sdssAstar.fits")
    run.title = "  a title of its own, with 'quotes' / and 3*stars  "
    run.components[0].label = "H-alpha / core, 'quoted' 2*0.5"
    run.to_folder(tmp_path / "written")
    back = main10.Run.from_folder(tmp_path / "written")
    assert back.title == "a title of its own, with 'quotes' / and 3*stars"
    assert back == run


def test_an_existing_file_is_replaced_only_when_asked(tmp_path):
    run = main10.Run.from_folder(write_folder(tmp_path / "original", CARRY_OVER_RECORDS))
    folder = tmp_path / "written"
    folder.mkdir()
    (folder / "fsm.txt").write_text("mine\n")
    with pytest.raises(main10.InputError, match="fsm.txt: exists"):
        run.to_folder(folder)
    assert (folder / "fsm.txt").read_text() == "mine\n" and not (folder / "FDftn.txt").exists()
    run.to_folder(folder, replace=True)
    assert main10.Run.from_folder(folder) == run


def test_words_after_the_samples_values_are_skipped_as_main10_skips_them(tmp_path):
    # main10 reads two values of each sample record; main10-fit's third, the uncertainty, is no
    # number here, so the folder is read without uncertainties.
    folder = write_folder(tmp_path / "original", CARRY_OVER_RECORDS)
    lines = (folder / "FDftn.txt").read_text().splitlines()
    (folder / "FDftn.txt").write_text("\n".join([lines[0]] + [f"{line}   a remark" for line in lines[1:]]) + "\n")
    run = main10.Run.from_folder(folder)
    assert run.observation.sigma is None
    assert run_program("main10", folder).status == 0
    run.to_folder(tmp_path / "written")
    assert run_program("main10", tmp_path / "written").status == 0
    assert result_texts(tmp_path / "written") == result_texts(folder)
