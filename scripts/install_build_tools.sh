#!/usr/bin/env bash
# Installs, from Debian's packages, what the build and the tests need and the machine lacks.
set -euo pipefail
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
command -v pkg-config >/dev/null || missing+=(pkg-config)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
# The exact Voigt shape: the Faddeeva function (libcerf) and Boost.Math's TOMS 748 root finder.
[ -f /usr/include/cerf.h ] || missing+=(libcerf-dev)
[ -f /usr/include/boost/math/tools/toms748_solve.hpp ] || missing+=(libboost-math-dev)
# GNU parallel: scripts/run_folders.sh, which runs many run folders at once, and its test.
command -v parallel >/dev/null || missing+=(parallel)
# The cluster tests (tests/cluster): a one-node Slurm cluster with its own munged, an ssh server
# on 127.0.0.1, and ss to find free ports and see what the daemons listen on.
command -v munged >/dev/null || missing+=(munge)
command -v slurmctld >/dev/null || missing+=(slurmctld)
command -v slurmd >/dev/null || missing+=(slurmd)
command -v sbatch >/dev/null || missing+=(slurm-client)
[ -x /usr/sbin/sshd ] || missing+=(openssh-server)
command -v ssh >/dev/null || missing+=(openssh-client)
command -v ss >/dev/null || missing+=(iproute2)
[ -f /usr/include/giza.h ] || missing+=(giza-dev)
[ -f /usr/include/png.h ] || missing+=(libpng-dev)
[ -f /usr/include/fitsio.h ] || missing+=(libcfitsio-dev)
# The batch fit's tests (tests/batch): pytest on Debian's python3; astropy reads the catalogue
# back where it is installed.
/usr/bin/python3 -c 'import pytest' 2>/dev/null || missing+=(python3-pytest)
# Fuzzing (scripts/run_fuzzers.sh): clang 14 and its runtime libraries with libFuzzer.
command -v clang++-14 >/dev/null || missing+=(clang-14)
compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
  missing+=(libclang-rt-14-dev)
[ -f /usr/include/ceres/ceres.h ] || missing+=(libceres-dev)
# clang's OpenMP runtime, for the engine's per-sample loops in the fuzz build.
[ -f /usr/lib/llvm-14/lib/libomp.so ] || missing+=(libomp-14-dev)
# The Python module main10 (src/python, python/main10): pybind11 and Debian's Python with numpy,
# pytest for its tests, venv, setuptools and wheel for pip install, and astropy, specutils,
# emcee and matplotlib for its spectra, its example and its guide.
[ -f /usr/include/pybind11/pybind11.h ] || missing+=(pybind11-dev)
compgen -G "/usr/include/python3*/Python.h" >/dev/null || missing+=(python3-dev)
for module in numpy:python3-numpy pytest:python3-pytest ensurepip:python3-venv setuptools:python3-setuptools \
              wheel:python3-wheel astropy:python3-astropy specutils:python3-specutils emcee:python3-emcee \
              matplotlib:python3-matplotlib; do
  /usr/bin/python3 -c "import ${module%%:*}" 2>/dev/null || missing+=("${module#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  # The daemons' packages would start their services (sshd on every address, munged, Slurm);
  # the tests start daemons of their own. Debian's policy-rc.d hook, answering 101, keeps any
  # service from starting during this install.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy"
    chmod 0755 "$policy"
    trap 'rm -f "$policy"' EXIT
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
