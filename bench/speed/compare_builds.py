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


def usage_error(message: str) -> None:
    print(f"compare_builds: {message}", file=sys.stderr)
    print(__doc__.strip().splitlines()[2], file=sys.stderr)
    sys.exit(2)


def whole_number(text: str, what: str, least: int) -> int:
    try:
        value = int(text)
    except ValueError:
        value = least - 1
    if value < least:
        usage_error(f"{what} must be a whole number of at least {least}, not {text!r}")
    return value


def main() -> None:
    if len(sys.argv) not in (3, 4, 5):
        usage_error("give the new and the old main10, then the pairs and the core if wanted")
    new, old = (str(Path(p).resolve()) for p in sys.argv[1:3])
    for program in (new, old):
        if not os.access(program, os.X_OK):
            usage_error(f"{program} is not an executable program")
    pairs = whole_number(sys.argv[3], "PAIRS", 1) if len(sys.argv) > 3 else 21
    core = whole_number(sys.argv[4], "CORE", 0) if len(sys.argv) > 4 else 0
    if core not in os.sched_getaffinity(0):
        usage_error(f"core {core} is not one this process may run on")
    os.sched_setaffinity(0, {core})
    with tempfile.TemporaryDirectory() as scratch:
        root = Path(scratch)
        # Warm-up, and the bytes of each: in folders of their own, whatever the programs' names.
        new_files, old_files = fresh_case(root, "new-files"), fresh_case(root, "old-files")
        run_once(new, new_files)
        run_once(old, old_files)
        differ = [f for f in RESULT_FILES if not filecmp.cmp(new_files / f, old_files / f, shallow=False)]
        if differ:
            sys.exit(f"compare_builds: the builds' result files differ: {' '.join(differ)}")
        new_times: list[float] = []
        old_times: list[float] = []
        for _ in range(pairs):
            new_times.append(run_once(new, fresh_case(root, "run")))
            old_times.append(run_once(old, fresh_case(root, "run")))
    ratios = [a / b for a, b in zip(new_times, old_times)]
    print(f"processor seconds, median of {pairs}: new {statistics.median(new_times):.4f}, "
          f"old {statistics.median(old_times):.4f}")
    print(f"new/old pair by pair: median {statistics.median(ratios):.3f}, "
          f"smallest {min(ratios):.3f}, largest {max(ratios):.3f}")


if __name__ == "__main__":
    main()
