#!/usr/bin/env python3
"""The terminal frontend under a terminal that stops taking output, job control, a file-size
limit, a progress bar in a pane narrower than its line, and the signals that end the program.

    terminal_paths.py KEPL CASE

The tmux cases run in panes of their own tmux server (tests/support/tmux_pane.py); the cases of
a terminal that never reads, and of the signals a parent sees, run on a pseudo-terminal of the
test's own. Every wait has a deadline, so a hang fails its case.
"""
import fcntl
import os
import pty
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from program import (CLOSING_LINES, DEADLINE, Failure, check, gif_images,  # noqa: E402
                     headless_frames, run_case, wait_for)
from tmux_pane import Pane, wait_for_picture  # noqa: E402

# An interactive shell with job control in the pane, into which the command line is typed.
INTERACTIVE = "exec bash --norc --noprofile --noediting -i\n"
NOTE_END = "; echo $? > status.tmp; stty -a > stty.txt; mv status.tmp status"
# The closing lines as they reach a terminal, each line ending with CR LF.
CLOSING_TEXT = "".join(line + "\r\n" for line in CLOSING_LINES).encode()


def flow_control_key(kepl):
    """Ctrl-S is a key like any other, not a stop of the output that holds the show up: it
    ends the show, and flow control is back after it."""
    with Pane(kepl, ["--terminal", "--seed", "5"], 90, 30) as pane:
        pane.wait_for_show()
        pane.tmux("send-keys", "-t", "0", "C-s")
        check(pane.status() == 0, "status %d" % pane.status())
        pane.check_given_back(CLOSING_LINES)
        check("ixon" in pane.read("stty.txt").split(), "flow control left off")


def stop_and_fg(kepl, pane, stop, args, stopped_for=0):
    """Starts kepl in the pane's interactive shell, stops it with `stop` once the show is on,
    checks that the shell has the terminal back, and types fg `stopped_for` seconds later; the
    time fg is typed."""
    command = ("sh -c 'echo $$ > kepl.pid; exec \"$@\"' kepl %s --terminal %s"
               % (kepl, " ".join(args)))
    pane.tmux("send-keys", "-t", "0", command, "Enter")
    pane.wait_for_show()
    stop(pane)
    pane.wait_for("the shell's prompt", lambda: "Stopped" in pane.capture(False))
    check(pane.query("#{alternate_on} #{cursor_flag}") == "0 1",
          "stopped, the screen is " + pane.query("#{alternate_on} #{cursor_flag}"))
    modes = subprocess.run(["stty", "-F", pane.query("#{pane_tty}"), "-a"],
                           capture_output=True, text=True, check=True).stdout.split()
    check("echo" in modes and "icanon" in modes, "stopped, modes left: " + " ".join(modes))
    time.sleep(stopped_for)
    # The status and modes the show ends with, noted after fg returns them.
    resumed = time.monotonic()
    pane.tmux("send-keys", "-t", "0", "clear; fg" + NOTE_END, "Enter")
    return resumed


STOPS = [("SIGTSTP from outside", lambda pane: os.kill(int(pane.read("kepl.pid")), signal.SIGTSTP)),
         ("Ctrl-Z", lambda pane: pane.tmux("send-keys", "-t", "0", "C-z"))]


def job_control(kepl):
    """Stopped, from outside or by Ctrl-Z, the show gives the terminal back to the shell; after
    fg it takes it again and draws the whole picture, and a key still ends it."""
    frames, seed = 60, 7
    frame = headless_frames(kepl, seed, frames)[-1]
    for name, stop in STOPS:
        with Pane(kepl, [], 100, 30, wrapper=INTERACTIVE) as pane:
            def held(pane):
                wait_for_picture(pane, frame, "truecolor", frames)
                stop(pane)
            stop_and_fg(kepl, pane, held, ["--seed", str(seed), "--frames", str(frames), "--hold"])
            pane.wait_for_show()
            wait_for_picture(pane, frame, "truecolor", frames)
            pane.tmux("send-keys", "-t", "0", "q")
            check(pane.status() == 0, "%s: status %d" % (name, pane.status()))
            pane.check_given_back(None)


def kill_when_stopped(kepl):
    """A show stopped by Ctrl-Z and then killed by the shell (kill %1: SIGTERM, then SIGCONT,
    while the shell keeps the terminal) ends by SIGTERM without taking the terminal again,
    and its recording is whole."""
    with Pane(kepl, [], 100, 30, wrapper=INTERACTIVE) as pane:
        command = ("sh -c 'echo $$ > kepl.pid; exec \"$@\"' kepl %s --terminal --seed 3 "
                   "--record show.gif" % kepl)
        pane.tmux("send-keys", "-t", "0", command, "Enter")
        pane.wait_for_show()
        time.sleep(0.3)  # some frames recorded
        pane.tmux("send-keys", "-t", "0", "C-z")
        pane.wait_for("the shell's prompt", lambda: "Stopped" in pane.capture(False))
        pane.tmux("send-keys", "-t", "0", "kill %1", "Enter")
        pid = int(pane.read("kepl.pid"))
        pane.wait_for("kepl to end", lambda: not os.path.exists("/proc/%d" % pid))
        # The shell tells how its job ended, once it has seen it end.
        pane.tmux("send-keys", "-t", "0", "", "Enter")
        pane.wait_for("the shell to tell the end", lambda: "Terminated" in pane.capture(False))
        with open(os.path.join(pane.dir, "show.gif"), "rb") as f:
            try:
                check(gif_images(f.read()) > 0, "the GIF holds no image")
            except ValueError as error:
                raise Failure("the GIF is not whole: %s" % error)
        check(pane.query("#{alternate_on} #{cursor_flag}") == "0 1",
              "the screen is " + pane.query("#{alternate_on} #{cursor_flag}"))


def no_burst_after_fg(kepl):
    """After Ctrl-Z and fg the show goes on at its pace from where it stopped: the frames left
    take their time, rather than coming at once to make up for the time stopped."""
    frames, rate = 210, 70
    with Pane(kepl, [], 100, 30, wrapper=INTERACTIVE) as pane:
        times = {}

        def stop(pane):
            time.sleep(0.5)
            times["stopped"] = time.monotonic()
            pane.tmux("send-keys", "-t", "0", "C-z")
        times["started"] = time.monotonic()
        # Stopped long enough for every frame to be due, were the show's clock to go on.
        resumed = stop_and_fg(kepl, pane, stop, ["--frames", str(frames)], stopped_for=3)
        check(pane.status() == 0, "status %d" % pane.status())
        after = time.monotonic() - resumed
        # No more frames than the time since the start allows were shown before the stop.
        left = frames / rate - (times["stopped"] - times["started"])
        check(after >= left - 0.2, "the last %.2f s of the show took %.2f s after fg"
              % (left, after))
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


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class PtyShow:
    """kepl --terminal on a pseudo-terminal of the test's own, read by a thread into `stream`
    unless `reading` is false: then nobody reads it, as a frozen terminal would not; the
    reading pauses while `paused` is set. With `stdin` kepl's standard input is that instead,
    and the terminal is its controlling terminal. Ends with the process killed, if it is
    still there, and the terminal closed."""

    def __init__(self, kepl, reading, args=(), stdin=None):
        self.master, self.slave = pty.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.stream = bytearray()
        self.paused = threading.Event()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["TERM"] = "xterm-256color"

        def start():
            no_core_files()
            if stdin is not None:
                fcntl.ioctl(1, termios.TIOCSCTTY, 0)
        self.process = subprocess.Popen([kepl, "--terminal", "--seed", "5", *args],
                                        stdin=self.slave if stdin is None else stdin,
                                        stdout=self.slave, stderr=self.slave, env=env,
                                        start_new_session=stdin is not None, preexec_fn=start)
        self.reader = threading.Thread(target=self.read, daemon=True) if reading else None
        if self.reader:
            self.reader.start()

    def read(self):
        while self.master is not None and (self.process.poll() is None
                                           or select.select([self.master], [], [], 0.2)[0]):
            if self.paused.is_set():
                time.sleep(0.01)
            elif select.select([self.master], [], [], 0.05)[0]:
                try:
                    self.stream += os.read(self.master, 1 << 16)
                except OSError:  # hung up
                    return

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        if self.reader:
            self.reader.join(DEADLINE)
        if self.master is not None:
            os.close(self.master)
        os.close(self.slave)

    def hang_up(self):
        """Closes the terminal's side, as a terminal emulator that goes away does."""
        self.paused.set()
        time.sleep(0.1)  # the reader out of its read
        master, self.master = self.master, None
        os.close(master)

    def end(self):
        """How the process ended, as its parent sees it: its status, or minus the signal that
        ended it (WIFSIGNALED)."""
        try:
            return self.process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise Failure("the show did not end")

    def unread(self):
        """What the terminal is still to read, once nobody else reads it."""
        os.set_blocking(self.master, False)
        try:
            while chunk := os.read(self.master, 1 << 16):
                self.stream += chunk
        except BlockingIOError:
            pass
        return bytes(self.stream)

    def check_given_back(self, what):
        check(termios.tcgetattr(self.slave) == self.before, "%s: the modes are not given back"
              % what)
        stream = bytes(self.stream)
        check(stream.rfind(b"\x1b[?1049l") > stream.rfind(b"\x1b[?2026h"),
              "%s: the normal screen is not given back after the show's last bytes" % what)


def unread_terminal(kepl):
    """On a terminal that takes no more output, the show goes on leaving frames out: a key or
    stop requests still end it, one or two of them in any order, and the modes and the screen
    are given back, in place of the show's bytes that the terminal has not read. The closing
    lines after a key never reach it: a write error."""
    cases = [("a key", [], {74}), ("SIGTERM", [signal.SIGTERM], {-signal.SIGTERM})]
    for first, second in [(signal.SIGTERM, signal.SIGTERM), (signal.SIGINT, signal.SIGINT),
                          (signal.SIGHUP, signal.SIGHUP), (signal.SIGTERM, signal.SIGINT),
                          (signal.SIGINT, signal.SIGTERM)]:
        # The second one ends the program at once, unless it has already ended by the first
        # (the break's line never reaching the terminal).
        alone = 74 if first == signal.SIGINT else -first
        cases.append(("%s, then %s" % (first.name, second.name), [first, second],
                      {alone, -second}))
    for name, signals, statuses in cases:
        with PtyShow(kepl, reading=False) as show:
            time.sleep(1)  # long enough to fill what the terminal holds many times over
            check(show.process.poll() is None, "%s: ended before it was asked to" % name)
            if not signals:
                os.write(show.master, b"q")
            for number in signals:
                show.process.send_signal(number)
                time.sleep(0.3)  # the second while the first is being acted on
            code = show.end()
            check(code in statuses, "%s: status %d" % (name, code))
            show.unread()
            show.check_given_back(name)


def keys_from_the_terminal(kepl):
    """With standard input not the terminal (a pipe that gave the message, /dev/null), keys
    come from the controlling terminal, and a key ends the show."""
    cases = [("/dev/null", [], subprocess.DEVNULL),
             ("a pipe", ["--message-file", "/dev/stdin"], " Hello from a pipe \n")]
    for name, args, stdin in cases:
        pipe = None
        if isinstance(stdin, str):
            pipe, write_end = os.pipe()
            os.write(write_end, stdin.encode())
            os.close(write_end)
            stdin = pipe
        with PtyShow(kepl, reading=True, args=args, stdin=stdin) as show:
            wait_for(lambda: b"\x1b[?2026l" in show.stream, "%s: the show never drawn" % name)
            os.write(show.master, b"q")
            code = show.end()
            check(code == 0, "%s: status %d" % (name, code))
            show.reader.join(DEADLINE)
            check(bytes(show.stream).endswith(CLOSING_TEXT), "%s: no closing lines" % name)
        if pipe is not None:
            os.close(pipe)


def closing_lines_reach_a_stalled_terminal(kepl):
    """A terminal that reads nothing for a while after the key still gets the closing lines
    once it reads again, and the run ends well; one that hangs up mid-show ends the run with a
    write error or by the hangup, never as a run that went well."""
    with PtyShow(kepl, reading=True) as show:
        wait_for(lambda: b"\x1b[?2026l" in show.stream, "the show never drawn")
        show.paused.set()
        time.sleep(1)  # long enough for the frames to fill what the terminal holds
        os.write(show.master, b"q")
        time.sleep(3.5)
        show.paused.clear()
        code = show.end()
        show.reader.join(DEADLINE)
        check(code == 0, "status %d" % code)
        stream = bytes(show.stream)
        check(stream.endswith(CLOSING_TEXT), "no closing lines: %r" % stream[-200:])
        show.check_given_back("a stall")
    with PtyShow(kepl, reading=True) as show:
        wait_for(lambda: b"\x1b[?2026l" in show.stream, "the show never drawn")
        show.hang_up()
        code = show.end()
        check(code in (74, -signal.SIGHUP), "hung up: status %d" % code)


def ending_signals(kepl):
    """Every signal whose default action ends the program gives the terminal back and then ends
    it by that signal, as its parent sees; the ones sent from outside after the frame is
    whole. SIGINT is the break, with its own status."""
    numbers = [signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
               signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGPWR, signal.SIGIO,
               signal.SIGRTMIN + 3, signal.SIGQUIT, signal.SIGTRAP, signal.SIGSYS]
    for number in numbers:
        name = signal.strsignal(number)
        with PtyShow(kepl, reading=True) as show:
            wait_for(lambda: b"\x1b[?2026l" in show.stream, "%s: the show never drawn" % name)
            show.process.send_signal(number)
            code = show.end()
            check(code == -number, "%s: status %d, not ended by the signal" % (name, code))
            show.reader.join(DEADLINE)
            show.check_given_back(name)
    with PtyShow(kepl, reading=True) as show:
        wait_for(lambda: b"\x1b[?2026l" in show.stream, "SIGINT: the show never drawn")
        show.process.send_signal(signal.SIGINT)
        check(show.end() == 255, "SIGINT: not the break's status")
        show.reader.join(DEADLINE)
        show.check_given_back("SIGINT")


def without_its_libraries(kepl):
    """kepl without its terminal module beside it: a terminal run ends with one line that names
    the module, and status 69, before anything is drawn."""
    with tempfile.TemporaryDirectory() as folder:
        for built in ("kepl", "vc-van1.dat"):
            shutil.copy(os.path.join(os.path.dirname(kepl), built), folder)
        with PtyShow(os.path.join(folder, "kepl"), reading=True) as show:
            code = show.end()
            show.reader.join(DEADLINE)
            text = bytes(show.stream).decode(errors="replace")
            check(code == 69, "status %d, not 69: %r" % (code, text))
            check(text.startswith("kepl: cannot load the terminal's libraries (") and
                  "kepl-termlibs.so" in text and text.count("\n") == 1,
                  "not the one line that names the module: %r" % text)


CASES = {
    "without_its_libraries": without_its_libraries,
    "flow_control_key": flow_control_key,
    "job_control": job_control,
    "file_size_limit": file_size_limit,
    "narrow_progress_bar": narrow_progress_bar,
    "unread_terminal": unread_terminal,
    "ending_signals": ending_signals,
    "no_burst_after_fg": no_burst_after_fg,
    "kill_when_stopped": kill_when_stopped,
    "keys_from_the_terminal": keys_from_the_terminal,
    "closing_lines_reach_a_stalled_terminal": closing_lines_reach_a_stalled_terminal,
}

if __name__ == "__main__":
    run_case(CASES)
