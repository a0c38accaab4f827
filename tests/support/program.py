"""What the tests that run the whole program share: the lines it ends with, the records of its
indexed stream, headless recordings to compare a frontend with, and checks and waits that fail
a case with a message instead of hanging it.

A test script finds this module with
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
"""
import os
import select
import subprocess
import tempfile
import time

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
