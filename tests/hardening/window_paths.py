#!/usr/bin/env python3
"""The window frontend when its X server goes away during the show, and when a signal comes
before the window is there.

    window_paths.py KEPL CASE

Each case starts an Xvfb of its own (tests/support/x_display.py); every wait has a deadline.
"""
import os
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from program import (BREAK, DEADLINE, FRAME_BYTES, Failure, check, files_open_in,  # noqa: E402
                     gif_images, wait_for)
from x_display import Show, Tools, Xvfb  # noqa: E402

LOST = "kepl: lost the connection to the display\n"


def display_lost(tools):
    """Killing the X server ends a running or a holding show with one line and status 69,
    every recording and the screenshot finished."""
    cases = [("show.gif", ()), ("show.idx", ()), ("show.gif", ("--frames", "5", "--hold"))]
    for recording, holding in cases:
        for name in os.listdir(tools.work):
            os.unlink(os.path.join(tools.work, name))
        with Xvfb() as display:
            show = Show(tools, display, "--seed", "3", "--record", recording,
                        "--screenshot", "show.png", *holding)
            try:
                # Named only when finished: seen through kepl's descriptors until then.
                wait_for(lambda: max(files_open_in(show.process.pid, tools.work), default=0) > 0,
                         "nothing recorded")
                display.process.kill()
                display.process.wait(timeout=DEADLINE)
                code, out, err = show.finish()
            finally:
                show.stop()
        what = "%s%s" % (recording, " held" if holding else "")
        # Inside the one call that meets the loss, libXext may still say that an extension is
        # missing; Xlib's own end of the program (its "XIO" or "connection broken" line) is gone.
        ours = [line for line in err.splitlines(True) if "extension" not in line]
        check((code, out, ours) == (69, "", [LOST]), "%s: %d, %r, %r" % (what, code, out, err))
        with open(os.path.join(tools.work, recording), "rb") as f:
            data = f.read()
        if recording.endswith(".gif"):
            try:
                gif_images(data)
            except ValueError as error:
                raise Failure("%s: %s" % (what, error))
        else:
            check(len(data) % FRAME_BYTES == 0, "%s: a cut frame" % what)
        with open(os.path.join(tools.work, "show.png"), "rb") as f:
            check(f.read().endswith(b"IEND\xaeB`\x82"), "%s: the screenshot is cut" % what)


def requests_before_the_window(tools):
    """A break or stop that comes while the program waits for its X server, before any window,
    is acted on as the show begins: the break's line and status, or the end by the stop's
    signal."""
    cases = [(signal.SIGINT, 255, BREAK), (signal.SIGTERM, -signal.SIGTERM, "")]
    for number, status, output in cases:
        with Xvfb() as display:
            display.process.send_signal(signal.SIGSTOP)  # it takes connections, answers none
            try:
                process = subprocess.Popen([tools.kepl, "--seed", "3"], cwd=tools.work,
                                           env=display.env, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True)
                fds = "/proc/%d/fd" % process.pid

                def is_socket(fd):
                    try:
                        return os.readlink(os.path.join(fds, fd)).startswith("socket:")
                    except FileNotFoundError:  # closed meanwhile
                        return False

                def waiting_for_the_server():
                    check(process.poll() is None, "kepl ended early")
                    return any(is_socket(fd) for fd in os.listdir(fds))
                wait_for(waiting_for_the_server, "never connected to the X server")
                process.send_signal(number)
            finally:
                display.process.send_signal(signal.SIGCONT)
            try:
                out, err = process.communicate(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                process.kill()
                process.communicate()
                raise Failure("%s: the show did not end" % number.name)
        check((process.returncode, out) == (status, output),
              "%s: %d, %r, %r" % (number.name, process.returncode, out, err))


CASES = {
    "display_lost": display_lost,
    "requests_before_the_window": requests_before_the_window,
}


def main():
    kepl, case = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        try:
            CASES[case](Tools(os.path.abspath(kepl), None, work))
        except (Failure, subprocess.SubprocessError) as error:
            print("%s: FAILED: %s" % (case, error))
            return 1
    print("%s: passed" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
