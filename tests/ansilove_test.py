#!/usr/bin/env python3
"""Holds the screen layout to ansilove, a renderer we did not write: for
seeded random screens, every cell of ansilove's picture of the default
output must be the cell that the layout's grid says, drawn in ansilove's own
glyph for its character, in the VGA colours.

    ansilove_test.py AT2ANSI SCREEN_GRID [SCREENS]

The screens keep to what both agree on (see the README): at most 25 rows,
lines of 0 to 200 characters ended by CR LF or LF, colour codes and things
that look like codes, code page 437 characters and the glyphs of control
characters, and SGR sequences and forward moves that stay within a row."""

import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_cells  # noqa: E402

VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
RGB = [(c >> 16, c >> 8 & 255, c & 255) for c in VGA]
COLUMNS = 80
ROWS = 25

# Bytes that ansilove does not draw as a glyph, or (BS) moves on from
# differently, and the at-sign, which only the generator's codes use.
NOT_CELLS = {8, 9, 10, 13, 26, 27, ord("@")}
CELL_BYTES = [b for b in range(256) if b not in NOT_CELLS]
HEX = "0123456789ABCDEF"


def ansilove(source, picture, *options):
    subprocess.run(["ansilove", "-q", *options, "-o", picture, source], check=True,
                   stdout=subprocess.DEVNULL)


def glyph_masks(folder):
    """Each byte's glyph as ansilove draws it, light grey on black: a tuple
    of 16 rows of 8 booleans, true where the ink is."""
    source, picture = os.path.join(folder, "glyphs.ans"), os.path.join(folder, "glyphs.png")
    open(source, "wb").write(bytes(b for b in range(256) if b not in {9, 10, 13, 26, 27}))
    ansilove(source, picture)
    drawn = [cell for row in png_cells.cells(picture) for cell in row]
    masks = {}
    for byte, block in zip((b for b in range(256) if b not in {9, 10, 13, 26, 27}), drawn):
        masks[byte] = tuple(tuple(pixel != RGB[0] for pixel in line) for line in block)
    assert masks[ord(" ")] == masks[0] and any(any(line) for line in masks[0xDB])
    return masks


def random_text(rng, count):
    return bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz0123456789#%") for _ in range(count))


def random_line(rng, length, ice, row):
    """A line of `length` cells, with codes, SGR sequences and forward
    moves among them, and now and then a few characters written on a row
    above (the line starts on `row`) before the cursor comes back. For a picture with iCE colours, SGR 5 always comes
    after a reset, as ansilove takes a second one there as the end of it."""
    text, column = bytearray(), 0
    while column < length:
        roll = rng.random()
        if roll < 0.08:
            text += b"@" + HEX[rng.randrange(16)].encode() + rng.choice(HEX + "abcdef").encode() + b"@"
        elif roll < 0.10 and length - column >= 4:
            text += rng.choice([b"@ZZ@", b"@G1x@", b"@1L@", b"@x2@"])
            column += 4
        elif roll < 0.13:
            # ansilove takes a second SGR 1 as the end of bold: these start
            # afresh wherever they name it.
            parameters = rng.choice(["0", "0;1", "0;5" if ice else "5", "0;1;5", "0;1;33;44", "0;37;40", "0;5;36"] +
                                    [f"{30 + rng.randrange(8)}" for _ in range(3)] +
                                    [f"{40 + rng.randrange(8)}" for _ in range(3)])
            text += f"\x1b[{parameters}m".encode()
        elif roll < 0.15 and column % COLUMNS < COLUMNS - 6 and length - column >= 5:
            step = rng.randrange(1, 5)
            text += f"\x1b[{step}C".encode()
            column += step
        elif roll < 0.16 and column % COLUMNS < COLUMNS - 8:
            here = row + column // COLUMNS
            count = rng.randrange(1, 6)
            if rng.random() < 0.5 and here > 0:
                text += f"\x1b[s\x1b[{rng.randrange(1, here + 1)}A".encode() + random_text(rng, count) + b"\x1b[u"
            else:
                target = (rng.randrange(1, here + 2), rng.randrange(1, COLUMNS - count + 1))
                text += b"\x1b[s\x1b[%d;%d%s" % (*target, rng.choice([b"H", b"f"])) + random_text(rng, count) + b"\x1b[u"
        elif roll < 0.35:
            text.append(rng.choice(CELL_BYTES))
            column += 1
        else:
            text.append(rng.choice(b"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:!?-_=+*/\\|()[]{}<>#$%^&~'\""))
            column += 1
    return bytes(text)


def random_screen(rng, ice):
    text, rows = bytearray(), 0
    while True:
        length = rng.choice([0, rng.randrange(201), rng.randrange(81), 79, 80, 81, 160])
        needed = length // COLUMNS + 1
        if rows + needed > ROWS:
            return bytes(text)
        text += random_line(rng, length, ice, rows) + rng.choice([b"\r\n", b"\n"])
        rows += needed


def grid_of(screen_grid, text):
    """The layout's rows: each a list of (byte, foreground, background, blink)."""
    printed = subprocess.run([screen_grid, str(COLUMNS)], input=text, stdout=subprocess.PIPE, check=True).stdout
    rows = []
    for line in printed.decode().splitlines():
        rows.append([(int(line[i:i + 2], 16), int(line[i + 2], 16), int(line[i + 3], 16), line[i + 4] == "1")
                     for i in range(0, len(line), 5)])
    return rows


def compare(masks, grid, cells, ice):
    """The cells where the picture differs from the grid: (row, column)."""
    wrong = []
    if len(cells) != len(grid):
        return [("rows", len(cells), len(grid))]
    for y, (expected_row, drawn_row) in enumerate(zip(grid, cells)):
        for x, ((byte, foreground, background, blink), block) in enumerate(zip(expected_row, drawn_row)):
            paper = RGB[background + 8 if ice and blink else background]
            mask = masks[byte]
            expected = [[RGB[foreground] if mask[j][i] else paper for i in range(8)] for j in range(16)]
            if expected != block:
                wrong.append((y, x))
    return wrong


SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "menu.ans")


def sample_differs(folder, masks, screen_grid):
    """The cells where ansilove's picture of the bundled ANSI screen differs
    from the layout's grid of it. ansilove reads no SGR 90-97: in its copy
    each, which the sample writes only after a reset, is the bold form of
    the same colour, so that the bright colours are held to it too."""
    data = open(SAMPLE, "rb").read()
    assert re.search(rb"\x1b\[0;9[0-7]m", data)
    copy, picture = os.path.join(folder, "menu.ans"), os.path.join(folder, "menu.png")
    open(copy, "wb").write(re.sub(rb"\x1b\[0;9([0-7])m", lambda m: b"\x1b[0;1;3" + m[1] + b"m", data))
    ansilove(copy, picture)
    return compare(masks, grid_of(screen_grid, data), png_cells.cells(picture), False)


def main():
    at2ansi, screen_grid = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    failures = 0
    cells_compared = 0
    with tempfile.TemporaryDirectory() as folder:
        masks = glyph_masks(folder)
        source, converted, picture = (os.path.join(folder, name) for name in ("x.txt", "x.ans", "x.png"))
        for seed in range(count):
            # Every other screen is also drawn with iCE colours.
            ice = seed % 2 == 1
            text = random_screen(random.Random(seed), ice)
            open(source, "wb").write(text)
            subprocess.run([at2ansi, "-q", source, converted], check=True)
            grid = grid_of(screen_grid, text)
            for options in [[], ["-i"]] if ice else [[]]:
                ansilove(converted, picture, *options)
                wrong = compare(masks, grid, png_cells.cells(picture), bool(options))
                cells_compared += sum(len(row) for row in grid)
                if wrong:
                    failures += 1
                    print(f"seed {seed} {options}: {len(wrong)} cells differ, first {wrong[:5]}; text {text[:120]!r}")
        wrong = sample_differs(folder, masks, screen_grid)
        if wrong:
            failures += 1
            print(f"examples/menu.ans: {len(wrong)} cells differ, first {wrong[:5]}")
    print(f"{failures} pictures of {count} screens ({count + count // 2} pictures, {cells_compared} cells) differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
