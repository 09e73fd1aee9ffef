"""kalmeron-render's progress line on a terminal of a set size, and one
resized while it draws: the screen, as a terminal shows it (pyte), holds at
most the one line, which fits in the width of the moment, and nothing once
the render is done. A terminal narrowed either cuts its lines short (xterm)
or wraps them anew (VTE, tmux): both are checked. Needs Debian's
python3-pyte (/usr/bin/python3).

Usage: /usr/bin/python3 progressWidth.py KALMERON-RENDER WORK-DIRECTORY
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios

import pyte

SCALE = 16  # a picture of 7680 rows: a few seconds on one thread
ROWS = 480 * SCALE
SHOWN = re.compile(r"(row (\d+) of (\d+) +)?\d+%(  \d+:\d\d left)?")

# TERM, the width at the start, then the widths it is resized to, one after
# each drawing, and whether a resize wraps the lines anew. (Blanks cannot
# wipe what a terminal wrapped onto a row below: TERM=dumb is checked on
# one that cuts lines short.)
CASES = [
    ("xterm", 80, [], False),
    ("xterm", 20, [], False),
    ("xterm", 80, [20], False),
    ("xterm", 80, [20], True),
    ("xterm", 20, [80, 13], True),
    ("xterm", 2, [1, 30], False),
    ("dumb", 20, [], False),
    ("dumb", 80, [20], False),
]


class RewrappingScreen(pyte.Screen):
    """A terminal that wraps its lines anew when narrowed, the cursor kept
    on the character it was on."""

    def resize(self, lines=None, columns=None):
        old = [[self.buffer[y][x] for x in range(self.columns)] for y in range(self.lines)]
        cursor = (self.cursor.y, self.cursor.x)
        super().resize(lines, columns)
        rows, at = [], None
        for y, line in enumerate(old):
            length = max([x + 1 for x, char in enumerate(line) if char.data != " "] + [0])
            if y == cursor[0]:
                at = (len(rows) + cursor[1] // self.columns, cursor[1] % self.columns)
            rows += [line[start:start + self.columns] for start in range(0, max(length, 1), self.columns)]
        self.buffer.clear()
        for y, line in enumerate(rows[: self.lines]):
            for x, char in enumerate(line):
                self.buffer[y][x] = char
        self.cursor.y, self.cursor.x = min(at[0], self.lines - 1), at[1]


def set_size(fd, columns, lines=24):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))


def read_ready(master, timeout):
    if not select.select([master], [], [], timeout)[0]:
        return None
    try:
        return os.read(master, 65536)
    except OSError:  # the render's side is closed
        return b""


def run(render, work, term, columns, resizes, rewraps):
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = term
        os.execv(render, [render, "-t", "1", "--scale", str(SCALE), "-o", os.path.join(work, "progress.png"),
                          "250", "2", "4", "2", "4"])
    set_size(master, columns)  # before the first drawing, which comes after a second
    screen = (RewrappingScreen if rewraps else pyte.Screen)(columns, 24)
    stream = pyte.ByteStream(screen)
    drawings = {columns: 0}
    resizes = list(resizes)

    def check(data):
        stream.feed(data)
        shown = [(row, line.rstrip()) for row, line in enumerate(screen.display) if line.strip()]
        assert len(shown) <= 1, f"{term} at {screen.columns} columns: stale lines {shown}"
        if not data.endswith(b"\r") or not shown:
            return
        _, line = shown[0]
        assert len(line) < screen.columns, f"{term}: {line!r} fills {screen.columns} columns"
        match = SHOWN.fullmatch(line)
        assert match, f"{term} at {screen.columns} columns: {line!r}"
        if match.group(1):
            assert int(match.group(3)) == ROWS and int(match.group(2)) <= ROWS, line
        drawings[screen.columns] += 1

    while True:
        data = read_ready(master, 30)
        assert data is not None, "the render went silent"
        if not data:
            break
        check(data)
        if resizes and data.endswith(b"\r"):  # a drawing is whole
            # Stopped while resized, so that every byte is known to come before or after.
            os.kill(pid, signal.SIGSTOP)
            os.waitpid(pid, os.WUNTRACED)
            while (data := read_ready(master, 0.2)):
                check(data)
            columns = resizes.pop(0)
            set_size(master, columns)
            screen.resize(24, columns)
            drawings.setdefault(columns, 0)
            os.kill(pid, signal.SIGCONT)
    _, status = os.waitpid(pid, 0)
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, f"status {status}"
    left = [line.rstrip() for line in screen.display if line.strip()]
    assert not left, f"{term}: left on the screen: {left}"
    assert screen.cursor.x == 0, f"{term}: the cursor is left at column {screen.cursor.x}"
    return drawings


def main():
    render, work = sys.argv[1:3]
    for term, columns, resizes, rewraps in CASES:
        drawings = run(render, work, term, columns, resizes, rewraps)
        # Each width was drawn at (a width too narrow for any of it shows nothing).
        for width, count in drawings.items():
            assert count > 0 or width < 4, f"{term} {columns} {resizes}: nothing drawn at {width} columns"
        how = "wrapped anew" if rewraps else "cut short"
        print(f"TERM={term} {columns} then {resizes}, {how}: drawings by width {drawings}", file=sys.stderr)


if __name__ == "__main__":
    main()
