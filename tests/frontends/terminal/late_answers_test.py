#!/usr/bin/env python3
"""kepl on a terminal of the test's own (a pseudo-terminal) that answers the start-up questions
as kitty would, but only after the round trip's deadline: kepl starts in half blocks, turns to
kitty graphics once the answers are in, and the last picture it sends, decoded here from the
stream (chunks, base64, zlib), is frame N exactly. A key then ends the show with status 0, and
the picture is deleted before the terminal is given back.

usage: late_answers_test.py KEPL
"""
import base64
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program import DEADLINE, frame_colours, headless_frames  # noqa: E402

SEED, FRAMES = 5, 40
COLUMNS, ROWS = 110, 45  # cells of 10x20 pixels: room for the picture at 3x4
ANSWERS = b"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[4;900;1100t\x1b[?62;22c"


def fail(message):
    print("FAIL late_answers: " + message)
    sys.exit(1)


def last_picture(stream):
    """The keys and the RGB bytes of the last whole kitty picture in the stream."""
    pictures, keys, payload = [], None, b""
    for body in re.findall(rb"\x1b_G(.*?)\x1b\\", stream, re.S):
        control, _, data = body.partition(b";")
        fields = dict(f.split(b"=", 1) for f in control.split(b",") if b"=" in f)
        if keys is None:
            if fields.get(b"a") != b"T":
                continue
            keys, payload = fields, b""
        payload += data
        if fields.get(b"m") == b"0":
            pictures.append((keys, zlib.decompress(base64.b64decode(payload))))
            keys = None
    return pictures[-1] if pictures else None


def shows(picture, want):
    """Whether the picture holds the frame's 320x200 RGB somewhere, row for row, exactly."""
    keys, rgb = picture
    width, height = int(keys[b"s"]), int(keys[b"v"])
    for top in range(height - 200 + 1):
        for left in range(width - 320 + 1):
            if all(rgb[((top + r) * width + left) * 3:][:960] == want[r * 960:(r + 1) * 960]
                   for r in range(200)):
                return True
    return False


def main(kepl):
    want = frame_colours(headless_frames(kepl, SEED, FRAMES)[-1])
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY")}
    env["TERM"] = "xterm-kitty"
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(kepl, [kepl, "--seed", str(SEED), "--frames", str(FRAMES), "--hold"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    stream, answered, asked_at, end = b"", False, None, time.monotonic() + DEADLINE
    while time.monotonic() < end:
        if select.select([fd], [], [], 0.05)[0]:
            stream += os.read(fd, 1 << 20)
        if asked_at is None and b"\x1b[c" in stream:
            asked_at = time.monotonic()
        if not answered and asked_at and time.monotonic() > asked_at + 0.4:
            os.write(fd, ANSWERS)
            answered = True
        picture = last_picture(stream) if answered else None
        if picture and shows(picture, want):
            break
    else:
        fail("no kitty picture of frame %d (answered: %s)" % (FRAMES, answered))
    before = stream[:stream.find(b"a=T")]
    if not any(block in before for block in (b"\xe2\x96\x80", b"\xe2\x96\x84", b"\xe2\x96\x88")):
        fail("no half blocks before the answers came")
    os.write(fd, b"q")
    _, status = os.waitpid(pid, 0)
    try:
        while select.select([fd], [], [], 0.2)[0]:
            stream += os.read(fd, 1 << 20)
    except OSError:
        pass
    if os.waitstatus_to_exitcode(status) != 0:
        fail("status %d" % os.waitstatus_to_exitcode(status))
    tail = stream[stream.rfind(b"a=T"):]
    if b"a=d,d=I,i=7717" not in tail or b"\x1b[?1049l" not in tail:
        fail("the picture was not deleted on the way out")
    print("ok late_answers")


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
