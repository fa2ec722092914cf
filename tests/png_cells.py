"""Reads the PNG files that ansilove writes (palette or RGB, 8 bits or
fewer) with zlib alone, and cuts them into the 8x16 cells of a text screen."""

import struct
import zlib

CELL_WIDTH = 8
CELL_HEIGHT = 16


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(data, height, stride, step):
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = data[at], bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 255
        rows.append(line)
        previous = line
    return rows


def read_png(path):
    """Returns (width, height, pixels): pixels[y][x] is an (r, g, b) tuple."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, chunks, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert interlace == 0 and colour in (2, 3), (colour, interlace)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, length, 3)]
        elif kind == b"IDAT":
            chunks += body
        at += 12 + length
    channels = 3 if colour == 2 else 1
    bits = depth * channels
    stride = (width * bits + 7) // 8
    rows = _unfilter(zlib.decompress(chunks), height, stride, max(1, bits // 8))
    pixels = []
    for line in rows:
        if colour == 2:
            pixels.append([tuple(line[3 * x:3 * x + 3]) for x in range(width)])
        else:
            per_byte = 8 // depth
            mask = (1 << depth) - 1
            indexes = [line[x // per_byte] >> (8 - depth * (x % per_byte + 1)) & mask for x in range(width)]
            pixels.append([palette[i] for i in indexes])
    return width, height, pixels


def cells(path):
    """The cells of a rendering: cells[row][column] is (bitmap, ink, paper),
    the bitmap a tuple of 16 rows of 8 bits set where a pixel is not the
    paper colour. The paper is the colour of the cell's last pixel column,
    unless the cell is one colour (then its ink is None)."""
    width, height, pixels = read_png(path)
    result = []
    for top in range(0, height - height % CELL_HEIGHT, CELL_HEIGHT):
        row = []
        for left in range(0, width - width % CELL_WIDTH, CELL_WIDTH):
            block = [pixels[top + y][left:left + CELL_WIDTH] for y in range(CELL_HEIGHT)]
            colours = {}
            for line in block:
                for pixel in line:
                    colours[pixel] = colours.get(pixel, 0) + 1
            row.append(block)
        result.append(row)
    return result
