#!/usr/bin/env python3
"""kepl's pixel pictures in real terminal emulators on an X server of their own (Xvfb).

Plain kepl runs in the terminal without a display of its own (as over SSH), so it must find the
terminal's pictures by itself; the window's contents must then show the recorded frame N,
scaled by whole factors, a key must end the show with status 0 (Ctrl-C with 255), and the
picture must be gone.

usage: pixel_terminal_test.py KEPL X_WINDOW CASE
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program import DEADLINE, Failure, check, expand, headless_frames, wait_for  # noqa: E402
from x_display import Xvfb, read_ppm  # noqa: E402

SEED, FRAMES = 3, 150


def find_picture(shot, frame, scale, tolerance):
    """The offset at which the window shows the frame, each pixel a scale[0] x scale[1] block in
    its colour within `tolerance`; None when no offset fits. The frame's first lit pixel gives
    the offsets to try: wherever the window shows its colour."""
    width, height, pixels = shot
    dac, indices = frame[:768], frame[768:]
    colours = [tuple(expand(v) for v in dac[i * 3:i * 3 + 3]) for i in range(256)]
    sx, sy = scale
    lit = [(i % 320, i // 320) for i, index in enumerate(indices) if colours[index] != (0, 0, 0)]

    def near(at, want):
        return all(abs(pixels[at + k] - want[k]) <= tolerance for k in range(3))

    def matches(ox, oy, points):
        return all(near(((oy + y) * width + ox + x) * 3, colours[indices[y // sy * 320 + x // sx]])
                   for x, y in points)

    every_pixel = [(x, y) for y in range(200 * sy) for x in range(320 * sx)]
    some_lit = [(x * sx, y * sy) for x, y in lit[::11]]
    first = colours[indices[lit[0][1] * 320 + lit[0][0]]]
    for at in range(0, width * height * 3, 3):
        if not near(at, first):
            continue
        ox, oy = at // 3 % width - lit[0][0] * sx, at // 3 // width - lit[0][1] * sy
        if 0 <= ox <= width - 320 * sx and 0 <= oy <= height - 200 * sy and \
                matches(ox, oy, some_lit) and matches(ox, oy, every_pixel):
            return ox, oy
    return None


WRAPPER = """unset DISPLAY WAYLAND_DISPLAY
trap : INT  # the break is for kepl; this shell stays to report
# kepl asks the terminal with a short deadline: not before the terminal's window is up.
while [ ! -e go ]; do sleep 0.1; done
%s 2> err.txt
echo $? > status.tmp; mv status.tmp status
exec sleep 300
"""


def run_case(kepl, x_window, terminal, scale, tolerance, key="q", status=0):
    work = Path(tempfile.mkdtemp(prefix="kepl-pixels-"))
    shell = None
    try:
        with Xvfb() as display:
            env = {k: v for k, v in display.env.items() if k not in ("TMUX", "STY")}
            frame = headless_frames(kepl, SEED, FRAMES)[-1]
            (work / "run.sh").write_text(WRAPPER % " ".join(shlex.quote(a) for a in [
                kepl, "--seed", str(SEED), "--frames", str(FRAMES), "--hold"]))
            # What the terminal logs: kitty logs there what it cannot parse.
            log = open(work / "terminal.log", "wb")
            shell = subprocess.Popen(terminal + ["sh", str(work / "run.sh")], cwd=work, env=env,
                                     stdout=subprocess.DEVNULL, stderr=log)
            windows = []

            def window():
                windows[:] = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                             str(shell.pid)], env=env, capture_output=True,
                                            text=True, timeout=DEADLINE).stdout.split()
                return bool(windows)

            wait_for(window, "no window of the terminal appeared")
            (work / "go").touch()

            def shown():
                subprocess.run([x_window, "shot", windows[-1], str(work / "shot.ppm")], env=env,
                               check=True, timeout=DEADLINE)
                return find_picture(read_ppm(work / "shot.ppm"), frame, scale, tolerance) is not None

            wait_for(shown, "frame %d never showed at %dx%d" % (FRAMES, scale[0], scale[1]))
            # The questions at start and the frames since: nothing the terminal cannot parse.
            logged = (work / "terminal.log").read_text(errors="replace")
            check("PARSE ERROR" not in logged, "the terminal could not parse: " + logged)
            subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1], "key", key],
                           env=env, check=True, timeout=DEADLINE)
            wait_for(lambda: (work / "status").exists(), "kepl did not end after a key")
            code = int((work / "status").read_text())
            check(code == status, "status %d: %s" % (code, (work / "err.txt").read_text()))
            wait_for(lambda: not shown(), "the picture stayed after the show")
            # Nor at the end, when the terminal is given back.
            logged = (work / "terminal.log").read_text(errors="replace")
            check("PARSE ERROR" not in logged and "Unknown char" not in logged,
                  "the terminal could not parse the end: " + logged)
            shell.kill()
            shell.wait(timeout=DEADLINE)
    finally:
        if shell and shell.poll() is None:
            shell.kill()
        shutil.rmtree(work, ignore_errors=True)


# xterm's font is 6x13 cells: 120x60 cells leave room for the picture at 2x2, below the last row.
# Sixel colours are percentages, which xterm turns back into 8 bits: within 3 of the DAC colour.
CASES = {
    "xterm_sixel": lambda kepl, x_window: run_case(
        kepl, x_window, ["xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256",
                         "-geometry", "120x60", "-e"], (2, 2), 3),
    # Ctrl-C is the break request there too: status 255, and the picture goes as well.
    "xterm_break": lambda kepl, x_window: run_case(
        kepl, x_window, ["xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256",
                         "-geometry", "120x60", "-e"], (2, 2), 3, "ctrl+c", 255),
    # kitty in a 1100x900 window: 3x4 (the nearest to 4:3 that fits), in the exact colours.
    "kitty": lambda kepl, x_window: run_case(
        kepl, x_window, ["kitty", "--config", "NONE", "-o", "initial_window_width=1100", "-o",
                         "initial_window_height=900", "-o", "remember_window_size=no"], (3, 4), 0),
}

if __name__ == "__main__":
    kepl, x_window, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    try:
        CASES[case](kepl, x_window)
    except Failure as failure:
        print("FAIL %s: %s" % (case, failure))
        sys.exit(1)
    print("ok %s" % case)
