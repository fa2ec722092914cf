#!/usr/bin/env python3
"""svg_xml_test.py AT2ANSI SCREEN_GRID: the --svg image as an XML parser reads it.

Random screens at every width, hostile screens, hostile file names and
hostile SAUCE records: each image must parse with python's xml.etree, hold
only the image's own elements and attributes (no script, no link, no event,
nothing outside SVG), be exactly as large as the layout's grid of the same
text, and carry its title and credits as text.
"""
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

AT2ANSI, SCREEN_GRID = sys.argv[1], sys.argv[2]
failures = []

SVG = "{http://www.w3.org/2000/svg}"
XML = "{http://www.w3.org/XML/1998/namespace}"

# Every element the image may hold, with the attributes it may carry.
FORM = {
    "svg": {"width", "height", "viewBox", "font-family", "font-size", XML + "space", "data-author", "data-font"},
    "title": set(),
    "style": set(),
    "rect": {"x", "y", "width", "height", "fill"},
    "text": {"x", "y", "textLength", "lengthAdjust"},
    "tspan": {"class"},
}


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}", file=sys.stderr)


def record(title=b"", author=b"", group=b"", font=b"IBM VGA", width=80, flags=0, size=0):
    def field(text, length, fill):
        return text[:length].ljust(length, fill)
    raw = (b"SAUCE00" + field(title, 35, b" ") + field(author, 20, b" ") + field(group, 20, b" ") +
           b"20261225" + struct.pack("<IBB4HBB", size, 1, 1, width, 0, 0, 0, 0, flags) + field(font, 22, b"\0"))
    assert len(raw) == 128
    return raw


PIECES = [b"@1F@", b"@4e@", b"@9E@", b"@F0@", b"@07@", b"@CLS@", b"\r\n", b"\n", b"\t", b"\b", b"\x1b[0m",
          b"\x1b[1;31;44m", b"\x1b[5m", b"\x1b[7m", b"\x1b[3A", b"\x1b[30B", b"\x1b[99D", b"\x1b[5;70H", b"\x1b[K",
          b"\x1b[2J", b"<", b">", b"&", b'"', b"]]>", b"\xdb\xdb"]


def random_screen(seed, length):
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < length:
        roll = rng.random()
        if roll < 0.2:
            out += rng.choice(PIECES)
        elif roll < 0.35:
            out.append(rng.randrange(128, 256))
        elif roll < 0.4:
            out.append(rng.randrange(0, 32))
        else:
            out.append(rng.randrange(0x20, 0x7f))
    return bytes(out)


HOSTILE = (b'<script>alert(1)</script><svg onload="x()"><a href="javascript:x()">&amp;&#60;</a>]]><![CDATA[x]]>'
           b'<foreignObject><iframe src=x></iframe></foreignObject><?xml-stylesheet href="x"?><!DOCTYPE x>\r\n' +
           bytes(b for b in range(256) if b != 26))


def grid_rows(text, width):
    printed = subprocess.run([SCREEN_GRID, str(width)], input=text, capture_output=True, check=True).stdout
    return len([line for line in printed.split(b"\n") if line])


def walk(root, what):
    """Checks every element and attribute against the form's own list."""
    for element in root.iter():
        check(element.tag.startswith(SVG), f"{what}: an element outside SVG, {element.tag}")
        name = element.tag[len(SVG):]
        check(name in FORM, f"{what}: an element <{name}>")
        for attribute in element.attrib:
            check(attribute in FORM.get(name, set()), f"{what}: an attribute {attribute} of <{name}>")
        if name == "tspan":
            check(len(element) == 0, f"{what}: an element inside a run of text")
            check(re.fullmatch(r"f(1[0-5]|[0-9])( k)?", element.get("class", "")) is not None,
                  f"{what}: a class {element.get('class')}")


def image_of(folder, name, text, options=()):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(text)
    done = subprocess.run([AT2ANSI, "-q", "--svg", *options, path], capture_output=True)
    check(done.returncode == 0 and done.stderr == b"", f"{name!r}: status {done.returncode}, {done.stderr!r}")
    return done.stdout


def parsed(image, what):
    try:
        return ElementTree.fromstring(image)
    except ElementTree.ParseError as error:
        check(False, f"{what}: {error}")
        return None


def test_random_screens_are_their_grids_size(folder):
    for seed in range(16):
        width = [1, 80, 132, 1000][seed % 4]
        text = random_screen(seed, 4000)
        options = ["-w", str(width)] + (["--ice"] if seed % 2 else [])
        root = parsed(image_of(folder, f"random{seed}.txt", text, options), f"seed {seed}")
        if root is None:
            continue
        walk(root, f"seed {seed}")
        rows = grid_rows(text, width)
        size = (str(8 * width), str(16 * rows))
        check((root.get("width"), root.get("height")) == size, f"seed {seed}: {root.attrib} for {rows} rows")
        check(root.get("viewBox") == f"0 0 {size[0]} {size[1]}", f"seed {seed}: the view box")


def test_hostile_screens_names_and_records_add_nothing(folder):
    name_bytes = b'<title>"&]]>javascript:\x01\x7f\xef\xbf\xbe\xff&amp;.txt'
    record_fields = dict(title=b'</title><script>"&]]>\x01\x1b\x7f\xff', author=b'" onload="x()\x07',
                         group=b"<a href=x>", font=b'"><script>')
    cases = [
        ("a hostile screen", b"hostile.txt", HOSTILE, "hostile.txt"),
        ("a hostile name", name_bytes, HOSTILE[:200], '<title>"&]]>javascript:\ufffd\ufffd\ufffd\ufffd&amp;.txt'),
        ("a hostile record", b"record.ans", HOSTILE + b"\x1a" + record(**record_fields, size=len(HOSTILE)),
         '</title><script>"&]]>\ufffd\ufffd\ufffd\u00a0'),
    ]
    for what, name, text, title in cases:
        path = os.path.join(os.fsencode(folder), name)
        with open(path, "wb") as f:
            f.write(text)
        done = subprocess.run([AT2ANSI, "-q", "--svg", path], capture_output=True)
        check(done.returncode == 0, f"{what}: status {done.returncode}, {done.stderr!r}")
        root = parsed(done.stdout, what)
        if root is None:
            continue
        walk(root, what)
        titles = root.findall(SVG + "title")
        check(len(titles) == 1 and titles[0].text == title, f"{what}: the title {[t.text for t in titles]!r}")
        if what == "a hostile record":
            check(root.get("data-author") == '" onload="x()\ufffd (<a href=x>)', f"{what}: {root.get('data-author')!r}")
            check(root.get("data-font") == '"><script>', f"{what}: {root.get('data-font')!r}")
        # Every byte of the screen reaches the image as text: the markup in it is characters of its runs.
        runs = "".join("".join(text.itertext()) for text in root.iter(SVG + "text"))
        check("<script>alert(1)</script>" in runs and "]]>" in runs, f"{what}: the screen's markup as text")


def main():
    with tempfile.TemporaryDirectory() as folder:
        for test in (test_random_screens_are_their_grids_size, test_hostile_screens_names_and_records_add_nothing):
            before = len(failures)
            test(folder)
            print(f"{test.__name__}: {'ok' if len(failures) == before else 'FAILED'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
