"""bench/speed/compare_builds.py: it times two builds only when they write the same bytes, also
when both programs have the same file name, as two builds of main10 do."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

from main10_files import SOURCE, program

SCRIPT = SOURCE / "bench" / "speed" / "compare_builds.py"


def compare(*arguments: str) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(SCRIPT), *arguments], capture_output=True, text=True, timeout=600)


def build_named_main10(folder: Path, extra_command: str = "") -> str:
    """A program called main10 that runs the real one, then extra_command in the run folder."""
    folder.mkdir()
    path = folder / "main10"
    path.write_text(f'#!/bin/sh\n"{program("main10")}" || exit $?\n{extra_command}\n')
    path.chmod(0o755)
    return str(path)


def test_the_same_bytes_are_timed(tmp_path):
    done = compare(build_named_main10(tmp_path / "new"), build_named_main10(tmp_path / "old"), "1")
    assert done.returncode == 0, done.stderr
    assert "new/old pair by pair: median" in done.stdout


def test_builds_of_one_name_whose_bytes_differ_are_refused(tmp_path):
    new = build_named_main10(tmp_path / "new", "echo ' 1.0' >> RDF1.txt")
    done = compare(new, build_named_main10(tmp_path / "old"), "1")
    assert done.returncode == 1
    assert "the builds' result files differ: RDF1.txt" in done.stderr
    assert done.stdout == ""


def test_bad_numbers_are_usage_errors(tmp_path):
    main10 = program("main10")
    for arguments in ((main10, main10, "0"), (main10, main10, "many"), (main10, main10, "1", "-1"),
                      (main10, str(tmp_path / "missing"))):
        done = compare(*arguments)
        assert done.returncode == 2, arguments
        assert done.stderr.startswith("compare_builds: "), arguments
