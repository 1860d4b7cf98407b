"""Builds the Python module main10 for pip: its Python layer from python/main10 and its compiled
part (main10._engine) with the project's CMake, for the interpreter that runs the build.

    /usr/bin/python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation .

The build needs CMake, a C++20 compiler and the Debian packages the project builds with
(scripts/install_build_tools.sh). It configures its own build folder, build-pip (or the one
KEST_CMAKE_BUILD_DIR names), and builds only the module there; with ccache on the PATH and
CCACHE_DIR set it compiles through ccache.
"""

import glob
import os
import shutil
import subprocess
import sys

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

SOURCE = os.path.dirname(os.path.abspath(__file__))


class BuildWithCMake(build_py):
    """build_py, then the compiled part built by CMake and put beside the Python layer."""

    def run(self):
        super().run()
        build = os.environ.get("KEST_CMAKE_BUILD_DIR") or os.path.join(SOURCE, "build-pip")
        if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
            configure = ["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DKEST_TESTS=OFF",
                         "-DKEST_BENCH=OFF", "-DKEST_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}"]
            if shutil.which("ninja"):
                configure += ["-G", "Ninja"]
            if shutil.which("ccache") and os.environ.get("CCACHE_DIR"):
                configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
            subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", build, "--target", "main10_python_engine"], check=True)
        built = glob.glob(os.path.join(build, "python", "main10", "_engine*.so"))
        if len(built) != 1:
            raise RuntimeError(f"CMake built no single main10._engine in {build}: {built}")
        target = os.path.join(self.build_lib, "main10")
        os.makedirs(target, exist_ok=True)
        shutil.copy2(built[0], target)


class BinaryDistribution(Distribution):
    """A distribution with a compiled part: its wheel is for this platform and interpreter."""

    def has_ext_modules(self):
        return True


setup(cmdclass={"build_py": BuildWithCMake}, distclass=BinaryDistribution)
