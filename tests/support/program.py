"""What the tests that run the whole program share: the lines it ends with, the records of its
indexed stream and their colours, headless recordings to compare a frontend with, a GIF's
images counted, checks and waits that fail a case with a message instead of hanging it, the
X server each window case starts, and the runner of a script's cases.

A test script finds this module with
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
"""
import os
import select
import subprocess
import sys
import tempfile
import time

# A sanitized kepl checks for leaks as it ends; the buffer D-Bus keeps when SDL unloads it is
# none of kepl's, so the tests leave it out of the check.
LEAKS_NOT_OURS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "leak_suppressions.txt")
os.environ.setdefault("LSAN_OPTIONS", f"suppressions={LEAKS_NOT_OURS}:print_suppressions=0")

CLOSING_LINES = [
    "Gorbly Loader by Velvet Cobra of Kepl",
    "        Greets go out to:",
    "- Dusklamp - Brindlex - Glimmerpod -",
    "-   and Fine Coders everywhere    -",
]
# The text a normal run ends with, and the text a break request leaves.
CLOSING = "\n".join(CLOSING_LINES) + "\n"
BREAK = CLOSING_LINES[0] + "\n^C\n"

# Where the failure line places a font file that cannot be opened, or not read in full.
OPEN, READ = 0x0052, 0x0071

# The longest any one wait of a case may take, in seconds.
DEADLINE = 30

# One record of the indexed stream: the DAC's 768 bytes, then the 64,000 of the picture.
FRAME_BYTES = 768 + 64000


def failure_line(number, site):
    return f"Runtime error {number:03d} at 0001:{site:04X}.\n"


def expand(intensity):
    """A 6-bit DAC intensity as 8 bits, rounded."""
    return (intensity * 255 + 31) // 63


def frame_colours(frame):
    """The frame as 320x200 RGB bytes, each index through its DAC entry."""
    palette, picture = frame[:768], frame[768:]
    rgb = bytearray(64000 * 3)
    for channel in range(3):
        table = bytes(expand(palette[i * 3 + channel]) for i in range(256))
        rgb[channel::3] = picture.translate(table)
    return bytes(rgb)


def headless_frames(kepl, seed, count):
    """The records of a headless run of `count` frames from `seed`, one bytes object each."""
    with tempfile.TemporaryDirectory(prefix="kepl-frames-") as folder:
        path = os.path.join(folder, "show.idx")
        subprocess.run([kepl, "--headless", "--seed", str(seed), "--frames", str(count),
                        "--record", path], cwd=folder, check=True, capture_output=True,
                       timeout=DEADLINE)
        with open(path, "rb") as f:
            data = f.read()
    return [data[i:i + FRAME_BYTES] for i in range(0, len(data), FRAME_BYTES)]


class Failure(Exception):
    """A check of a case that does not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(condition, message, interval=0.05):
    """Polls `condition` until it holds; fails with `message` after DEADLINE seconds."""
    deadline = time.monotonic() + DEADLINE
    while not condition():
        check(time.monotonic() < deadline, message)
        time.sleep(interval)


def start_xvfb(screen):
    """An X server of its own on a display number it picks itself, so that servers started at
    the same time never collide: its process and the DISPLAY to reach it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([pipe], [], [], DEADLINE)
            chunk = pipe.read(16) if ready else b""
            if not chunk:
                server.kill()
                raise Failure("Xvfb did not start")
            number += chunk
    return server, ":" + number.decode().strip()


def files_open_in(pid, directory):
    """The sizes of the files in `directory` that process `pid` has open: a recording has its
    name only once it is whole, so a run's progress is seen through its descriptors."""
    sizes = []
    fds = f"/proc/{pid}/fd"
    try:
        names = os.listdir(fds)
    except FileNotFoundError:
        return sizes
    for fd in names:
        try:
            if os.readlink(os.path.join(fds, fd)).startswith(directory.rstrip("/") + "/"):
                sizes.append(os.stat(os.path.join(fds, fd)).st_size)
        except (FileNotFoundError, PermissionError):
            pass  # closed meanwhile
    return sizes


def gif_images(data):
    """How many images a GIF holds; an error unless it is whole up to its trailer."""
    def colour_table(flags):
        return 3 << ((flags & 7) + 1) if flags & 0x80 else 0

    if data[:6] != b"GIF89a":
        raise ValueError("no GIF header")
    at, images = 13 + colour_table(data[10]), 0
    try:
        while data[at] != 0x3B:
            if data[at] == 0x21:  # an extension: its label, then sub-blocks
                at += 2
            elif data[at] == 0x2C:  # an image: its descriptor, colours, code size, sub-blocks
                at += 10 + colour_table(data[at + 9]) + 1
                images += 1
            else:
                raise ValueError(f"no block at byte {at}")
            while data[at]:
                at += data[at] + 1
            at += 1
    except IndexError:
        raise ValueError(f"cut off after {images} images") from None
    if at != len(data) - 1:
        raise ValueError(f"{len(data) - 1 - at} bytes after the trailer")
    return images


def run_case(cases):
    """Runs the case of `cases` that the command line names after KEPL; exits 1 if it fails."""
    kepl, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    try:
        cases[case](kepl)
    except Failure as failure:
        print("FAIL %s: %s" % (case, failure))
        sys.exit(1)
    print("ok %s" % case)
