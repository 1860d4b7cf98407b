"""The synthesis against main10's own result files: for every example, main10 runs in a fresh
copy of its folder and every value the module computes is the value main10 wrote, text for text
(REAL values as main10 writes them, pixels as whole numbers)."""

from __future__ import annotations

import numpy as np
import pytest

import main10
from main10_files import EXAMPLE_NAMES, RESULT_FILES, result_records, run_program, texts_of


@pytest.mark.parametrize("name", EXAMPLE_NAMES)
def test_every_column_of_every_result_file_is_main10s(example, name):
    folder = example(name)
    run = main10.Run.from_folder(folder)
    assert run_program("main10", folder).status == 0

    columns = run.synthesize().result_files()
    assert sorted(columns) == sorted(RESULT_FILES)
    for file, values in columns.items():
        records = result_records(folder, file)
        assert len(records) == len(run.observation)
        for k, column in enumerate(values):
            written = [record[k] for record in records]
            if file == "RDF2.txt":
                assert column.dtype == np.int32
                assert [str(v) for v in column] == written, f"{file} column {k + 1}"
            else:
                assert column.dtype == np.float32
                assert texts_of(column) == written, f"{file} column {k + 1}"


def test_the_half_widths_are_the_last_newton_steps_main10_shows(example):
    # examples/sun_mgb has three Voigt records; main10 shows each Newton step of their solvers,
    # the half width first.
    folder = example("sun_mgb")
    shown = run_program("main10", folder).stdout.decode().split("\r\n")
    steps = {}
    record = None
    for line in shown:
        words = line.split()
        if words[:1] == ["LINE"]:
            record = int(words[1])
        elif len(words) == 2 and record is not None:
            steps.setdefault(record, []).append(words[0])
    synthesis = main10.Run.from_folder(folder).synthesize()
    assert sorted(synthesis.half_widths) == sorted(steps) and len(steps) == 3
    for record, shown_steps in steps.items():
        c = synthesis.component(record)
        assert texts_of([c.half_width]) == [shown_steps[-1]]
        assert c.half_width_steps == len(shown_steps) and c.half_width_converged
