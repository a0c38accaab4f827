#!/usr/bin/env python3
"""The terminal frontend under a terminal that stops taking output, job control, a file-size
limit, and a progress bar in a pane narrower than its line.

    terminal_paths.py KEPL CASE

The tmux cases run in panes of their own tmux server (tests/support/tmux_pane.py); the case of
a terminal that never reads runs on a pseudo-terminal whose other end nobody reads. Every wait
has a deadline, so a hang fails its case.
"""
import os
import pty
import signal
import subprocess
import sys
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from program import CLOSING_LINES, DEADLINE, Failure, check, headless_frames, run_case  # noqa: E402
from tmux_pane import Pane, wait_for_picture  # noqa: E402

# An interactive shell with job control in the pane, into which the command line is typed.
INTERACTIVE = "exec bash --norc --noprofile --noediting -i\n"
NOTE_END = "; echo $? > status.tmp; stty -a > stty.txt; mv status.tmp status"


def flow_control_key(kepl):
    """Ctrl-S is a key like any other, not a stop of the output that holds the show up: it
    ends the show, and flow control is back after it."""
    with Pane(kepl, ["--terminal", "--seed", "5"], 90, 30) as pane:
        pane.wait_for_show()
        pane.tmux("send-keys", "-t", "0", "C-s")
        check(pane.status() == 0, "status %d" % pane.status())
        pane.check_given_back(CLOSING_LINES)
        check("ixon" in pane.read("stty.txt").split(), "flow control left off")


def job_control(kepl):
    """Stopped, the show gives the terminal back to the shell; after fg it takes it again and
    draws the whole picture, and a key still ends it."""
    frames, seed = 60, 7
    frame = headless_frames(kepl, seed, frames)[-1]
    with Pane(kepl, [], 100, 30, wrapper=INTERACTIVE) as pane:
        command = ("sh -c 'echo $$ > kepl.pid; exec \"$@\"' kepl %s --terminal --seed %d "
                   "--frames %d --hold" % (kepl, seed, frames))
        pane.tmux("send-keys", "-t", "0", command, "Enter")
        pane.wait_for_show()
        wait_for_picture(pane, frame, "truecolor", frames)
        os.kill(int(pane.read("kepl.pid")), signal.SIGTSTP)
        pane.wait_for("the shell's prompt", lambda: "Stopped" in pane.capture(False))
        check(pane.query("#{alternate_on} #{cursor_flag}") == "0 1",
              "stopped, the screen is " + pane.query("#{alternate_on} #{cursor_flag}"))
        modes = subprocess.run(["stty", "-F", pane.query("#{pane_tty}"), "-a"],
                               capture_output=True, text=True, check=True).stdout.split()
        check("echo" in modes and "icanon" in modes, "stopped, modes left: " + " ".join(modes))
        # The status and modes the show ends with, noted after fg returns them.
        pane.tmux("send-keys", "-t", "0", "clear; fg" + NOTE_END, "Enter")
        pane.wait_for_show()
        wait_for_picture(pane, frame, "truecolor", frames)
        pane.tmux("send-keys", "-t", "0", "q")
        check(pane.status() == 0, "status %d" % pane.status())
        pane.check_given_back(None)


def file_size_limit(kepl):
    """A recording that meets the file-size limit ends the show with one line and status 74,
    the terminal given back."""
    limited = ['-c', 'ulimit -f 1000; exec "$0" "$@"', kepl, "--terminal", "--seed", "5",
               "--record", "show.idx"]
    with Pane("sh", limited, 90, 30) as pane:
        check(pane.status() == 74, "status %d" % pane.status())
        pane.check_given_back(["kepl: cannot write show.idx: File too large"])


def narrow_progress_bar(kepl):
    """In a pane narrower than the progress line, the bar stays on one line as it is redrawn."""
    with Pane(kepl, ["--headless", "--seed", "5", "--frames", "10000", "--record", "show.idx"],
              40, 30) as pane:
        check(pane.status() == 0, "status %d" % pane.status())
        screen = [line.rstrip() for line in pane.capture(False).split("\n")]
        check(screen[0].startswith("[#") and screen[1:5] == CLOSING_LINES
              and not any(screen[5:]), "the screen after the run:\n" + "\n".join(screen))


def unread_terminal(kepl):
    """On a terminal that takes no more output, the show goes on leaving frames out: a key or a
    stop still ends it, and the modes are given back though the screen cannot be."""
    cases = [("a key", lambda process, master: os.write(master, b"q"), 0),
             ("SIGTERM", lambda process, _: process.send_signal(signal.SIGTERM), 143)]
    for name, end, status in cases:
        master, slave = pty.openpty()
        try:
            before = termios.tcgetattr(slave)
            process = subprocess.Popen([kepl, "--terminal", "--seed", "5"], stdin=slave,
                                       stdout=slave, stderr=slave)
            try:
                time.sleep(1)  # long enough to fill what the terminal holds many times over
                check(process.poll() is None, "%s: ended before it was asked to" % name)
                end(process, master)
                code = process.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                raise Failure("%s: the show did not end" % name)
            finally:
                process.kill()
                process.wait()
            check(code == status, "%s: status %d" % (name, code))
            check(termios.tcgetattr(slave) == before, "%s: the modes are not given back" % name)
        finally:
            os.close(master)
            os.close(slave)


CASES = {
    "flow_control_key": flow_control_key,
    "job_control": job_control,
    "file_size_limit": file_size_limit,
    "narrow_progress_bar": narrow_progress_bar,
    "unread_terminal": unread_terminal,
}

if __name__ == "__main__":
    run_case(CASES)
