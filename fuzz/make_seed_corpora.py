#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from the shipped examples
and from small records of the readers' tests. Run it again when an input format below changes:

    fuzz/make_seed_corpora.py [MAIN10]

MAIN10 (default build/main10) is run on the examples to make the result files of the
plot_reading seeds. The FITS seeds of import_fits are written by the program kest_make_fits_seeds
of the ordinary build (fuzz/make_fits_seeds.cpp), through CFITSIO.

list_reader input: one byte (number of statements - 1), then per statement one byte (the number
of items, or TEXT80 for an 80-character text read) and one type byte per item; the file follows.
number_text input: a REAL (4 bytes) and an INTEGER (4 bytes), little-endian.
main10_run input: VoigtFtn.txt, fsm.txt, qdqd.txt, FDftn.txt and disc-line.dat, each file ended
by the separator (the last by the end of the input).
plot_reading input: an option byte (1: model scale, 2: a window) and two window bytes, then the
comparison file (RDF.txt, or RDF1.txt on the model scale), continum.txt, fsm.txt, qdqd.txt,
disc-line.dat and FDftn.txt, separated the same way.
import_text input: three column bytes, an option byte (1: window, 2: --air, 4: --vacuum) and two
window bytes, then the table.
fit_request input: main10-fit's arguments separated by NUL bytes, fsm.txt, and the fitted
values' bytes (8 a value, doubles, little-endian), separated the same way.
"""
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

FUZZ = pathlib.Path(__file__).resolve().parent
EXAMPLES = FUZZ.parent / "examples"
EXAMPLE = EXAMPLES / "halpha"
SPECTRA = FUZZ.parent / "tests" / "data" / "spectra"

INTEGER, INTEGER16, REAL, DOUBLE, TEXT1 = range(5)
TEXT80 = 17  # one more than the 16 items a statement may have


def statements(*items_lists):
    """The header bytes of a list_reader input; a statement is a list of types or TEXT80."""
    out = bytearray([len(items_lists) - 1])
    for items in items_lists:
        if items == TEXT80:
            out.append(TEXT80)
        else:
            out.append(len(items))
            out.extend(items)
    return bytes(out)


I, S, R, D, T = [INTEGER], [INTEGER16], [REAL], [DOUBLE], [TEXT1]
COMPONENT = [TEXT1, TEXT1, TEXT1, REAL, REAL, REAL, REAL, REAL, REAL, TEXT1, REAL, REAL, REAL]
FSM_HEADER_WITH_DISC = [TEXT80, I, T, [INTEGER, DOUBLE, DOUBLE], [DOUBLE, DOUBLE], TEXT80, TEXT80,
                        [REAL, REAL], [INTEGER, INTEGER], [REAL, INTEGER],
                        [REAL, INTEGER, REAL, REAL, REAL, REAL]]

LIST_READER_SEEDS = {
    "voigt_limits": statements(S, [REAL, REAL]) + (EXAMPLE / "VoigtFtn.txt").read_bytes(),
    "fsm_header_and_components": statements(*FSM_HEADER_WITH_DISC, COMPONENT)
    + (EXAMPLE / "fsm.txt").read_bytes(),
    "disc_line": statements(I, [REAL, REAL]) + (EXAMPLE / "disc-line.dat").read_bytes(),
    "observed_scale": statements(R) + (EXAMPLE / "qdqd.txt").read_bytes(),
    "spectrum": statements([INTEGER] * 3, [REAL, REAL]) + (EXAMPLE / "FDftn.txt").read_bytes(),
    "separators_nulls_slash": statements([INTEGER] * 3)
    + b"1,,3\n1 , 3\n5 6\n1 2/\n/\n, ,3\n1,\n,3\n  1\t\t2 \n\n \t \n  3\n1 2\r3\r4\n5 6 7",
    "repeats": statements([INTEGER] * 3, [REAL] * 4)
    + b"2*7 8\n1.5e3 1.5D3 1.5+3 1500\n2* 8\n3*0.5 4*\n007*3\n0*5 2*3*4\n",
    "quoted_texts": statements([TEXT1, TEXT1], T)
    + b"ROT 'R'\nX\n'A, /B' C\n'IT''S' \"A\"\"B\"\n'AB\n?CD' E\n'AB'/C\n2*'Q R'\n",
    "integer_forms": statements([INTEGER, INTEGER16, INTEGER])
    + b"16#ff 2#101 #1A\n-32768 32767 +7\n36#z 37#1 16#1#2\n2147483648 12.0 (3)\n",
    "real_forms": statements([REAL, DOUBLE], [REAL])
    + b"1e39 1e999\n-0.0 1e-50\n1.5E 1.5.2\n3.402823466E+38\n.5 5.\n'1.0'\n",
    "text_lines": statements(TEXT80, [TEXT1, INTEGER])
    + b"a title of more than eighty characters, which are cut where the eightieth one ends here\n"
    + b"x 3\n\n\ry 4\r\n",
}

# Worked values of the record layout, with INTEGERs at the edges of both ranges.
NUMBER_TEXT_SEEDS = {
    "fixed_form": (4861.33, 1234),
    "fixed_form_negative": (-2.5, -56),
    "below_one": (0.5, 7),
    "small": (0.0012345, 0),
    "exponent_negative": (-1.5e7, 2147483647),
    "rounded_up": (12345678.0, -2147483648),
    "largest_fixed": (9999999.0, 32767),
    "ten_million": (1.0e7, 32768),
    "one_tenth": (0.1, -32769),
    "smallest_subnormal": (1.401298464e-45, -32768),
    "largest_real": (3.4028234664e38, -1),
}


# The separator between the files of one input (fuzz/input_files.hpp).
FILE_SEPARATOR = b"\n=====\n"
MAIN10_INPUTS = ["VoigtFtn.txt", "fsm.txt", "qdqd.txt", "FDftn.txt", "disc-line.dat"]
# The caps of main10_run (fuzz/main10_run_target.cpp): the seeds stay within them.
MAX_SAMPLES = 32
MAX_DISC_ENTRIES = 64


def evenly(lines, most):
    """At most `most` of the lines, spread evenly from the first to the last."""
    if len(lines) <= most:
        return lines
    return [lines[round(i * (len(lines) - 1) / (most - 1))] for i in range(most)]


def small_example(name):
    """The input files of an example, its spectrum and disc-line table thinned to the caps."""
    folder = EXAMPLES / name
    files = {}
    for file in MAIN10_INPUTS:
        path = folder / file
        files[file] = path.read_bytes() if path.exists() else None
    spectrum = files["FDftn.txt"].splitlines(keepends=True)
    count = int(spectrum[0].split()[0])
    samples = evenly(spectrum[1:count + 1], MAX_SAMPLES)
    files["FDftn.txt"] = b"%d 0 0\n" % len(samples) + b"".join(samples)
    if files["disc-line.dat"] is not None:
        table = files["disc-line.dat"].splitlines(keepends=True)
        entries = evenly(table[1:int(table[0].split()[0]) + 1], MAX_DISC_ENTRIES)
        files["disc-line.dat"] = b"%d\n" % len(entries) + b"".join(entries)
    return files


def joined(files):
    """One input of several files; a missing file (None) ends the input before it."""
    present = []
    for data in files:
        if data is None:
            break
        present.append(data)
    return FILE_SEPARATOR.join(present)


def with_files(base, **files):
    """The input files of `base` with some replaced (by name)."""
    return joined([files.get(name, base[name]) for name in MAIN10_INPUTS])


def main10_run_seeds():
    seeds = {}
    for example in sorted(p.name for p in EXAMPLES.iterdir() if p.is_dir()):
        seeds[example] = joined([small_example(example)[name] for name in MAIN10_INPUTS])
    halpha = small_example("halpha")
    disc = small_example("every_kind_disc1")
    seeds.update({
        # The too-long-data stop, and a disc-line count outside the table.
        "sample_count_10001": with_files(halpha, **{"FDftn.txt": b"10001 0 0\n6500.0 1.0\n"}),
        "disc_count_0": with_files(disc, **{"disc-line.dat": b"0\n"}),
        # Equal observed-scale values: a division by zero, the trap's report.
        "equal_observed_scale": with_files(halpha, **{"qdqd.txt": b"3.0\n3.0\n"}),
        # Equal reference wavelengths: the calibration stop while RDF2.txt is written.
        "equal_reference_wavelengths": with_files(
            halpha, **{"fsm.txt": halpha["fsm.txt"].replace(b"6480.0382 6649.9790", b"6480.0 6480.0")}),
        # An unknown shape code: the error stop in the component loop.
        "unknown_shape": with_files(halpha, **{"fsm.txt": halpha["fsm.txt"].replace(b"A G x", b"A Q x")}),
        "binary_fsm": with_files(halpha, **{"fsm.txt": b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x1b[2J"}),
        "only_two_files": joined([halpha["VoigtFtn.txt"], halpha["fsm.txt"]]),
    })
    return seeds


def run_main10(main10, files):
    """The result files of a run of main10 on the files, by name."""
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            if data is not None:
                (pathlib.Path(folder) / name).write_bytes(data)
        subprocess.run([str(main10)], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        return {p.name: p.read_bytes() for p in pathlib.Path(folder).iterdir()}


def plot_reading_seeds(main10):
    seeds = {}
    model, window = 1, 2
    runs = {name: run_main10(main10, small_example(name))
            for name in ["halpha", "every_kind_disc2", "grw70_halpha", "sdss_hot_star_halpha"]}

    def plot_input(run, options=0, low=0, high=0, **changes):
        files = dict(run, **changes)
        comparison = "RDF1.txt" if options & model else "RDF.txt"
        # A run without a disc line gets an empty disc-line.dat, which it does not read, so that
        # FDftn.txt after it is part of the input.
        files["disc-line.dat"] = files.get("disc-line.dat") or b""
        return bytes([options, low, high]) + joined(
            [files.get(n) for n in [comparison, "continum.txt", "fsm.txt", "qdqd.txt", "disc-line.dat",
                                    "FDftn.txt"]])

    seeds["halpha_observed"] = plot_input(runs["halpha"])
    seeds["halpha_model_window"] = plot_input(runs["halpha"], model | window, 60, 180)
    seeds["every_kind_disc2_observed"] = plot_input(runs["every_kind_disc2"])
    seeds["grw70_window_beside"] = plot_input(runs["grw70_halpha"], window, 255, 255)
    rdf = runs["halpha"]["RDF.txt"]
    seeds["truncated_comparison"] = plot_input(runs["halpha"], **{"RDF.txt": rdf[:len(rdf) // 2]})
    seeds["continuum_of_another_run"] = plot_input(
        runs["halpha"], **{"continum.txt": runs["grw70_halpha"]["continum.txt"]})
    seeds["escapes_in_comparison"] = plot_input(runs["halpha"], **{"RDF.txt": b"3\r\n\x1b]0;x\x07 1.0\r\n"})
    # Uncertainties as third values and the notes of the first record.
    sdss = runs["sdss_hot_star_halpha"]
    spectrum = sdss["FDftn.txt"].split(b"\n", 1)
    notes = b"  OBJECT=SDSS hot standard star; BUNIT=1.0E-17 erg/cm^2/s/\xc3\x85; WAVELENGTHS=vacuum; SOURCE=a_b.fits"
    seeds["sdss_uncertainties_notes"] = plot_input(sdss, **{"FDftn.txt": spectrum[0] + notes + b"\n" + spectrum[1]})
    seeds["sdss_model_scale"] = plot_input(sdss, model)
    return seeds


def import_text_seeds():
    def table(columns, options, low, high, text):
        return bytes(columns) + bytes([options, low, high]) + text

    sun = (SPECTRA / "sun_daysky_cfa_echelle_5163-5210A.txt").read_bytes().splitlines(keepends=True)
    return {
        "sun_two_columns": table([0, 1, 0], 0, 0, 0, b"".join(sun[:40])),
        "sun_window": table([0, 1, 0], 1, 40, 200, b"".join(sun[:40])),
        # Columns 2 and 4 with an uncertainty in column 3 (column byte 5: odd, (5 / 2) % 8 + 1 = 3).
        "commas_sigma_comments": table(
            [1, 3, 5], 0, 0, 0,
            b"# id, wave, sigma, flux\n1, 6500.0, 0.1, 1.5\n2,6500.5,0.2,1.4 # note\r\n\n3, 6501, 0, 1.3\n"
            b"4, 6501.5, -1, 1.2\n5, 6502, nan, 1.1\n6, 6502.5, 0.3, inf\n"),
        "vacuum_to_air": table([0, 1, 0], 6, 0, 0, b"1500 1\n2000 1\n4861.3 0.5\n6564.6 0.8\n1e39 1\n"),
        "number_forms": table([0, 1, 0], 0, 0, 0, b"+6500 1.5D3\n6501 -2.5e-1\n6502 1.5d+2\n6503 .5\n"),
        "not_a_number": table([0, 1, 0], 0, 0, 0, b"6500 1.0\n6501 \x1b[31mred\n"),
    }


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def fit_request_seeds():
    """main10-fit's arguments on the examples' component files, with fitted values."""
    separator = b"\n=====\n"
    halpha = (EXAMPLE / "fsm.txt").read_bytes()
    every_kind = (EXAMPLES / "every_kind_disc1" / "fsm.txt").read_bytes()

    def seed(arguments, fsm, values):
        return b"\0".join(a.encode() for a in arguments) + separator + fsm + separator + \
            b"".join(struct.pack("<d", v) for v in values)

    return {
        "halpha_free_and_tie": seed(["--free", "1.TAU", "--free", "1.WIDTH=1:20", "--free", "1.SHIFT",
                                     "--tie", "2.SHIFT=1.SHIFT", "--free", "C0"],
                                    halpha, [0.3, 11.5, 1.6, 1.01]),
        "halpha_disc": seed(["--free=DISC_SCALE", "--free", "2.WIDTH", "--window", "6500:6600"],
                            halpha, [0.7, 2.2]),
        "halpha_not_held": seed(["--free", "3.TAU"], halpha, [1.0]),
        "every_kind": seed(["--free", "2.AMPL", "--free", "4.WIDTH2", "--tie", "5.SHIFT=2.SHIFT",
                            "--max-iterations", "5"], every_kind, [1.5e-3, 0.25]),
        "bad_option": seed(["--frees", "1.TAU"], halpha, []),
    }


def write_corpus(target, seeds):
    folder = FUZZ / "corpus" / target
    if folder.exists():
        shutil.rmtree(folder)
    for name, data in seeds.items():
        write(folder, name, data)


def main():
    main10 = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else FUZZ.parent / "build" / "main10").resolve()
    write_corpus("list_reader", LIST_READER_SEEDS)
    write_corpus("number_text", {name: struct.pack("<fi", real, integer)
                                 for name, (real, integer) in NUMBER_TEXT_SEEDS.items()})
    write_corpus("main10_run", main10_run_seeds())
    write_corpus("plot_reading", plot_reading_seeds(main10))
    write_corpus("import_text", import_text_seeds())
    write_corpus("fit_request", fit_request_seeds())


if __name__ == "__main__":
    main()
