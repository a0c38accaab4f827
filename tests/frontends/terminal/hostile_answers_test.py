#!/usr/bin/env python3
"""kepl on a terminal of the test's own (a pseudo-terminal) whose answers to the start-up
questions are hostile or missing.

    hostile_answers_test.py KEPL CASE

unfinished: the terminal never answers; keys that begin as an answer does (Alt+Shift+P, Alt+],
Alt+_ send ESC P, ESC ], ESC _) are keys once the answer's time is over, so a key still ends
the show, running or holding its frame. huge_sizes: cell and window sizes no screen has, in the
answers or in the terminal's own size report, cost no more memory than a real terminal's.
cterm: CTerm's device attributes (`CSI = ... c`) are an answer, not a key: the show plays until
its key, in code page 437 from its first frame, and the closing lines follow in it too.
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program import DEADLINE, Failure, check, run_case  # noqa: E402

# What a real terminal costs, with room for the sanitizers; the sizes below cost 368 MB and
# more when taken as they are.
MEMORY_BOUND_KB = 250 * 1024


class Terminal:
    """kepl on a pseudo-terminal of `columns` x `rows` cells (and `pixels` in its size report),
    read all along; `answers` are sent once the questions are in, if any."""

    def __init__(self, kepl, args, size=(100, 30, 0, 0), answers=b""):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY")}
        env["TERM"] = "xterm-kitty"
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(kepl, [kepl, *args], env)
        columns, rows, width, height = size
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, width, height))
        self.stream, self.answers, self.ended = b"", answers, None

    def pump(self, seconds):
        """Reads what kepl writes for `seconds`, answering the questions once they are in."""
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.ended is None:
            closed = False
            if select.select([self.fd], [], [], 0.02)[0]:
                try:
                    self.stream += os.read(self.fd, 1 << 20)
                except OSError:  # the terminal is closed: kepl has ended
                    closed = True
            if self.answers and b"\x1b[c" in self.stream:
                os.write(self.fd, self.answers)
                self.answers = b""
            pid, status, usage = os.wait4(self.pid, 0 if closed else os.WNOHANG)
            if pid:
                self.ended = (os.waitstatus_to_exitcode(status), usage.ru_maxrss)
                self.drain()

    def drain(self):
        """What kepl wrote just before it ended and is still in the terminal's buffer: the
        closing lines, on a loaded machine."""
        while select.select([self.fd], [], [], 0)[0]:
            try:
                data = os.read(self.fd, 1 << 20)
            except OSError:  # the terminal is closed and empty
                return
            if not data:
                return
            self.stream += data

    def wait_for_end(self, what):
        self.pump(DEADLINE)
        if self.ended is None:
            self.close()
            raise Failure("%s: a key did not end the show" % what)
        return self.ended

    def close(self):
        if self.ended is None:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
            self.ended = (None, 0)
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1


def unfinished(kepl):
    for args in (["--seed", "5"], ["--seed", "5", "--frames", "5", "--hold"]):
        for begun in (b"\x1bP", b"\x1b]", b"\x1b_"):
            what = "%r with %s" % (begun, " ".join(args))
            terminal = Terminal(kepl, args)
            try:
                terminal.pump(1)
                check(terminal.ended is None, "%s: ended before any key" % what)
                os.write(terminal.fd, begun)
                terminal.pump(0.5)
                os.write(terminal.fd, b"q")
                status, _ = terminal.wait_for_end(what)
                check(status == 0, "%s: status %d" % (what, status))
            finally:
                terminal.close()


def huge_sizes(kepl):
    kitty = b"\x1b_Gi=31;OK\x1b\\"
    cases = [
        ("a cell of 7919 px", (100, 30, 0, 0), kitty + b"\x1b[6;7919;7919t\x1b[?62;c"),
        ("a cell of 2147483647 px", (100, 30, 0, 0),
         kitty + b"\x1b[6;2147483647;2147483647t\x1b[4;2147483647;2147483647t\x1b[?62;c"),
        ("one cell of 65521 px", (1, 1, 65521, 65521), kitty + b"\x1b[?62;c"),
        ("65535 cells of 65521 px", (65535, 65535, 65521, 65521), kitty + b"\x1b[?62;c"),
    ]
    for what, size, answers in cases:
        terminal = Terminal(kepl, ["--seed", "5"], size, answers)
        try:
            terminal.pump(1.5)
            check(terminal.ended is None, "%s: ended before any key: %s" % (what, terminal.ended))
            os.write(terminal.fd, b"q")
            status, memory = terminal.wait_for_end(what)
            check(status == 0, "%s: status %d" % (what, status))
            check(memory < MEMORY_BOUND_KB, "%s: %d MB" % (what, memory // 1024))
        finally:
            terminal.close()


def cterm(kepl):
    terminal = Terminal(kepl, ["--seed", "5"], answers=b"\x1b[=67;84;101;114;109;1;318c")
    try:
        terminal.pump(1.5)
        check(terminal.ended is None, "the answer ended the show: %s" % (terminal.ended,))
        os.write(terminal.fd, b"q")
        status, _ = terminal.wait_for_end("cterm")
        check(status == 0, "status %d" % status)
    finally:
        terminal.close()
    stream = terminal.stream
    check(b"\xdf" in stream or b"\xdc" in stream, "no code page 437 half blocks")
    check(b"\xe2" not in stream, "UTF-8 sent to a code page 437 terminal")
    check(b"Gorbly Loader by Velvet Cobra of Kepl\r\r\n" in stream or
          b"Gorbly Loader by Velvet Cobra of Kepl\r\n" in stream, "no closing lines")


CASES = {"unfinished": unfinished, "huge_sizes": huge_sizes, "cterm": cterm}

if __name__ == "__main__":
    run_case(CASES)
