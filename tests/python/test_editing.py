"""Editing a run from Python: changed fields, added and removed components, then the synthesis
again; each model is main10's for the run folder the edited run makes."""

from __future__ import annotations

import numpy as np
import pytest

import main10
from main10_files import result_records, run_program, texts_of


def main10_model(run: main10.Run, folder) -> list:
    """main10's model (ViderOut.txt) for the run, written to a folder of its own."""
    run.to_folder(folder)
    assert run_program("main10", folder).status == 0
    return [record[0] for record in result_records(folder, "ViderOut.txt")]


EDITS = [
    ("a deeper core", lambda run: setattr(run.components[1], "tau", 0.5)),
    ("a Voigt beyond its upper limit, applied as a Lorentz", lambda run: setattr(run.components[0], "width2", 7.5)),
    ("the switched-off record switched on", lambda run: setattr(run.components[2], "kind", "A")),
    ("a component added", lambda run: run.components.append(
        main10.Component("E", "G", width=0.8, tau=0.3, ampl=0.2, wave0=6578.05, label="C II"))),
    ("a component inserted first", lambda run: run.components.insert(
        0, main10.Component("A", "L", width=1.0, tau=0.1, wave0=6520.0))),
    ("a component removed", lambda run: run.components.pop(0)),
    ("a record that carries its width over", lambda run: run.components.append(
        main10.Component.from_values(("A", "G", "x", None, 0.0, 0.1, 0.0, 0.0, 0.0, "x", 6600.0, 0.0, 0.0)))),
    ("an end record in the middle", lambda run: run.components.insert(1, main10.Component("W", "G", width=1.0))),
    ("the continuum and the disc line", lambda run: (run.continuum.__setitem__(1, 0.01),
                                                     setattr(run.disc, "scale", 2.0))),
]


@pytest.mark.parametrize("name, edit", EDITS, ids=[e[0] for e in EDITS])
def test_an_edited_run_synthesises_as_main10_runs_its_folder(example, tmp_path, name, edit):
    run = main10.Run.from_folder(example("halpha"))
    before = run.synthesize().model
    edit(run)
    after = run.synthesize().model
    assert texts_of(after) == main10_model(run, tmp_path / "edited")
    assert not np.array_equal(after, before)


def test_a_component_made_in_python_holds_every_field(example, tmp_path):
    run = main10.Run.from_folder(example("halpha"))
    made = main10.Component("A", "G", width=2.5, tau=0.3, wave0=6562.8)
    assert made.held == main10.FIELDS
    carried = main10.Component.from_values(("A", "G", "x") + (None,) * 10)
    assert carried.held == ("kind", "shape", "code3")
    run.components = [main10.Component("A", "G", width=5.0, tau=0.2, wave0=6562.8), carried]
    model = run.synthesize().model
    assert texts_of(model) == main10_model(run, tmp_path / "carried")
    # After a G record of sigma 5 the record that holds no width takes over the converted
    # 1/(2*5^2) = 0.02 and converts it once more: a Gauss of sigma 0.02 with the same TAU and
    # WAVE0. The component made in Python that says so gives the same model.
    run.components[1] = main10.Component("A", "G", width=0.02, tau=0.2, wave0=6562.8)
    assert np.array_equal(run.synthesize().model, model)


def test_a_synthesis_leaves_the_run_as_it_was(example):
    run = main10.Run.from_folder(example("halpha"))
    copy = run.copy()
    run.synthesize()
    assert run == copy
    assert run.copy() is not run and run.copy().components[0] is not run.components[0]
