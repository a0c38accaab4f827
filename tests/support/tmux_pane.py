"""kepl in a pane of a tmux server of its own, read back with capture-pane: the pane, and the
cells a frame should show there by the rule the terminal frontend documents (a 4:3 area
centred in the pane, each half cell showing the brightest pixel of its block).
"""
import math
import os
import shlex
import shutil
import subprocess
import tempfile

from program import DEADLINE, Failure, check, expand, wait_for


def linear(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else math.pow((c + 0.055) / 1.055, 2.4)


def oklab(rgb):
    r, g, b = (linear(v) for v in rgb)
    l = math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b)
    m = math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b)
    s = math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b)
    return (0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)


LEVELS = [0, 95, 135, 175, 215, 255]
XTERM_LABS = [oklab((LEVELS[i // 36], LEVELS[i // 6 % 6], LEVELS[i % 6])) for i in range(216)]
XTERM_LABS += [oklab((8 + 10 * i,) * 3) for i in range(24)]


def xterm256(rgb):
    """The index 16..255 nearest to rgb in OKLab, hue and chroma counted twice; the first one on
    a tie."""
    want = oklab(rgb)
    distances = [(want[0] - t[0]) ** 2 + 4 * ((want[1] - t[1]) ** 2 + (want[2] - t[2]) ** 2)
                 for t in XTERM_LABS]
    return 16 + distances.index(min(distances))


def fit(columns, rows):
    rows_used = min(rows, 100)
    width = int(rows_used * 8 / 3 + 0.5)
    if width > columns:
        width = columns
        rows_used = max(1, int(width * 3 / 8 + 0.5))
    return width, rows_used, (columns - width) // 2, (rows - rows_used) // 2


def expected_cells(frame, columns, rows, colors):
    """{(column, row): (upper, lower)} for the picture's cells, as capture_cells reports them."""
    dac, pixels = frame[:768], frame[768:]
    brightness = [299 * r + 587 * g + 114 * b for r, g, b in zip(dac[0::3], dac[1::3], dac[2::3])]

    def color(index):
        rgb = tuple(expand(v) for v in dac[index * 3:index * 3 + 3])
        return ("5", xterm256(rgb)) if colors == "256" else ("2",) + rgb

    width, height, left, top = fit(columns, rows)
    halves = 2 * height
    cells = {}
    for half in range(halves):
        for column in range(width):
            best = None
            for y in range(half * 200 // halves, (half + 1) * 200 // halves):
                for x in range(column * 320 // width, (column + 1) * 320 // width):
                    index = pixels[y * 320 + x]
                    if best is None or brightness[index] > brightness[best]:
                        best = index
            cell = (left + column, top + half // 2)
            cells[cell] = cells.get(cell, ()) + (color(best),)
    return cells


def capture_cells(text):
    """{(column, row): (upper, lower)} from capture-pane -e text: colours as ('2', r, g, b) or
    ('5', n), None for the default; a space shows its background in both halves."""
    cells, fg, bg = {}, None, None
    column = row = 0
    i = 0
    while i < len(text):
        if text.startswith("\x1b[", i):
            end = i + 2
            while not text[end].isalpha():
                end += 1
            params = [int(p) if p else 0 for p in text[i + 2:end].split(";")]
            fg, bg = apply_sgr(params, fg, bg)
            i = end + 1
            continue
        char = text[i]
        if char == "\n":
            column, row = 0, row + 1
        else:
            halves = {"\u2580": (fg, bg), "\u2584": (bg, fg), "\u2588": (fg, fg), " ": (bg, bg)}
            cells[(column, row)] = halves.get(char, char)
            column += 1
        i += 1
    return cells


def apply_sgr(params, fg, bg):
    k = 0
    while k < len(params):
        p = params[k]
        if p == 0:
            fg = bg = None
        elif p == 39:
            fg = None
        elif p == 49:
            bg = None
        elif p in (38, 48):
            kind = params[k + 1]
            size = 3 if kind == 2 else 1
            value = ("5", params[k + 2]) if kind == 5 else ("2",) + tuple(params[k + 2:k + 5])
            if p == 38:
                fg = value
            else:
                bg = value
            k += 1 + size
        k += 1
    return fg, bg


WRAPPER = """ulimit -c 0
unset DISPLAY WAYLAND_DISPLAY
trap : INT  # the break is for kepl; this shell stays to report
sh -c 'echo $$ > kepl.pid; exec "$@"' kepl %s
echo $? > status.tmp; stty -a > stty.txt; mv status.tmp status
exec sleep 300
"""


class Pane:
    """One tmux server with one pane running kepl through a small shell wrapper, which notes
    kepl's process id, its exit status and the terminal modes after it (another wrapper may
    take the command line's place, %s). A context manager: the server is gone afterwards."""

    def __init__(self, kepl, args, columns, rows, wrapper=WRAPPER):
        self.dir = tempfile.mkdtemp(prefix="kepl-tmux-")
        self.socket = "kepl-test-%d" % os.getpid()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("TMUX", "DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(TERM="xterm-256color", TMUX_TMPDIR=self.dir)
        self.size = (columns, rows)
        self.script = os.path.join(self.dir, "run.sh")
        with open(self.script, "w") as f:
            f.write(wrapper.replace("%s", " ".join(shlex.quote(a) for a in [kepl] + args)))

    def __enter__(self):
        try:
            self.tmux("-f", os.devnull, "new-session", "-d", "-x", str(self.size[0]), "-y",
                      str(self.size[1]), "-c", self.dir, "sh " + shlex.quote(self.script))
            size = self.query("#{pane_width}x#{pane_height}")
            check(size == "%dx%d" % self.size, "the pane is %s" % size)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exception):
        self.close()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-L", self.socket] + list(args), env=self.env,
                              check=True, capture_output=True, text=True,
                              timeout=DEADLINE).stdout

    def query(self, fmt):
        return self.tmux("display-message", "-p", "-t", "0", fmt).strip()

    def capture(self, colours):
        return self.tmux("capture-pane", "-p", "-N", "-t", "0", *(["-e"] if colours else []))

    def wait_for(self, what, condition):
        wait_for(condition, "timed out waiting for " + what, interval=0.1)

    def read(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def status(self):
        self.wait_for("kepl to end", lambda: os.path.exists(os.path.join(self.dir, "status")))
        return int(self.read("status"))

    def wait_for_show(self):
        self.wait_for("the show", lambda: self.query("#{alternate_on}") == "1")
        check(self.query("#{cursor_flag}") == "0", "the cursor is visible during the show")

    def check_given_back(self, lines):
        """Out of the alternate screen, cursor visible, echo and line editing on, and (unless
        None) `lines` at the top of an otherwise blank screen."""
        check(self.query("#{alternate_on} #{cursor_flag}") == "0 1",
              "alternate screen, cursor: " + self.query("#{alternate_on} #{cursor_flag}"))
        modes = self.read("stty.txt").split()
        check("echo" in modes and "icanon" in modes, "terminal modes left: " + " ".join(modes))
        if lines is None:
            return
        screen = [line.rstrip() for line in self.capture(False).split("\n")]
        check(screen[:len(lines)] == lines and not any(screen[len(lines):]),
              "the screen after the show:\n" + "\n".join(screen))

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                       capture_output=True, timeout=DEADLINE)
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_for_picture(pane, frame, colors, frames):
    columns, rows = pane.size
    expected = expected_cells(frame, columns, rows, colors)
    mismatches = []

    def matches():
        shown = capture_cells(pane.capture(True))
        mismatches[:] = [(cell, want, shown.get(cell)) for cell, want in expected.items()
                         if shown.get(cell) != want]
        return not mismatches

    try:
        pane.wait_for("frame %d at %dx%d" % (frames, columns, rows), matches)
    except Failure:
        raise Failure("%d of %d cells differ at %dx%d, first: %s"
                      % (len(mismatches), len(expected), columns, rows, mismatches[:5]))
