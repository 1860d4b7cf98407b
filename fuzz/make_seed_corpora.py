#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from the shipped example
and from small records of the reader's tests. Run it again when an input format below changes.

list_reader input: one byte (number of statements - 1), then per statement one byte (the number
of items, or TEXT80 for an 80-character text read) and one type byte per item; the file follows.
number_text input: a REAL (4 bytes) and an INTEGER (4 bytes), little-endian.
"""
import pathlib
import struct

FUZZ = pathlib.Path(__file__).resolve().parent
EXAMPLE = FUZZ.parent / "examples" / "halpha"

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


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def main():
    for name, data in LIST_READER_SEEDS.items():
        write(FUZZ / "corpus" / "list_reader", name, data)
    for name, (real, integer) in NUMBER_TEXT_SEEDS.items():
        write(FUZZ / "corpus" / "number_text", name, struct.pack("<fi", real, integer))


if __name__ == "__main__":
    main()
