#!/usr/bin/env python3
"""kepl's terminal frontend in a real terminal emulator.

Each case runs kepl in a pane of its own tmux server (own socket, fixed pane size), reads the
pane back with capture-pane and types with send-keys. The expected picture comes from a headless
recording of the same seed, reduced to cells by the rule the frontend documents: a 4:3 area
centred in the pane, each half cell showing the brightest pixel of its block. Every wait has a
deadline, so nothing hangs.

usage: tmux_test.py KEPL CASE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program import (CLOSING_LINES, OPEN, check, failure_line, headless_frames,  # noqa: E402
                     run_case)
from tmux_pane import Pane, wait_for_picture  # noqa: E402


def held_frame(kepl, sizes, seed, frames, colors):
    """Frame `frames` of a seed stays on screen with the expected colours, redrawn to fit each
    further pane size in turn; a key then ends the show with status 0 and the closing lines."""
    frame = headless_frames(kepl, seed, frames)[-1]
    args = ["--terminal", "--seed", str(seed), "--frames", str(frames), "--hold",
            "--colors", colors]
    with Pane(kepl, args, *sizes[0]) as pane:
        pane.wait_for_show()
        for size in sizes:
            pane.tmux("resize-window", "-t", "0", "-x", str(size[0]), "-y", str(size[1]))
            pane.size = size
            wait_for_picture(pane, frame, colors, frames)
        pane.tmux("send-keys", "-t", "0", "q")
        check(pane.status() == 0, "status %d" % pane.status())
        pane.check_given_back(CLOSING_LINES)


def plain_run_break(kepl):
    """Plain kepl without a display picks the terminal; Ctrl-C is the break: ^C, status 255."""
    with Pane(kepl, ["--seed", "3"], 100, 30) as pane:
        pane.wait_for_show()
        pane.tmux("send-keys", "-t", "0", "C-c")
        check(pane.status() == 255, "status %d" % pane.status())
        pane.check_given_back(CLOSING_LINES[:1] + ["^C"])


def paced_by_fps(kepl):
    """Plain kepl falls back to the terminal without a display, and --fps paces it there: the
    rate --stats tells stays at or below the one asked for, where the show's own is 70 (a busy
    machine only ever makes it lower)."""
    with Pane(kepl, ["--seed", "3", "--fps", "20", "--frames", "30", "--stats"], 100, 30) as pane:
        check(pane.status() == 0, "status %d" % pane.status())
        screen = [line.rstrip() for line in pane.capture(False).split("\n")]
        check(screen[:4] == CLOSING_LINES, "the screen after the show:\n" + "\n".join(screen))
        words = screen[4].replace(",", "").split()
        check(words[:5] == ["kepl:", "seed", "3", "30", "frames"], "stats: " + screen[4])
        check(float(words[5]) <= 20.5, "%s frames per second with --fps 20" % words[5])


def ending_signal(kepl, name, number):
    """A signal that ends the program gives the terminal back first."""
    with Pane(kepl, ["--terminal", "--seed", "5"], 90, 30) as pane:
        pane.wait_for_show()
        os.kill(int(pane.read("kepl.pid")), number)
        check(pane.status() == 128 + number, "status %d after SIG%s" % (pane.status(), name))
        pane.check_given_back(None)  # the shell has written its own word about the signal


def failure_report(kepl):
    """A failure report gives the terminal back first, so its line stays readable."""
    with Pane(kepl, ["--terminal", "--font", "no-such-font.dat"], 90, 30) as pane:
        check(pane.status() == 2, "status %d" % pane.status())
        pane.check_given_back([failure_line(2, OPEN).rstrip("\n"),
                               "kepl: no font file at no-such-font.dat; --font PATH names another"])


def dumb_terminal(kepl):
    """A terminal that cannot address its cursor is refused with one line and status 69."""
    with Pane("env", ["TERM=dumb", kepl, "--terminal"], 90, 30) as pane:
        check(pane.status() == 69, "status %d" % pane.status())
        screen = [line.rstrip() for line in pane.capture(False).split("\n") if line.strip()]
        check(screen == ["kepl: this terminal (TERM=dumb) cannot move its cursor; run it with "
                         "--headless"], "the screen: %s" % screen)


def crt_refused(kepl):
    """The terminal's cells cannot hold the CRT look: --crt is refused in one line, with 64."""
    with Pane(kepl, ["--terminal", "--crt"], 120, 30) as pane:
        check(pane.status() == 64, "status %d" % pane.status())
        screen = [line.rstrip() for line in pane.capture(False).split("\n") if line.strip()]
        check(screen == ["kepl: --crt draws the window, screenshots and FILE.mp4 or FILE.webm, "
                         "and this run is in the terminal"], "the screen: %s" % screen)


CASES = {
    "truecolor": lambda kepl: held_frame(kepl, [(267, 100)], 1, 100, "truecolor"),
    "colors256": lambda kepl: held_frame(kepl, [(100, 30), (80, 24)], 7, 60, "256"),
    "break": plain_run_break,
    "sigterm": lambda kepl: ending_signal(kepl, "TERM", 15),
    "sighup": lambda kepl: ending_signal(kepl, "HUP", 1),
    "failure": failure_report,
    "fps": paced_by_fps,
    "dumb": dumb_terminal,
    "crt": crt_refused,
}

if __name__ == "__main__":
    run_case(CASES)
