"""docs/python.md as it stands: every Python block of it runs, in order, from a folder laid out
as the top of the source tree, and prints what the text block after it shows."""

from __future__ import annotations

import contextlib
import io
import os
import re
import shutil

import pytest

from main10_files import SOURCE

GUIDE = SOURCE / "docs" / "python.md"
BLOCK = re.compile(r"```(\w+)\n(.*?)```", re.S)


def blocks():
    """The Python blocks of the guide, each with the text block right after it (or None)."""
    text = GUIDE.read_text()
    found = [(m.group(1), m.group(2), m.start(), m.end()) for m in BLOCK.finditer(text)]
    pairs = []
    for k, (language, code, _, end) in enumerate(found):
        if language != "python":
            continue
        shown = None
        if k + 1 < len(found) and found[k + 1][0] == "text" and not text[end:found[k + 1][2]].strip():
            shown = found[k + 1][1]
        pairs.append((code, shown))
    return pairs


def test_the_guide_has_python_to_run():
    assert len(blocks()) >= 8


def test_every_python_block_of_the_guide_runs_and_prints_what_it_shows(tmp_path):
    shutil.copytree(SOURCE / "examples" / "halpha", tmp_path / "examples" / "halpha")
    (tmp_path / "tests" / "data" / "fits").mkdir(parents=True)
    shutil.copy(SOURCE / "tests" / "data" / "fits" / "sdssAstar.fits", tmp_path / "tests" / "data" / "fits")
    namespace = {"__name__": "__guide__"}
    before = os.getcwd()
    os.chdir(tmp_path)
    try:
        for number, (code, shown) in enumerate(blocks(), start=1):
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                exec(compile(code, f"docs/python.md, Python block {number}", "exec"), namespace)
            if shown is not None:
                assert printed.getvalue() == shown, f"Python block {number}"
    finally:
        os.chdir(before)
    assert (tmp_path / "sdss_halpha_fit.png").stat().st_size > 10000
    assert (tmp_path / "sdss-halpha-fitted" / "fsm.txt").is_file()
