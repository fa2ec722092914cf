#!/usr/bin/env python3
"""sauce_ansilove_test.py AT2ANSI ANSILOVE: SAUCE records as at2ansi and ansilove see them.

Records are built here byte by byte, the damaged ones met in archives among
them; at2ansi --info and ansilove -s must agree on each field of each. Every
record that at2ansi --sauce writes must read back in ansilove as it was
meant. A file converted whole, from standard input and through a pipe in
pieces gives the same output. A record with no Ctrl-Z before it is no part
of the text, as ansilove draws it.
"""
import html
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_cells  # noqa: E402

AT2ANSI, ANSILOVE = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}", file=sys.stderr)


def record(version=b"00", title=b"Title", author=b"Author", group=b"Group", date=b"20261224", size=5,
           data_type=1, file_type=1, tinfo=(80, 25, 0, 0), comments=0, flags=0, font=b"IBM VGA",
           pad=b" ", font_pad=b"\0"):
    def field(text, width, fill):
        return text[:width].ljust(width, fill)
    raw = (b"SAUCE" + version + field(title, 35, pad) + field(author, 20, pad) + field(group, 20, pad) +
           field(date, 8, pad) + struct.pack("<IBB4HBB", size, data_type, file_type, *tinfo, comments, flags) +
           field(font, 22, font_pad))
    assert len(raw) == 128
    return raw


def comment_block(*lines):
    return b"COMNT" + b"".join(line.ljust(64) for line in lines)


TEXT = b"@1F@Hello@07@\r\n\xdb\xb2\xb1\xb0 art\r\n"

# Name, the bytes of the file.
RECORDS = [
    ("every field", TEXT + b"\x1a" + comment_block(b"a first comment", b"and a second") +
     record(title=b"All of it", author=b"Someone", group=b"Some group", size=len(TEXT), data_type=1,
            file_type=2, tinfo=(132, 50, 7, 9), comments=2, flags=0x13, font=b"IBM VGA50")),
    ("no record", TEXT),
    ("no record after the Ctrl-Z", TEXT + b"\x1a" + b"x" * 300),
    ("a record cut short after the Ctrl-Z", TEXT + b"\x1a" + record()[:100]),
    ("shorter than a record", b"SAUCE00"),
    ("a record alone", record()),
    ("no Ctrl-Z before the record", TEXT + record(title=b"No Ctrl-Z", tinfo=(132, 1, 0, 0))),
    ("no Ctrl-Z before the comments", TEXT + comment_block(b"a comment") + record(comments=1)),
    ("another version", TEXT + b"\x1a" + record(version=b"01")),
    ("comments before the start", b"hi\x1a" + record(comments=200)),
    ("comments without their block", TEXT + b"\x1a" + b"x" * 64 + record(comments=1)),
    ("a comment block one line short", TEXT + b"\x1a" + comment_block(b"one") + record(comments=2)),
    ("a NUL in a comment", TEXT + b"\x1a" + comment_block(b"ab\0cd") + record(comments=1)),
    ("fields padded with NULs", TEXT + b"\x1a" + record(title=b"Nul", author=b"N", group=b"G", pad=b"\0")),
    ("fields without padding", TEXT + b"\x1a" + record(title=b"T" * 35, author=b"A" * 20, group=b"G" * 20,
                                                        font=b"F" * 22)),
    ("a font padded with spaces", TEXT + b"\x1a" + record(font=b"IBM VGA", font_pad=b" ")),
    ("control characters", TEXT + b"\x1a" + record(title=b"\x1b[31mred\x07\x01\x7f", author=b'"quoted\\"')),
    ("code page 437 text", TEXT + b"\x1a" + record(title=b"Caf\x82 \xdb\xb2\xb1\xb0 \xe1", group=b"\x9b\x9c\x9d")),
    ("width 0", TEXT + b"\x1a" + record(tinfo=(0, 25, 0, 0))),
    ("width above 1000", TEXT + b"\x1a" + record(tinfo=(2000, 25, 0, 0))),
    ("a file size that disagrees", TEXT + b"\x1a" + record(size=123456)),
    ("another data type", TEXT + b"\x1a" + record(data_type=5, file_type=200, font=b"")),
] + [(f"flags {flags:#04x}", TEXT + b"\x1a" + record(flags=flags))
     for flags in (0x01, 0x02, 0x04, 0x06, 0x08, 0x10, 0x18, 0xFF)]

BY_NAME = dict(RECORDS)

LABELS = ["Id", "Title", "Author", "Group", "Date", "Datatype", "Filetype", "Flags",
          "Tinfo1", "Tinfo2", "Tinfo3", "Tinfo4", "Tinfos", "Comments"]


def ansilove_record(path):
    """The record as ansilove -s prints it, or None; fields it leaves out are 0."""
    shown = subprocess.run([ANSILOVE, "-s", path], capture_output=True, check=True).stdout.decode("cp437")
    if "does not have a SAUCE record" in shown:
        return None
    shown = shown[:shown.rindex("\n\nProcessed in")]
    starts = [(m.start(), m.group(1)) for m in
              re.finditer(r"^(" + "|".join(LABELS) + r"): ", shown, re.MULTILINE)]
    fields = {}
    for (start, label), (end, _) in zip(starts, starts[1:] + [(len(shown) + 1, None)]):
        fields[label] = shown[start + len(label) + 2:end - 1]
    number = lambda label, base=10: int(fields.get(label, "0").removeprefix("0b"), base)
    return {
        "version": fields["Id"].removeprefix("SAUCE v"),
        "title": fields["Title"].rstrip(" "),
        "author": fields["Author"].rstrip(" "),
        "group": fields["Group"].rstrip(" "),
        "date": fields["Date"].rstrip(" "),
        "data_type": number("Datatype"),
        "file_type": number("Filetype"),
        "flags": number("Flags", 2),
        "tinfo1": number("Tinfo1"),
        "tinfo2": number("Tinfo2"),
        "tinfo3": number("Tinfo3"),
        "tinfo4": number("Tinfo4"),
        "font": fields["Tinfos"].rstrip(" "),
        "comments": [line.rstrip(" ") for line in fields["Comments"].split("\n")] if "Comments" in fields else [],
    }


def run(args, stdin=None, env=None):
    done = subprocess.run([AT2ANSI, *args], input=stdin, capture_output=True,
                          env={**os.environ, **(env or {})})
    return done.returncode, done.stdout, done.stderr.decode()


def info(path):
    status, out, err = run(["--info", path])
    check(status == 0 and err == "", f"--info {path}: status {status}, {err!r}")
    return json.loads(out)


def through_pipe(args, data):
    """Runs at2ansi with its standard input a pipe that gets `data` in small pieces."""
    child = subprocess.Popen([AT2ANSI, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)

    def feed():
        piece = max(7, len(data) // 300)
        try:
            for at in range(0, len(data), piece):
                child.stdin.write(data[at:at + piece])
                child.stdin.flush()
                if at % (piece * 16) == 0:
                    time.sleep(0.001)  # let some reads find the pipe nearly empty
            child.stdin.close()
        except BrokenPipeError:
            pass  # the text has ended, and nothing more is read

    feeder = threading.Thread(target=feed)
    feeder.start()
    out = child.stdout.read()
    feeder.join()
    return child.wait(), out


def test_info_agrees_with_ansilove(folder):
    for name, data in RECORDS:
        path = os.path.join(folder, "record.ans")
        with open(path, "wb") as f:
            f.write(data)
        ours, theirs = info(path), ansilove_record(path)
        if theirs is None:
            check(ours == {}, f"{name}: at2ansi shows {ours}, ansilove no record")
            continue
        for key, value in theirs.items():
            check(ours.get(key) == value, f"{name}: {key} is {ours.get(key)!r} in at2ansi, {value!r} in ansilove")
        flags = ours["flags"]
        check(ours["ice_colours"] == bool(flags & 1), f"{name}: iCE colours of flags {flags}")
        check(ours["letter_spacing"] == ["none", "8 pixels", "9 pixels", "invalid"][flags >> 1 & 3],
              f"{name}: letter spacing of flags {flags}")
        check(ours["aspect_ratio"] == ["none", "legacy", "square", "invalid"][flags >> 3 & 3],
              f"{name}: aspect ratio of flags {flags}")
        check(ours["file_size"] == struct.unpack("<I", data[-128 + 90:-128 + 94])[0], f"{name}: file size")


def test_written_records_read_back(folder):
    source = os.path.join(folder, "in.ans")
    output = os.path.join(folder, "out.ans")
    cases = [
        ("a new record", TEXT, ["--title=A new one", "--author=Me", "--group=Us"],
         {"title": "A new one", "author": "Me", "group": "Us", "date": "19700102", "tinfo1": 80, "tinfo2": 2,
          "flags": 0, "font": "IBM VGA", "comments": []}),
        ("the input's own", BY_NAME["every field"], [],
         {"title": "All of it", "author": "Someone", "group": "Some group", "date": "20261224", "tinfo1": 132,
          "tinfo2": 2, "flags": 0x13, "font": "IBM VGA50", "comments": ["a first comment", "and a second"]}),
        ("the input's own, retitled", BY_NAME["every field"], ["--title=Caf\u00e9 \u2588\u2593", "--group="],
         {"title": "Caf\u00e9 \u2588\u2593", "author": "Someone", "group": "", "tinfo1": 132}),
        ("a width narrowed", BY_NAME["width above 1000"], [], {"tinfo1": 1000}),
        ("width 0 as 80", BY_NAME["width 0"], [], {"tinfo1": 80, "tinfo2": 2}),
        ("another data type", BY_NAME["another data type"], [], {"tinfo1": 80, "tinfo2": 2, "font": "IBM VGA"}),
        ("rows of a wide screen", b"x" * 300 + b"\r\n" + b"y" * 10 + b"\x1a" + record(tinfo=(132, 1, 0, 0)), [],
         {"tinfo1": 132, "tinfo2": 4}),
        ("rows of a narrow one", b"x" * 300 + b"\r\n" + b"y" * 10 + b"\x1a" + record(tinfo=(40, 1, 0, 0)), [],
         {"tinfo1": 40, "tinfo2": 9}),
        ("rows laid out by -w", b"x" * 300 + b"\r\n" + b"y" * 10, ["-w", "100"], {"tinfo1": 100, "tinfo2": 5}),
        # Blank rows after the last that holds anything count for nothing, whether they scrolled or not.
        ("line feeds after the text", b"x" + b"\r\n" * 30, [], {"tinfo1": 80, "tinfo2": 1}),
        ("line feeds after the text, by -w", b"x" + b"\r\n" * 100, ["-w", "80"], {"tinfo1": 80, "tinfo2": 1}),
        ("the iCE flag of --ice", TEXT, ["--ice"], {"flags": 1}),
        ("a field of the longest", TEXT, ["--title=" + "t" * 35, "--author=" + "a" * 20, "--group=" + "g" * 20],
         {"title": "t" * 35, "author": "a" * 20, "group": "g" * 20}),
    ]
    for name, data, options, expected in cases:
        with open(source, "wb") as f:
            f.write(data)
        status, _, err = run(["-q", "--sauce", *options, source, output], env={"SOURCE_DATE_EPOCH": "86400"})
        check(status == 0, f"{name}: status {status}, {err!r}")
        check(("taken as 1000" in err) == (name == "a width narrowed"), f"{name}: warning {err!r}")
        with open(output, "rb") as f:
            written = f.read()
        theirs, ours = ansilove_record(output), info(output)
        for key, value in expected.items():
            check(theirs and theirs.get(key) == value, f"{name}: ansilove reads {key} as {theirs and theirs.get(key)!r}")
            check(ours.get(key) == value, f"{name}: at2ansi reads {key} as {ours.get(key)!r}")
        check(ours["version"] == "00" and ours["data_type"] == 1 and ours["file_type"] == 1,
              f"{name}: an ANSi character record")
        _, converted, _ = run([source])
        if options[:1] != ["-w"]:
            check(written.startswith(converted + b"\x1a"), f"{name}: the converted text, then a Ctrl-Z")
            check(ours["file_size"] == len(converted), f"{name}: file size {ours['file_size']}, text {len(converted)}")
        record_size = 1 + (5 + 64 * len(ours["comments"]) if ours["comments"] else 0) + 128
        check(ours["file_size"] == len(written) - record_size, f"{name}: file size {ours['file_size']}")
        # ansilove lays the file out at the record's width, in rows of 16 pixels in this font: as
        # many rows as the record says. Rows laid out by -w end with line breaks of their own.
        if options[:1] == ["-w"] or ours["font"] != "IBM VGA":
            continue
        picture = os.path.join(folder, "out.png")
        subprocess.run([ANSILOVE, "-S", "-o", picture, output], capture_output=True, check=True)
        with open(picture, "rb") as f:
            width, height = struct.unpack(">II", f.read(24)[16:24])
        check((width, height) == (8 * ours["tinfo1"], 16 * ours["tinfo2"]),
              f"{name}: ansilove draws {width}x{height} pixels for {ours['tinfo1']}x{ours['tinfo2']} characters")


def test_refusals(folder):
    source = os.path.join(folder, "in.ans")
    with open(source, "wb") as f:
        f.write(TEXT)
    cases = [
        (["--sauce", "--title=" + "t" * 36], "at2ansi: --title takes at most 35 characters\n"),
        (["--sauce", "--author=" + "a" * 21], "at2ansi: --author takes at most 20 characters\n"),
        (["--sauce", "--group=" + "\u2588" * 21], "at2ansi: --group takes at most 20 characters\n"),
        (["--sauce", "--title=\u20ac"], "at2ansi: --title takes only characters of code page 437, printable ones\n"),
        (["--sauce", "-u"], "at2ansi: --sauce makes a DOS file, which the output of -u, --vga, --html or --svg is not\n"),
        (["--sauce", "--vga"], "at2ansi: --sauce makes a DOS file, which the output of -u, --vga, --html or --svg is not\n"),
        (["--sauce", "--html"], "at2ansi: --sauce makes a DOS file, which the output of -u, --vga, --html or --svg is not\n"),
        (["--sauce", "--svg"], "at2ansi: --sauce makes a DOS file, which the output of -u, --vga, --html or --svg is not\n"),
    ]
    for options, message in cases:
        status, out, err = run(["-q", *options, source])
        check(status == 1 and out == b"" and err == message, f"{options}: status {status}, {err!r}")
    # --info goes where the converted text would, with the same care for the files.
    status, _, err = run(["--info", source, source])
    check(status == 1 and "are the same file" in err, f"--info into its input: status {status}, {err!r}")
    with open(source, "rb") as f:
        check(f.read() == TEXT, "--info into its input has changed it")
    status, _, err = run(["--info", os.path.join(folder, "missing.ans")])
    check(status == 1 and "cannot open input" in err, f"--info of a missing file: status {status}, {err!r}")


def test_whole_stdin_and_pipe_agree(folder):
    path = os.path.join(folder, "in.ans")
    big = TEXT * 20000 + b"\x1a" + b"\0junk after the end\0" * 10000  # past a read block on both sides
    inputs = [BY_NAME["every field"], BY_NAME["no record"], BY_NAME["comments before the start"],
              BY_NAME["no Ctrl-Z before the record"], BY_NAME["no Ctrl-Z before the comments"],
              big + comment_block(b"c") + record(comments=1), TEXT * 20000 + record(tinfo=(132, 1, 0, 0)),
              b"@1\x1a" + record(title=b"after an unfinished code")]
    for data in inputs:
        with open(path, "wb") as f:
            f.write(data)
        for options in (["--sauce"], ["--info"], ["--html"], []):
            _, whole, _ = run(["-q", *options, path])
            with open(path, "rb") as f:
                stdin = subprocess.run([AT2ANSI, "-q", *options], stdin=f, capture_output=True).stdout
            _, piped = through_pipe(["-q", *options], data)
            label = f"{options} on {data[:20]!r}..., {len(data)} bytes"
            # A page without a record's title is titled with the file's name, or "stdin".
            check(stdin == whole or options == ["--html"], f"{label}: standard input differs")
            check(piped == stdin, f"{label}: a pipe differs")


def test_text_ends_where_the_record_begins(folder):
    source = os.path.join(folder, "in.ans")
    output = os.path.join(folder, "out.ans")
    plain = b"\xdb\xb2\xb1\xb0 no codes, so the text converts to itself\r\n" * 3  # ansilove draws both alike
    cases = [
        ("a record", plain, record(title=b"No Ctrl-Z", tinfo=(80, 1, 0, 0))),
        ("comments and a record", plain, comment_block(b"a comment") + record(comments=1)),
        ("a record alone", b"", record(title=b"Only")),
    ]
    for name, text, trailer in cases:
        with open(source, "wb") as f:
            f.write(text)
        _, converted, _ = run(["-q", source])
        with open(source, "wb") as f:
            f.write(text + trailer)
        status, _, err = run(["-q", "--sauce", source, output])
        check(status == 0 and err == "", f"{name}: status {status}, {err!r}")
        with open(output, "rb") as f:
            written = f.read()
        theirs = ansilove_record(output)
        check(written.startswith(converted + b"\x1a") and written.count(b"SAUCE00") == 1,
              f"{name}: the converted text, then one record: {written[:80]!r}")
        check(theirs and theirs["title"] == info(source)["title"], f"{name}: ansilove reads {theirs}")
        rows = len(text.split(b"\r\n")) - 1
        check(info(output)["file_size"] == len(converted) and theirs and theirs["tinfo2"] == rows,
              f"{name}: the size and rows of the text alone: {info(output)}")
        if name != "a record":
            continue  # ansilove draws a comment block with no Ctrl-Z before it, and no picture of nothing
        # The record left out of the text, as ansilove leaves it out of its picture of the input.
        ours, input_picture = os.path.join(folder, "out.png"), os.path.join(folder, "in.png")
        subprocess.run([ANSILOVE, "-o", ours, output], capture_output=True, check=True)
        subprocess.run([ANSILOVE, "-o", input_picture, source], capture_output=True, check=True)
        check(png_cells.read_png(ours) == png_cells.read_png(input_picture), f"{name}: ansilove draws another picture")


def page_rows(page):
    """The rows of a page's screen, as the text they show."""
    screen = page[page.index("<pre"):page.index("</pre>")]
    screen = screen[screen.index(">") + 1:]
    return [html.unescape(re.sub(r"<[^>]*>", "", row)) for row in screen.split("\n") if row]


def test_record_shapes_layout(folder):
    path = os.path.join(folder, "art.ans")
    art = b"@C1@blink" + b"x" * 50 + b"\x1a"
    with open(path, "wb") as f:
        f.write(art + record(title=b'A <title> & "quotes"', author=b"Art\x82ist", group=b"Grp",
                             tinfo=(40, 3, 0, 0), flags=0x01, font=b"IBM VGA"))
    status, out, err = run(["--html", path])
    page = out.decode()
    check(status == 0 and err == "", f"--html: status {status}, {err!r}")
    check([len(row) for row in page_rows(page)] == [40, 40], "--html: rows of the record's width")
    check(' b12">' in page and " k" not in page, "--html: iCE shows blinking text on a bright background")
    check("<title>A &lt;title&gt; &amp; &quot;quotes&quot;</title>" in page, "--html: the record's title")
    check('<meta name="author" content="Art\u00e9ist (Grp)">' in page, "--html: the record's author and group")
    check('<pre data-font="IBM VGA">' in page, "--html: the record's font")

    status, out, _ = run(["--html", "-w", "60", "--title=Mine", "--author=Me", path])
    page = out.decode()
    check([len(row) for row in page_rows(page)] == [60], "-w wins over the record's width")
    check("<title>Mine</title>" in page and 'content="Me (Grp)"' in page, "--title and --author win")
    status, out, _ = run(["-w", "60", path])
    check(out.count(b"\r\n") == 1 and b"\x1b[0;34;101m" in out, f"-w: one row, iCE on a bright background: {out!r}")

    with open(path, "wb") as f:
        f.write(art)
    _, out, _ = run(["--html", path])
    page = out.decode()
    check([len(row) for row in page_rows(page)] == [80] and " k" in page, "--html without a record: 80 columns, blinking")
    check("<title>art.ans</title>" in page and "author" not in page and "data-font" not in page,
          "--html without a record: the file's name")

    with open(path, "wb") as f:
        f.write(art + record(tinfo=(2000, 3, 0, 0)))
    status, out, err = run(["--html", path])
    check(status == 0 and err == "at2ansi: the SAUCE record's width of 2000 is taken as 1000\n",
          f"--html of a width above 1000: {err!r}")
    check([len(row) for row in page_rows(out.decode())] == [1000], "--html of a width above 1000: 1000 columns")


SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "menu.ans")


def test_sample_record(folder):
    """The bundled ANSI screen's record: ansilove reads what it says, and
    at2ansi --info the same, its file size the text's before the Ctrl-Z."""
    theirs = ansilove_record(SAMPLE)
    check(theirs is not None, "examples/menu.ans: ansilove finds no record")
    if theirs is None:
        return
    meant = {"title": "Main menu", "author": "Lantern sysop", "group": "at2ansi", "data_type": 1, "file_type": 1,
             "tinfo1": 80, "tinfo2": 25, "font": "IBM VGA"}
    for key, value in meant.items():
        check(theirs[key] == value, f"examples/menu.ans: {key} is {theirs[key]!r} in ansilove, meant {value!r}")
    ours = info(SAMPLE)
    for key, value in theirs.items():
        check(ours.get(key) == value, f"examples/menu.ans: {key} is {ours.get(key)!r} in at2ansi, {value!r} in ansilove")
    data = open(SAMPLE, "rb").read()
    check(ours["file_size"] == data.index(b"\x1a"), "examples/menu.ans: the file size is the text's")


TESTS = (test_info_agrees_with_ansilove, test_written_records_read_back, test_refusals,
         test_whole_stdin_and_pipe_agree, test_text_ends_where_the_record_begins, test_record_shapes_layout, test_sample_record)
failed = 0
with tempfile.TemporaryDirectory() as folder:
    for test in TESTS:
        before = len(failures)
        test(folder)
        failed += len(failures) > before
        print(f"{test.__name__}: {'ok' if len(failures) == before else 'FAILED'}")
print(f"{len(TESTS) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
