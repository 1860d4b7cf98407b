"""pip install into a fresh virtual environment: a copy of the source tree in a temporary folder,
built by its setup.py (CMake) without any package index, imported from elsewhere and run."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

from main10_files import EXAMPLES, SOURCE


def copy_source(target: Path) -> Path:
    """The source tree without its build folders, its version control and Python's caches."""
    def ignored(folder, names):
        at_top = Path(folder) == SOURCE
        return [n for n in names if (at_top and n.startswith("build")) or n in (".git", "__pycache__")
                or n.endswith(".egg-info")]

    shutil.copytree(SOURCE, target, ignore=ignored)
    return target


def test_pip_installs_the_module_into_a_fresh_virtual_environment(tmp_path):
    source = copy_source(tmp_path / "source")
    environment = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(environment)], check=True)
    python = environment / "bin" / "python"

    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    env["PIP_NO_INDEX"] = "1"
    if "CCACHE_DIR" in env:
        env["CCACHE_BASEDIR"] = str(source)
    installed = subprocess.run([str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index", str(source)],
                               env=env, capture_output=True, text=True, timeout=3600)
    assert installed.returncode == 0, installed.stdout[-3000:] + installed.stderr[-3000:]

    shutil.copytree(EXAMPLES / "halpha", tmp_path / "halpha")
    check = (
        "import main10, pathlib, sys\n"
        "assert pathlib.Path(main10.__file__).is_relative_to(pathlib.Path(sys.prefix)), main10.__file__\n"
        "run = main10.Run.from_folder('halpha')\n"
        "print(len(run.synthesize().model), main10.fit(run, ['2.TAU']).converged)\n"
    )
    ran = subprocess.run([str(python), "-c", check], cwd=tmp_path, env=env, capture_output=True, text=True)
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout.split() == ["157", "True"]
    # The module's typing files came along.
    package = Path(subprocess.run([str(python), "-c", "import main10, os; print(os.path.dirname(main10.__file__))"],
                                  cwd=tmp_path, env=env, capture_output=True, text=True).stdout.strip())
    assert (package / "py.typed").is_file() and (package / "_engine.pyi").is_file()
