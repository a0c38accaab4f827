#!/usr/bin/env python3
"""The whole program under bad input, signals and broken standard streams.

Usage: program_paths.py KEPL FONT. Every run has a timeout, so a hang fails its case instead of
the suite; every case checks the exact line and status the program ends with.
"""
import fcntl
import itertools
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program import (BREAK, CLOSING, FRAME_BYTES, OPEN, READ, failure_line,  # noqa: E402
                     files_open_in, gif_images)

KEPL = ""
FONT = b""
RGB_FRAME_BYTES = 64000 * 3
TIMEOUT = 60


def waits_in(pid):
    """The kernel function the process sleeps in."""
    with open(f"/proc/{pid}/wchan") as wchan:
        return wchan.read()


def signal_mask(pid, field):
    """The signals of one mask of /proc/PID/status (SigPnd, ShdPnd, SigIgn, SigCgt) as a set."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                bits = int(line.split()[1], 16)
                return {n for n in range(1, 65) if bits >> (n - 1) & 1}
    return set()


def pending(pid, number):
    return number in signal_mask(pid, "SigPnd") | signal_mask(pid, "ShdPnd")


class Sandbox(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kepl-hardening-")
        self.addCleanup(shutil.rmtree, self.root)
        self.fresh()

    def fresh(self):
        """A new empty working directory, for the next case of a table."""
        self.dir = tempfile.mkdtemp(dir=self.root)
        # Reachable by the unprivileged user of the permission case.
        os.chmod(self.root, 0o755)
        os.chmod(self.dir, 0o755)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def run_kepl(self, *args, command=None, **kwargs):
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        return subprocess.run((command or [KEPL]) + ["--headless", *args], cwd=self.dir,
                              stdin=subprocess.DEVNULL, timeout=TIMEOUT, text=True, **kwargs)

    def wait_until(self, condition, what):
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            self.assertLess(time.monotonic(), deadline, f"never {what}")
            time.sleep(0.01)

    def assertEnds(self, result, status, stdout, stderr=""):
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (status, stdout, stderr))

    def assertWholeFrames(self, path, frames=None):
        size = os.path.getsize(path)
        self.assertEqual(size % FRAME_BYTES, 0, f"{size} bytes is not a whole number of frames")
        if frames is not None:
            self.assertEqual(size // FRAME_BYTES, frames)


class FontFiles(Sandbox):
    def make(self, kind):
        """Creates the font path of one case and returns it."""
        if kind == "missing":
            return self.path("absent.dat")
        if kind == "directory":
            os.mkdir(self.path("dir.dat"))
            return self.path("dir.dat")
        if kind == "symlink loop":
            os.symlink("loop.dat", self.path("loop.dat"))
            return self.path("loop.dat")
        if kind == "name too long":
            return self.path("n" * 5000)
        if kind == "in a missing directory":
            return self.path("nowhere/vc-van1.dat")
        if kind == "below a file":
            return os.path.join(self.write("file", FONT), "vc-van1.dat")
        if kind == "fifo without writer":
            os.mkfifo(self.path("fifo.dat"))
            return self.path("fifo.dat")
        if kind == "sparse 1 GiB":
            path = self.write("big.dat", FONT[:2048])
            with open(path, "r+b") as f:
                f.truncate(1 << 30)
                f.seek((1 << 30) - 1)
                f.write(b"\xff")
            return path
        return self.write("font.dat", FONT[:kind])

    def test_each_font_ends_with_its_line_and_status(self):
        """The failure line on standard output stays as it is; on standard error one line says
        where the font was looked for (2 and 3) or why the file found could not be read."""
        cannot_read = "kepl: cannot read the font file at {font}: "
        short = cannot_read + "it holds {size} bytes, not the 2048 of a font\n"
        not_there = "kepl: no font file at {font}; --font PATH names another\n"
        cases = [
            ("missing", failure_line(2, OPEN), 2, not_there),
            ("symlink loop", failure_line(3, OPEN), 3, not_there),
            ("below a file", failure_line(3, OPEN), 3, not_there),
            ("in a missing directory", failure_line(3, OPEN), 3, not_there),
            ("name too long", failure_line(3, OPEN), 3, not_there),
            ("directory", failure_line(5, READ), 5, cannot_read + "Is a directory\n"),
            (0, failure_line(100, READ), 100, short),
            (1, failure_line(100, READ), 100, short),
            (2047, failure_line(100, READ), 100, short),
            ("fifo without writer", failure_line(100, READ), 100,
             cannot_read + "fewer than the 2048 bytes of a font came from it\n"),
            (2048, CLOSING, 0, ""),
            (2049, CLOSING, 0, ""),
            ("sparse 1 GiB", CLOSING, 0, ""),
        ]
        for kind, line, status, told in cases:
            with self.subTest(font=kind):
                self.fresh()
                font = self.make(kind)
                result = self.run_kepl("--seed", "1", "--frames", "2", "--font", font,
                                       "--record", "show.idx")
                self.assertEnds(result, status, line, told.format(font=font, size=kind))
                # A failure ends the start-up before the first frame.
                self.assertWholeFrames(self.path("show.idx"), 0 if status else 2)

    def test_bytes_past_the_first_2048_change_nothing(self):
        exact = self.write("exact.dat", FONT[:2048])
        self.run_kepl("--seed", "5", "--frames", "40", "--font", exact, "--record", "a.idx")
        big = self.make("sparse 1 GiB")
        self.run_kepl("--seed", "5", "--frames", "40", "--font", big, "--record", "b.idx")
        with open(self.path("a.idx"), "rb") as a, open(self.path("b.idx"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "recordings differ")

    def test_only_2048_bytes_are_taken_from_a_fifo(self):
        os.mkfifo(self.path("fifo.dat"))
        writer = os.open(self.path("fifo.dat"), os.O_RDWR)
        self.addCleanup(os.close, writer)
        os.write(writer, FONT[:2048] * 2)
        result = self.run_kepl("--frames", "1", "--font", self.path("fifo.dat"))
        self.assertEnds(result, 0, CLOSING)
        left = bytearray(4)
        fcntl.ioctl(writer, termios.FIONREAD, left)
        self.assertEqual(int.from_bytes(left, sys.byteorder), 2048)

    def test_a_font_from_a_slow_pipe_is_read_to_its_end(self):
        font = self.write("font.dat", FONT)
        cases = [
            (f"cat {font}", CLOSING, 0),
            (f"head -c 1000 {font}; sleep 0.3; tail -c +1001 {font}", CLOSING, 0),
            (f"head -c 2047 {font}", failure_line(100, READ), 100),
        ]
        short = ("kepl: cannot read the font file at /dev/stdin: fewer than the 2048 bytes of a "
                 "font came from it\n")
        # A message is checked against the font by the show's own read of it, the only one.
        warned = "kepl: --message: the font draws nothing for '░' (code 176) at position 7\n"
        messages = [([], ""), (["--message", "hello world"], ""), (["--message", "hello ░"], warned)]
        for message, told in messages:
            for writer, line, status in cases:
                with self.subTest(writer=writer, message=message):
                    result = subprocess.run(
                        ["sh", "-c", f'(sleep 0.3; {writer}) | "$0" --headless --frames 1 '
                         '--font /dev/stdin "$@"', KEPL, *message], cwd=self.dir,
                        capture_output=True, text=True, timeout=TIMEOUT)
                    self.assertEnds(result, status, line, short if status else told)

    def test_a_request_ends_the_wait_for_a_silent_font(self):
        # The break gives up the wait as the pipe's end would; a stop request says nothing. The
        # same whether the show reads the font or, to check a message, the command line does.
        cases = [
            (signal.SIGINT, 100, failure_line(100, READ),
             "fewer than the 2048 bytes of a font came from it"),
            (signal.SIGTERM, -signal.SIGTERM, "", ""),
        ]
        for (number, status, line, cause), message in itertools.product(
                cases, [[], ["--message", "hello world"]]):
            with self.subTest(signal=number.name, message=message):
                self.fresh()
                os.mkfifo(self.path("fifo.dat"))
                writer = os.open(self.path("fifo.dat"), os.O_RDWR)
                self.addCleanup(os.close, writer)
                process = subprocess.Popen([KEPL, "--headless", "--font", self.path("fifo.dat"),
                                            *message],
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True)
                self.addCleanup(process.kill)
                self.wait_until(lambda: self.assertIsNone(process.poll(), "ended")
                                or "poll" in waits_in(process.pid),
                                "waiting for the font")
                process.send_signal(number)
                out, err = process.communicate(timeout=TIMEOUT)
                told = (f"kepl: cannot read the font file at {self.path('fifo.dat')}: {cause}\n"
                        if cause else "")
                self.assertEqual((process.returncode, out, err), (status, line, told))

    def test_a_font_the_user_may_not_read_is_access_denied(self):
        # Root reads anything, so the program runs as an unprivileged user there.
        command = [KEPL]
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                self.skipTest("setpriv is needed to drop root")
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                       shutil.copy(KEPL, self.path("kepl"))]
        font = self.write("font.dat", FONT)
        os.chmod(font, 0)
        result = self.run_kepl("--frames", "1", "--font", font, command=command)
        self.assertEnds(result, 5, failure_line(5, OPEN),
                        f"kepl: cannot read the font file at {font}: Permission denied\n")


class CommandLine(Sandbox):
    def test_a_bad_option_or_value_is_one_line_and_status_64(self):
        cases = [
            (["--bogus"], "--bogus"),
            (["extra"], "extra"),
            (["--seed", "-1"], "0 to 4294967295"),
            (["--seed", "4294967296"], "0 to 4294967295"),
            (["--seed", "12x"], "0 to 4294967295"),
            (["--seed", ""], "0 to 4294967295"),
            (["--seed", "1", "--seed", "x"], "0 to 4294967295"),  # the last one counts
            (["--seed"], "--seed"),
            (["--frames", "0"], "1 to 18446744073709551615"),
            (["--frames", "18446744073709551616"], "1 to 18446744073709551615"),
            (["--frames", "+5"], "1 to 18446744073709551615"),
            (["--frames", "abc"], "1 to 18446744073709551615"),
            (["--record", "show.mp3"], "FILE.gif"),
            (["--record", ".gif"], "FILE.gif"),
            (["--colors", "8"], "truecolor, 256 or 16, not '8'"),
            (["--aspect", "16:9"], "4:3 or square, not '16:9'"),
            (["--font"], "--font"),
        ]
        for args, names in cases:
            with self.subTest(args=args):
                result = self.run_kepl(*args)
                self.assertEqual((result.returncode, result.stdout), (64, ""))
                self.assertRegex(result.stderr, r"\Akepl: [^\n]+\n\Z")
                self.assertIn(names, result.stderr)

    def test_without_a_frontend_the_status_is_69(self):
        result = subprocess.run([KEPL], stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=TIMEOUT)
        self.assertEqual((result.returncode, result.stdout), (69, ""))
        self.assertRegex(result.stderr, r"\Akepl: [^\n]+\n\Z")
        self.assertIn("--headless", result.stderr)

    def test_a_recording_that_cannot_be_written_is_status_74(self):
        cases = [
            (self.path("no/such/dir/show.idx"), "No such file or directory"),
            (self.path("show.idx"), "Is a directory"),
        ]
        os.mkdir(self.path("show.idx"))
        for path, reason in cases:
            with self.subTest(path=path):
                result = self.run_kepl("--frames", "2", "--font", self.write("f.dat", FONT),
                                       "--record", path)
                self.assertEnds(result, 74, "", f"kepl: cannot write {path}: {reason}\n")


# The bytes a hostile input brings to the terminal: the alternate screen, the cursor hidden, and
# a write to the clipboard.
HOSTILE = "\x1b[?1049h\x1b[?25l\x1b]52;c;cm0gLXJmIH4K\x07"
HOSTILE_SHOWN = "U+001B[?1049hU+001B[?25lU+001B]52;c;cm0gLXJmIH4KU+0007"


class PrintableRefusals(Sandbox):
    """Whatever a value, a file name, a file's line, the environment or the encoder brings, a
    refusal is one line with no byte that a terminal would act on; a long value is cut."""

    def assertOnePrintableLine(self, err, shown):
        self.assertTrue(err.endswith(b"\n") and err.count(b"\n") == 1, err)
        line = err[:-1].decode()
        controls = [c for c in line if ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0]
        self.assertEqual(controls, [], line)
        self.assertIn(shown, line)

    def test_control_bytes_of_the_input_are_shown_as_their_codes(self):
        # An encoder that says it has H.264, then fails with the hostile bytes.
        os.mkdir(self.path("bin"))
        fake = self.write("bin/ffmpeg", b'#!/bin/sh\ncase "$*" in *"-h encoder="*) echo "Encoder '
                          b'libx264"; exit 0 ;; esac\nprintf "%s\\n" "$KEPL_TEST_SAYS" >&2; '
                          b'exit 1\n')
        os.chmod(fake, 0o755)
        self.write("model.txt", (HOSTILE + ",1 2,3 4,5 6,7\n").encode())
        self.write("nul.txt", b"0,0\0 1,1 2,2 3,3\n")
        font = self.write("f.dat", FONT)
        cases = [
            (["--seed", "\x1b[?1049h"], 64, "not 'U+001B[?1049h'"),
            (["--frames", "1\n2"], 64, "not '1U+000A2'"),
            (["--fr\x07mes"], 64, "no option --frU+0007mes"),
            (["x\x9by"], 64, "'xU+009By' is no option"),
            (["--seed", "9" * 5000], 64, "not '" + "9" * 100 + "...'"),
            (["--logo", "\x1b]0;T\x07"], 64, "no letter for U+001B at position 1"),
            (["--logo", "W" * 5000], 64, "'" + "W" * 100 + "...' is too wide"),
            (["--logo-file", "model.txt"], 64, f"line 1: a face is four corners X0,Y0 separated "
             f"by spaces, not '{HOSTILE_SHOWN},1'"),
            (["--logo-file", "nul.txt"], 64, "not '0,0U+0000'"),
            (["--closing", HOSTILE + ".txt"], 64, f"--closing {HOSTILE_SHOWN}.txt: cannot read "
             "it (No such file or directory)"),
            (["--font", HOSTILE + ".dat", "--frames", "1"], 2, f"no font file at {HOSTILE_SHOWN}"
             ".dat"),
            (["--record", HOSTILE + "/show.idx", "--frames", "1", "--font", font], 74,
             f"cannot write {HOSTILE_SHOWN}/show.idx"),
            (["--record", "show.mp4", "--frames", "1", "--font", font], 74,
             f"cannot write show.mp4: ffmpeg: {HOSTILE_SHOWN}"),
        ]
        env = dict(os.environ, KEPL_TEST_SAYS=HOSTILE,
                   PATH=self.path("bin") + ":" + os.environ["PATH"])
        for args, status, shown in cases:
            with self.subTest(args=args):
                result = subprocess.run([KEPL, "--headless", *args], cwd=self.dir, env=env,
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        timeout=TIMEOUT)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertOnePrintableLine(result.stderr, shown)


class BoundedOwnFiles(Sandbox):
    """A message, closing or model file is read no further than the most it can hold, so an
    endless or huge one is refused at once in bounded memory; one that never sends is given up
    on at the first signal."""

    OPTIONS = [("--message-file", "more than 1022 bytes; a message is at most 255 characters"),
               ("--closing", "more than 8050 bytes; the closing is at most 25 lines of 80 "
                "characters"),
               ("--logo-file", "more than 65536 bytes; a model is at most 80 faces")]

    def test_an_endless_or_huge_file_is_refused_with_its_bound(self):
        sparse = self.path("sparse")
        # Past the limit the cases keep to, but it takes no room on the disk.
        limit = resource.getrlimit(resource.RLIMIT_FSIZE)
        resource.setrlimit(resource.RLIMIT_FSIZE, (resource.RLIM_INFINITY, limit[1]))
        with open(sparse, "wb") as f:
            f.truncate(2 << 30)
        resource.setrlimit(resource.RLIMIT_FSIZE, limit)

        def small_memory():
            # A sanitized kepl's shadow memory alone is past any such limit: there the bound is
            # shown by the time and the refusal alone.
            if os.environ.get("KEPL_SANITIZED") != "1":
                resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
        for option, bound in self.OPTIONS:
            for file, feed in [("/dev/zero", None), ("/dev/urandom", None), (sparse, None),
                               ("/dev/stdin", "yes")]:
                with self.subTest(option=option, file=file):
                    command = [KEPL, "--headless", "--frames", "1", option, file]
                    if feed:
                        command = ["sh", "-c", f'{feed} | "$@"', "sh", *command]
                    result = subprocess.run(command, cwd=self.dir, stdin=subprocess.DEVNULL,
                                            capture_output=True, text=True, timeout=TIMEOUT,
                                            preexec_fn=small_memory)
                    self.assertEnds(result, 64, "", f"kepl: {option} {file}: {bound}\n")

    def test_a_fifo_that_never_sends_is_given_up_at_the_first_signal(self):
        for option, _ in self.OPTIONS:
            for number in (signal.SIGTERM, signal.SIGINT):
                with self.subTest(option=option, signal=number.name):
                    self.fresh()
                    os.mkfifo(self.path("fifo"))
                    writer = os.open(self.path("fifo"), os.O_RDWR)
                    self.addCleanup(os.close, writer)
                    process = subprocess.Popen([KEPL, "--headless", option, self.path("fifo")],
                                               stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                    self.addCleanup(process.kill)
                    self.wait_until(lambda: self.assertIsNone(process.poll(), "ended")
                                    or "pipe" in waits_in(process.pid), "waiting for the file")
                    process.send_signal(number)
                    self.assertEqual(process.wait(timeout=TIMEOUT), -number)


class FullFiles(Sandbox):
    """Recordings that meet a full disk (a small tmpfs) or the file-size limit: one line,
    status 74, and files that hold whole frames only."""

    TARGETS = ["show.idx", "show.rgb", "show.gif"]

    def mount_small_disk(self):
        """A 1 MiB tmpfs as the working directory, where this user may mount one."""
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "kepl-test", self.dir],
                                capture_output=True, text=True)
        if result.returncode != 0:
            self.skipTest("no tmpfs can be mounted here: " + result.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", self.dir], check=True)

    def assertWholeRecording(self, name):
        data = open(self.path(name), "rb").read()
        if name.endswith(".gif"):
            try:
                self.assertGreater(gif_images(data), 0)
            except ValueError as error:
                self.fail(f"{name}: {error}")
            return
        frame = FRAME_BYTES if name.endswith(".idx") else RGB_FRAME_BYTES
        self.assertEqual(len(data) % frame, 0, f"{len(data)} bytes is not a whole number of frames")
        self.assertGreater(len(data), 0)

    def record_until_full(self, name, reason, limit=None):
        command = [KEPL, "--headless", "--seed", "9", "--font", os.path.join(self.root, "f.dat"),
                   "--record", name]
        if limit:
            command = ["sh", "-c", f'ulimit -f {limit}; exec "$0" "$@"', *command]
        result = subprocess.run(command, cwd=self.dir, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEnds(result, 74, "", f"kepl: cannot write {name}: {reason}\n")
        self.assertWholeRecording(name)

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.root, "f.dat"), "wb") as f:
            f.write(FONT)

    def test_a_full_disk_leaves_whole_frames(self):
        for name in self.TARGETS:
            with self.subTest(recording=name):
                self.fresh()
                self.mount_small_disk()
                self.record_until_full(name, "No space left on device")

    def test_a_file_size_limit_is_a_full_disk(self):
        for name in self.TARGETS:
            with self.subTest(recording=name):
                self.fresh()
                self.record_until_full(name, "File too large", limit=1000)

    def test_a_screenshot_that_does_not_fit_is_not_there(self):
        self.mount_small_disk()
        free = os.statvfs(self.dir)
        self.write("filler", bytes(free.f_bavail * free.f_frsize - 8192))
        result = self.run_kepl("--seed", "9", "--frames", "100", "--font",
                               os.path.join(self.root, "f.dat"), "--screenshot", "show.png",
                               "--scale", "10")
        self.assertEnds(result, 74, CLOSING, "kepl: cannot write show.png: No space left on device\n")
        self.assertEqual(os.listdir(self.dir), ["filler"])


class SignalsAndStreams(Sandbox):
    def start_show(self, *args, ignoring=()):
        """Starts an endless run that records into show.idx, with the signals `ignoring`
        ignored from its start."""
        def ignore():
            for number in ignoring:
                signal.signal(number, signal.SIG_IGN)
        process = subprocess.Popen([KEPL, "--headless", "--seed", "3", "--font",
                                    self.write("f.dat", FONT), "--record", "show.idx", *args],
                                   cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, preexec_fn=ignore)
        self.addCleanup(process.kill)
        return process

    def recorded(self, process):
        """The bytes of the recording in the making."""
        return max(files_open_in(process.pid, self.dir), default=0)

    def test_each_signal_ends_the_show_on_a_whole_frame(self):
        """The break with its line and status; every other signal that would end the program,
        from outside, ends it by that signal once the frame is recorded whole."""
        stops = [signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                 signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGPWR, signal.SIGIO,
                 signal.SIGRTMIN, signal.SIGRTMAX]
        cases = [(signal.SIGINT, 255, BREAK)] + [(number, -number, "") for number in stops]
        for number, status, stdout in cases:
            with self.subTest(signal=signal.strsignal(number)):
                self.fresh()
                process = self.start_show()
                self.wait_until(lambda: self.recorded(process) >= FRAME_BYTES, "a frame recorded")
                process.send_signal(number)
                out, err = process.communicate(timeout=TIMEOUT)
                self.assertEqual((process.returncode, out, err), (status, stdout, ""))
                self.assertWholeFrames(self.path("show.idx"))

    def start_into_a_full_pipe(self):
        """Starts an endless run recording into a FIFO that no one drains, once it is full."""
        os.mkfifo(self.path("show.idx"))
        # Opened without waiting for the writer, then made blocking for the reads.
        reader = os.open(self.path("show.idx"), os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        os.set_blocking(reader, True)
        # Smaller than a frame, so that the writer waits in the middle of one; made so before
        # the writer starts, as a pipe that already holds more cannot be made smaller.
        fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, FRAME_BYTES // 4)
        process = self.start_show()

        def full():
            return "pipe_write" in waits_in(process.pid)
        self.wait_until(full, "a full pipe")
        return process, reader

    def test_a_stop_while_a_frame_is_being_written_waits_for_the_whole_frame(self):
        process, reader = self.start_into_a_full_pipe()
        process.send_signal(signal.SIGTERM)
        received = 0
        while chunk := os.read(reader, 1 << 16):
            received += len(chunk)
        self.assertEqual(process.wait(timeout=TIMEOUT), -signal.SIGTERM)
        self.assertEqual(received % FRAME_BYTES, 0)

    def test_a_second_request_ends_a_run_stuck_in_a_write(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=number.name):
                self.fresh()
                process, _ = self.start_into_a_full_pipe()
                process.send_signal(number)
                # Two signals sent at once would merge into one.
                self.wait_until(lambda: not pending(process.pid, number), "the signal handled")
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=TIMEOUT), -number)

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        cases = [
            (signal.SIGHUP, signal.SIGTERM),  # under nohup
            (signal.SIGINT, signal.SIGTERM),  # a background job of a script
            (signal.SIGTERM, signal.SIGHUP),
        ]
        for ignored, stop in cases:
            with self.subTest(ignored=ignored.name):
                self.fresh()
                process = self.start_show(ignoring=[ignored])
                self.wait_until(lambda: self.recorded(process) >= FRAME_BYTES, "a frame recorded")
                process.send_signal(ignored)
                recorded = self.recorded(process)
                self.wait_until(lambda: self.recorded(process) > recorded,
                                "another frame recorded")
                self.assertIsNone(process.poll())
                self.assertIn(ignored, signal_mask(process.pid, "SigIgn"))
                process.send_signal(stop)
                self.assertEqual(process.wait(timeout=TIMEOUT), -stop)
                self.assertWholeFrames(self.path("show.idx"))

    def test_a_stop_while_the_outputs_are_finished_waits_for_them(self):
        # A large screenshot takes long enough to write that the stop comes in the middle.
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=number.name):
                self.fresh()
                process = self.start_show("--frames", "30", "--screenshot", "show.png",
                                          "--scale", "10")
                # The recording finished, under its name, and the screenshot being made.
                self.wait_until(lambda: os.path.exists(self.path("show.idx")) and
                                files_open_in(process.pid, self.dir), "the screenshot begun")
                process.send_signal(number)
                out, err = process.communicate(timeout=TIMEOUT)
                self.assertEqual((process.returncode, out, err), (0, CLOSING, ""))
                with open(self.path("show.png"), "rb") as png:
                    data = png.read()
                self.assertTrue(data.startswith(b"\x89PNG") and data.endswith(b"IEND\xaeB`\x82"),
                                "the screenshot is cut")
                self.assertWholeFrames(self.path("show.idx"), 30)
                self.assertEqual(sorted(os.listdir(self.dir)), ["f.dat", "show.idx", "show.png"])

    def test_a_stop_while_the_recording_waits_for_a_reader_ends_at_once(self):
        os.mkfifo(self.path("show.idx"))
        process = self.start_show()
        self.wait_until(lambda: waits_in(process.pid) == "wait_for_partner", "waiting to open")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=TIMEOUT), -signal.SIGTERM)

    def test_a_video_cut_short_is_whole_and_under_its_name(self):
        """A stop, or a Ctrl-C at the terminal, which reaches its whole process group, ends the
        show on a whole frame; ffmpeg, in a group of its own, takes every frame up to there and
        finishes the file, which only then gets its name."""
        cases = [
            ("SIGTERM to kepl", lambda pid: os.kill(pid, signal.SIGTERM), -signal.SIGTERM),
            ("Ctrl-C to kepl's process group", lambda pid: os.killpg(pid, signal.SIGINT), 255),
        ]
        for what, send, status in cases:
            with self.subTest(what):
                self.fresh()
                font = self.write("f.dat", FONT)
                process = subprocess.Popen(
                    [KEPL, "--headless", "--seed", "3", "--font", font, "--record", "show.mkv"],
                    cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE, text=True, start_new_session=True)
                self.addCleanup(process.kill)
                self.wait_until(lambda: max(files_open_in(process.pid, self.dir), default=0) > 0,
                                "a video begun")
                send(process.pid)
                _, err = process.communicate(timeout=TIMEOUT)
                self.assertEqual((process.returncode, err), (status, ""))
                self.assertEqual(sorted(os.listdir(self.dir)), ["f.dat", "show.mkv"])
                decoded = subprocess.run(
                    ["ffmpeg", "-v", "error", "-i", "show.mkv", "-f", "rawvideo", "-pix_fmt",
                     "rgb24", "-"], cwd=self.dir, capture_output=True, timeout=TIMEOUT).stdout
                frames = len(decoded) // (320 * 200 * 3)
                self.assertGreater(frames, 0)
                self.run_kepl("--seed", "3", "--font", font, "--frames", str(frames),
                              "--record", "show.rgb")
                with open(self.path("show.rgb"), "rb") as raw:
                    self.assertTrue(decoded == raw.read(), "the video is not the frames shown")

    def unwritable_outputs(self):
        """Standard outputs nothing can be written to, by name, as arguments of run_kepl."""
        broken_read, broken = os.pipe()
        os.close(broken_read)
        self.addCleanup(os.close, broken)
        full = os.open("/dev/full", os.O_WRONLY)
        self.addCleanup(os.close, full)
        return [
            ("closed", {"preexec_fn": lambda: os.close(1)}),
            ("a pipe without reader", {"stdout": broken}),
            ("a full device", {"stdout": full}),
        ]

    def test_an_unwritable_standard_output_is_status_74_and_the_recording_stays_whole(self):
        for name, streams in self.unwritable_outputs():
            with self.subTest(stdout=name):
                self.fresh()
                result = self.run_kepl("--frames", "3", "--font", self.write("f.dat", FONT),
                                       "--record", "show.idx", **streams)
                self.assertEqual((result.returncode, result.stderr),
                                 (74, "kepl: cannot write to standard output\n"))
                self.assertWholeFrames(self.path("show.idx"), 3)

    def test_help_or_a_version_that_cannot_be_written_is_status_74(self):
        outputs = self.unwritable_outputs()
        for args in (["--help"], ["--version"], ["-V"]):
            for name, streams in outputs:
                with self.subTest(args=args, stdout=name):
                    result = self.run_kepl(*args, **streams)
                    self.assertEqual((result.returncode, result.stderr),
                                     (74, "kepl: cannot write to standard output\n"))

    def test_an_unwritable_standard_error_is_status_74(self):
        full = os.open("/dev/full", os.O_WRONLY)
        self.addCleanup(os.close, full)
        cases = [
            (["--record", "-"], 3 * RGB_FRAME_BYTES),  # the closing lines go to standard error
            (["--stats"], len(CLOSING)),
        ]
        for args, size in cases:
            with self.subTest(args=args):
                result = subprocess.run([KEPL, "--headless", "--frames", "3", "--font",
                                         self.write("f.dat", FONT), *args], cwd=self.dir,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=full, timeout=TIMEOUT)
                self.assertEqual((result.returncode, len(result.stdout)), (74, size))

    def test_a_failure_line_never_lands_in_a_recording(self):
        # With standard output closed, the recording must not take its descriptor.
        result = self.run_kepl("--font", "absent.dat", "--record", "show.idx",
                               preexec_fn=lambda: os.close(1))
        self.assertEqual(result.returncode, 2)
        self.assertWholeFrames(self.path("show.idx"), 0)


class Modules(Sandbox):
    """A module is loaded only from where no other user can have put it: a kepl copied below a
    directory others may write finds its module there, and refuses it."""

    def place(self, top_mode=0o755, installed=False, module_owner=None, module_mode=0o644):
        """kepl in TOP/bin with the images module beside it or where it is installed; returns
        kepl's path and the module's."""
        top = self.path("top")
        os.makedirs(os.path.join(top, "bin"))
        os.chmod(top, top_mode)
        kepl = os.path.join(top, "bin", "kepl")
        shutil.copy(KEPL, kepl)
        modules = os.path.join(top, "bin")
        if installed:
            relative = os.environ.get("KEPL_MODULES_FROM_BIN", "../lib/kepl/modules")
            modules = os.path.normpath(os.path.join(top, "bin", relative))
            os.makedirs(modules)
        module = os.path.join(modules, "kepl-images.so")
        shutil.copy(os.path.join(os.path.dirname(KEPL), "kepl-images.so"), module)
        os.chmod(module, module_mode)
        if module_owner is not None:
            os.chown(module, module_owner, module_owner)
        return kepl, module

    def record_gif(self, kepl):
        return self.run_kepl("--seed", "3", "--frames", "2", "--font", self.write("f.dat", FONT),
                             "--record", "show.gif", command=[kepl])

    def test_a_module_others_may_have_planted_is_one_line_and_69(self):
        cases = [
            ("below a directory all may write", dict(top_mode=0o777, installed=True), "top"),
            ("beside, written by its group", dict(module_mode=0o664), "kepl-images.so"),
        ]
        if os.geteuid() == 0:
            cases.append(("beside, another user's", dict(module_owner=65534), "kepl-images.so"))
        for what, layout, culprit in cases:
            with self.subTest(what):
                self.fresh()
                kepl, module = self.place(**layout)
                result = self.record_gif(kepl)
                self.assertEqual((result.returncode, result.stdout), (69, ""))
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn(os.path.realpath(module), result.stderr)
                self.assertRegex(result.stderr, culprit + r" (may be written by other users|"
                                 "belongs to another user)")
                self.assertFalse(os.path.exists(self.path("show.gif")))

    def test_a_module_in_a_place_of_its_own_loads(self):
        for installed in (False, True):
            with self.subTest(installed=installed):
                self.fresh()
                kepl, _ = self.place(installed=installed)
                result = self.record_gif(kepl)
                self.assertEqual((result.returncode, result.stderr), (0, ""))


# No file a case makes grows past this, so a run whose end never comes fails its case instead of
# filling the disk (the cases of a full disk and of the file-size limit set smaller ones).
MOST_A_CASE_WRITES = 1 << 30

if __name__ == "__main__":
    resource.setrlimit(resource.RLIMIT_FSIZE, (MOST_A_CASE_WRITES, resource.RLIM_INFINITY))
    KEPL = os.path.abspath(sys.argv.pop(1))
    with open(sys.argv.pop(1), "rb") as font_file:
        FONT = font_file.read()
    unittest.main()
