#!/usr/bin/env python3
"""wine_console_test.py WINDOWS_EXE: runs the Windows build under Wine on a
pseudo-terminal, where Wine gives it a real console, and checks what the
console shows: the screen cleared with the cursor home and the title line,
the word on how to end input typed there, and Ctrl-C ending a run that
waits for its input with status 255."""
import os
import pty
import re
import select
import sys
import tempfile
import time

TITLE = b"                Nimbrel @-CODE to Ansi converter version 1.3"
TYPING = b"at2ansi: reading the screen from the terminal; end it with Ctrl-Z and Enter"
WINE = next((p for p in ("/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine") if os.path.exists(p)), "wine")


def start(args):
    """Starts Wine on a fresh pseudo-terminal; returns its pid and master side."""
    pid, terminal = pty.fork()
    if pid == 0:
        os.execv(WINE, [WINE] + args)
    return pid, terminal


def shown(screen):
    """The text of what Wine drew, which moves the cursor over each space."""
    text = re.sub(rb"\x1b\[(\d*)C", lambda move: b" " * int(move.group(1) or 1), screen)
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text)


def read_until(terminal, screen, wanted, seconds=60):
    """Reads what the terminal shows until `wanted` appears, or the time is up."""
    deadline = time.time() + seconds
    while wanted not in shown(screen) and time.time() < deadline:
        ready, _, _ = select.select([terminal], [], [], 0.2)
        if ready:
            try:
                data = os.read(terminal, 65536)
            except OSError:
                break
            if not data:
                break
            screen += data
    return screen


def finish(pid, terminal, screen):
    """Collects the rest of the screen and the exit status."""
    screen = read_until(terminal, screen, b"\0never\0", seconds=5)
    _, status = os.waitpid(pid, 0)
    os.close(terminal)
    return (os.WEXITSTATUS(status) if os.WIFEXITED(status) else -1), screen


failures = []


def check(name, condition):
    print(("ok: " if condition else "FAILED: ") + name)
    if not condition:
        failures.append(name)


def main():
    exe = os.path.realpath(sys.argv[1])
    os.environ.setdefault("WINEDEBUG", "-all")
    work = tempfile.mkdtemp()
    os.chdir(work)
    with open("in.txt", "wb") as f:
        f.write(b"@1F@hello")

    pid, terminal = start([exe, "in.txt", "out.ans"])
    status, screen = finish(pid, terminal, read_until(terminal, b"", TITLE))
    check("a run ends with status 0", status == 0)
    check("the title line is shown", TITLE in screen)
    # Wine draws the cleared console line by line, then puts the cursor home.
    home = screen.rfind(b"\x1b[H", 0, screen.find(TITLE))
    check("the screen is cleared and the cursor put home before the title",
          screen.count(b"\x1b[K") >= 24 and home >= 0)
    check("the title stays out of the converted text", open("out.ans", "rb").read() == b"\x1b[0;1;44mhello")
    check("input from a file comes with no word on how to end it", TYPING not in shown(screen))

    pid, terminal = start([exe, "-", "typed.ans"])
    screen = read_until(terminal, b"", TYPING)
    check("input typed on the console comes with how to end it", TYPING in shown(screen))
    time.sleep(1)  # let the console settle before the key
    os.write(terminal, b"\x03")
    status, screen = finish(pid, terminal, screen)
    check("Ctrl-C ends a run that waits for its input with status 255", status == 255)

    print(f"{len(failures)} failed")
    return 1 if failures else 0


sys.exit(main())
