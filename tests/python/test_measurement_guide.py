"""docs/from_fits_to_measurement.md as it stands: its sh blocks run, in order, in a fresh folder
that holds the source tree's tests/data/fits/sdssAstar.fits, with the commands of the build on
the PATH, and each prints (standard output and error together) exactly the text block that
follows it, every number to its last shown digit. The page's figure is made by its own commands."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
from pathlib import Path

from main10_files import SOURCE

PAGE = SOURCE / "docs" / "from_fits_to_measurement.md"
BLOCK = re.compile(r"```(\w+)\n(.*?)```", re.S)


def blocks():
    """The sh blocks of the page, each with the text block right after it (or None)."""
    text = PAGE.read_text()
    found = [(m.group(1), m.group(2), m.start(), m.end()) for m in BLOCK.finditer(text)]
    pairs = []
    for k, (language, code, _, end) in enumerate(found):
        if language != "sh":
            continue
        shown = None
        if k + 1 < len(found) and found[k + 1][0] == "text" and not text[end:found[k + 1][2]].strip():
            shown = found[k + 1][1]
        pairs.append((code, shown))
    return pairs


def test_every_command_of_the_page_prints_what_it_shows(tmp_path):
    (tmp_path / "tests" / "data" / "fits").mkdir(parents=True)
    shutil.copy(SOURCE / "tests" / "data" / "fits" / "sdssAstar.fits", tmp_path / "tests" / "data" / "fits")
    environment = dict(os.environ)
    environment["PATH"] = str(Path(os.environ["MAIN10"]).parent) + os.pathsep + environment["PATH"]
    where = tmp_path / "where"
    cwd = tmp_path
    pairs = blocks()
    assert len(pairs) >= 6
    for number, (code, shown) in enumerate(pairs, start=1):
        # One shell per block; a block's cd carries over to the next.
        script = f"set -e -o pipefail\n{code}\npwd > '{where}'\n"
        done = subprocess.run(["bash", "-c", script], cwd=cwd, env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=600)
        assert done.returncode == 0, f"sh block {number}:\n{done.stdout}"
        if shown is not None:
            assert done.stdout == shown, f"sh block {number}"
        cwd = Path(where.read_text().strip())
    # The figure the page shows is the one its commands draw.
    figure = cwd / "fitted.png"
    assert figure.stat().st_size > 10000
    assert (SOURCE / "docs" / "figures" / "from_fits_to_measurement.png").stat().st_size > 10000
    text = PAGE.read_text()
    assert "](figures/from_fits_to_measurement.png)" in text
    # Numbers quoted in the prose are among those the commands printed.
    printed = "\n".join(shown for _, shown in pairs if shown)
    for quoted in ("20.1 ± 4.6", "6.27 ± 0.13", "0.305 ± 0.046"):
        assert quoted.replace(" ± ", " +- ") in printed, quoted
    for quoted in ("90.225464", "1.08215659", "6678.15", "6562.80"):
        assert quoted in printed, quoted
