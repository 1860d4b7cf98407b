#!/usr/bin/env python3
"""Two builds of main10 side by side on the performance case, as whole processes.

Usage: compare_builds.py NEW_MAIN10 OLD_MAIN10 [PAIRS] [CORE]

Runs the two programs in turn (new, old, new, old, ...), each in a fresh copy of
bench/performance_case, on one thread pinned to CORE (0 by default), after one warm-up run of
each. Prints, from the operating system's accounting of each finished process, the median
processor seconds (user plus system) of each and the median, smallest and largest of the
ratio new/old taken pair by pair, so that a drift of the machine's speed cancels. The two
builds' result files are compared as well: a ratio means nothing if the bytes differ.
"""
import filecmp
import os
import shutil
import statistics
import sys
import tempfile
from pathlib import Path

CASE = Path(__file__).resolve().parents[1] / "performance_case"
RESULT_FILES = ("RDF.txt", "RDF0.txt", "RDF1.txt", "RDF2.txt", "ViderOut.txt", "continum.txt")


def run_once(program: str, folder: Path) -> float:
    """Processor seconds of one whole run of program in folder."""
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(folder)
            null = os.open(os.devnull, os.O_WRONLY)
            os.dup2(null, 1)
            os.dup2(null, 2)
            os.execve(program, [program], {**os.environ, "OMP_NUM_THREADS": "1"})
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare_builds: {program} ended with status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime


def fresh_case(root: Path, name: str) -> Path:
    folder = root / name
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(CASE, folder, ignore=shutil.ignore_patterns("*.py"))
    return folder


def main() -> None:
    if len(sys.argv) not in (3, 4, 5):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        sys.exit(2)
    new, old = (str(Path(p).resolve()) for p in sys.argv[1:3])
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    core = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    os.sched_setaffinity(0, {core})
    with tempfile.TemporaryDirectory() as scratch:
        root = Path(scratch)
        times = {new: [], old: []}
        for program in (new, old):  # warm-up, and the bytes of each
            run_once(program, fresh_case(root, Path(program).name + "-files"))
        new_files, old_files = (root / (Path(p).name + "-files") for p in (new, old))
        differ = [f for f in RESULT_FILES if not filecmp.cmp(new_files / f, old_files / f, shallow=False)]
        if differ:
            sys.exit(f"compare_builds: the builds' result files differ: {' '.join(differ)}")
        for _ in range(pairs):
            for program in (new, old):
                times[program].append(run_once(program, fresh_case(root, "run")))
    ratios = [a / b for a, b in zip(times[new], times[old])]
    print(f"processor seconds, median of {pairs}: new {statistics.median(times[new]):.4f}, "
          f"old {statistics.median(times[old]):.4f}")
    print(f"new/old pair by pair: median {statistics.median(ratios):.3f}, "
          f"smallest {min(ratios):.3f}, largest {max(ratios):.3f}")


if __name__ == "__main__":
    main()
