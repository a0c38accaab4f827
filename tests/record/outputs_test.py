#!/usr/bin/env python3
"""How recordings meet the file system and the video's encoder: the one rule by which every
kind of output replaces a file, the names a video takes, and an ffmpeg that hangs, stops
reading or outlives kepl (real ffmpeg, or a fake one earlier in PATH).

    outputs_test.py KEPL [CLASS]
"""
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program import DEADLINE, FRAME_BYTES, files_open_in, wait_for  # noqa: E402

KEPL = ""
RECORDINGS = ["show.idx", "show.rgb", "show.gif", "show.mkv"]
PNG_END = b"IEND\xaeB`\x82"


def children_of(pid):
    """The processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except (FileNotFoundError, ProcessLookupError):
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


def running(pid):
    """Whether `pid` is a process that has not ended (a zombie has)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def is_whole(name, data):
    if name.endswith(".png"):
        return data.startswith(b"\x89PNG") and data.endswith(PNG_END)
    if name.endswith(".gif"):
        return data.startswith(b"GIF89a") and data.endswith(b";")
    if name.endswith(".mkv"):
        return data.startswith(b"\x1a\x45\xdf\xa3")
    frame = FRAME_BYTES if name.endswith(".idx") else 64000 * 3
    return len(data) > 0 and len(data) % frame == 0


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kepl-outputs-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.dir])

    def path(self, name):
        return os.path.join(self.dir, name)

    def kepl(self, *args, setup="", env=None):
        """kepl --headless after the shell commands `setup`: its end."""
        return subprocess.run(["bash", "-c", setup + '\nexec "$0" --headless "$@"', KEPL, *args],
                              cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=DEADLINE, env=env)

    def target_args(self, name, frames=5):
        if name.endswith(".png"):
            return ["--seed", "2", "--frames", str(frames), "--screenshot", name]
        return ["--seed", "2", "--frames", str(frames), "--record", name]

    def assertOnly(self, names):
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(names))


class Replacing(Scratch):
    """Every kind by one rule: made beside, put in place whole, the earlier file's permission
    bits kept, a symbolic link followed, a FIFO or a device written through."""

    KINDS = RECORDINGS + ["show.png"]

    def test_a_file_is_replaced_whole_with_its_permission_bits(self):
        for name in self.KINDS:
            with self.subTest(name):
                with open(self.path(name), "wb") as f:
                    f.write(b"earlier")
                os.chmod(self.path(name), 0o600)
                done = self.kepl(*self.target_args(name))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(self.path(name)).st_mode), 0o600)
                with open(self.path(name), "rb") as f:
                    self.assertTrue(is_whole(name, f.read()))
                self.assertOnly([name])
                os.unlink(self.path(name))

    def test_a_symbolic_link_is_followed_and_stays(self):
        os.mkdir(self.path("real"))
        for name in self.KINDS:
            with self.subTest(name):
                end = os.path.join("real", name)
                with open(self.path(end), "wb") as f:
                    f.write(b"earlier")
                os.symlink(end, self.path(name))
                done = self.kepl(*self.target_args(name))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(os.readlink(self.path(name)), end)
                with open(self.path(end), "rb") as f:
                    self.assertTrue(is_whole(name, f.read()))
                self.assertEqual(os.listdir(self.path("real")), [name])
                os.unlink(self.path(name))
                os.unlink(self.path(end))

    def test_a_fifo_and_a_device_are_written_through_in_place(self):
        for name in self.KINDS:
            with self.subTest(name, what="FIFO"):
                os.mkfifo(self.path(name))
                kepl = subprocess.Popen([KEPL, "--headless", *self.target_args(name)],
                                        cwd=self.dir, stdout=subprocess.DEVNULL)
                with open(self.path(name), "rb") as reader:
                    data = reader.read()
                self.assertEqual(kepl.wait(timeout=DEADLINE), 0)
                self.assertTrue(stat.S_ISFIFO(os.lstat(self.path(name)).st_mode))
                self.assertTrue(is_whole(name, data))
                self.assertOnly([name])
                os.unlink(self.path(name))
            with self.subTest(name, what="/dev/null"):
                os.symlink("/dev/null", self.path(name))
                done = self.kepl(*self.target_args(name))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(os.readlink(self.path(name)), "/dev/null")
                self.assertOnly([name])
                os.unlink(self.path(name))

    def test_a_run_that_cannot_write_keeps_the_earlier_file(self):
        for name in self.KINDS:
            with self.subTest(name):
                with open(self.path(name), "wb") as f:
                    f.write(b"earlier")
                # 4 KiB: not one whole frame, nor any kind's whole output.
                scale = ["--scale", "4"] if name.endswith((".gif", ".png")) else []
                done = self.kepl(*self.target_args(name, frames=300), *scale,
                                 setup="ulimit -f 8; trap '' XFSZ")
                self.assertEqual(done.returncode, 74, done.stderr)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                with open(self.path(name), "rb") as f:
                    self.assertEqual(f.read(), b"earlier")
                self.assertOnly([name])
                os.unlink(self.path(name))


# Swaps the symbolic link argv[1] between argv[2] and argv[3] as fast as it can until killed.
SWAPPER = """
import os, sys
link, ends = sys.argv[1], sys.argv[2:]
while True:
    for end in ends:
        os.symlink(end, link + ".new")
        os.replace(link + ".new", link)
"""


class ReplacingOnce(Scratch):
    """The target is looked up once, when the output is made: a link swapped meanwhile moves no
    permission bits to another file; a file that only its owner may replace, or a link that
    leads nowhere, is refused before the first frame."""

    def test_a_link_swapped_while_recording_moves_no_bits(self):
        bits = {"open.idx": 0o666, "private.idx": 0o600}
        for name, mode in bits.items():
            with open(self.path(name), "wb") as f:
                f.write(b"earlier")
            os.chmod(self.path(name), mode)
        os.symlink("open.idx", self.path("L.idx"))
        swapper = subprocess.Popen([sys.executable, "-c", SWAPPER, self.path("L.idx"), *bits])
        self.addCleanup(swapper.wait)
        self.addCleanup(swapper.kill)
        for run in range(150):
            done = self.kepl("--seed", "2", "--frames", "1", "--record", "L.idx")
            self.assertEqual(done.returncode, 0, done.stderr)
            for name, mode in bits.items():
                self.assertEqual(stat.S_IMODE(os.stat(self.path(name)).st_mode), mode,
                                 f"run {run}: {name}")

    def test_what_cannot_be_put_in_place_is_refused_before_the_show(self):
        # Without --frames the show would never end: the refusal comes before it.
        os.symlink("nowhere/show.idx", self.path("dangling.idx"))
        cases = [("dangling.idx", [], "dangling.idx: it is a symbolic link that leads nowhere")]
        if os.geteuid() == 0:
            # Root's file that all may write, in a sticky directory, for another user.
            os.chmod(self.dir, 0o755)
            os.mkdir(self.path("shared"))
            os.chmod(self.path("shared"), 0o1777)
            for name in ("shared/show.idx", "shared/show.png"):
                with open(self.path(name), "wb") as f:
                    f.write(b"earlier")
                os.chmod(self.path(name), 0o666)
                cases.append((name, ["setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups"],
                              name + ": it is another user's file in a sticky directory, which "
                              "only its owner may replace"))
            for built in ("kepl", "kepl-images.so", "vc-van1.dat"):
                subprocess.run(["cp", os.path.join(os.path.dirname(KEPL), built), self.dir],
                               check=True)
        for name, user, reason in cases:
            with self.subTest(name):
                kepl = self.path("kepl") if user else KEPL
                option = "--screenshot" if name.endswith(".png") else "--record"
                done = subprocess.run([*user, kepl, "--headless", option, name], cwd=self.dir,
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                      timeout=DEADLINE)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (74, "", f"kepl: cannot write {reason}\n"))
                if os.path.lexists(self.path(name)) and not os.path.islink(self.path(name)):
                    with open(self.path(name), "rb") as f:
                        self.assertEqual(f.read(), b"earlier")
        self.assertFalse(os.path.exists(self.path("nowhere")))


class VideoNames(Scratch):
    """A name that the indexed stream takes, the video takes too: no protocol, no option, no
    name too long for a hidden one beside it."""

    def test_every_name_the_indexed_stream_takes(self):
        os.mkdir(self.path("-dir"))
        names = ["a:b", "file:c", "http:x", "-dir/x", "n" * 250]
        for stem in names:
            for suffix in (".idx", ".mkv"):
                name = stem + suffix
                with self.subTest(name[:20]):
                    done = self.kepl("--seed", "2", "--frames", "3", "--record=" + name)
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    with open(self.path(name), "rb") as f:
                        self.assertTrue(is_whole(name, f.read()))
                    os.unlink(self.path(name))
        self.assertOnly(["-dir"])


# A fake ffmpeg: `answer` is its reply to the encoder question, `encode` what it does when asked
# to encode (its input a pipe from kepl).
FAKE = """#!/bin/sh
case "$*" in
  *"-h encoder="*) {answer} ;;
  *) {encode} ;;
esac
"""
SAYS_YES = 'echo "Encoder libx264 [H.264]"; exit 0'


class VideoChild(Scratch):
    """The encoder's process ends with kepl, however kepl ends, and leaves no file."""

    def fake_ffmpeg(self, answer, encode):
        os.mkdir(self.path("bin"))
        with open(self.path("bin/ffmpeg"), "w") as f:
            f.write(FAKE.format(answer=answer, encode=encode))
        os.chmod(self.path("bin/ffmpeg"), 0o755)
        return dict(os.environ, PATH=self.path("bin") + ":" + os.environ["PATH"])

    def start(self, *args, env=None, child=b"pipe:0"):
        """kepl in a session of its own, and its child whose command line holds `child` (the
        encoder's input, or what a fake ffmpeg becomes when it hangs)."""
        kepl = subprocess.Popen([KEPL, "--headless", "--seed", "3", *args], cwd=self.dir,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, env=env,
                                start_new_session=True)
        self.addCleanup(lambda: kepl.poll() is None and kepl.kill())
        found = []

        def started():
            self.assertIsNone(kepl.poll(), "kepl ended early")
            for pid in children_of(kepl.pid):
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        if child in f.read():
                            found.append(pid)
                except FileNotFoundError:
                    pass
            return found
        wait_for(started, "no child started")
        self.addCleanup(lambda: running(found[0]) and os.kill(found[0], signal.SIGKILL))
        return kepl, found[0]

    def assertGone(self, child):
        wait_for(lambda: not running(child), "the child outlived kepl")
        self.assertOnly([name for name in os.listdir(self.dir) if name == "bin"])

    def test_killed_or_stopped_twice_kepl_takes_its_encoder_and_file_with_it(self):
        def twice(pid):
            os.kill(pid, signal.SIGTERM)
            time.sleep(0.01)
            os.kill(pid, signal.SIGTERM)
        for what, end in [("SIGKILL", lambda pid: os.kill(pid, signal.SIGKILL)),
                          ("two SIGTERMs", twice)]:
            with self.subTest(what):
                kepl, encoder = self.start("--record", "show.mp4")
                wait_for(lambda: max(files_open_in(encoder, self.dir), default=0) > 0,
                         "nothing encoded")
                end(kepl.pid)
                kepl.wait(timeout=DEADLINE)
                self.assertGone(encoder)

    def test_an_encoder_that_stops_reading_is_ended_at_the_first_stop(self):
        cases = [("reads nothing", "exec sleep 600"),
                 ("reads, then hangs", "head -c 1000000 >/dev/null; exec sleep 600")]
        for what, encode in cases:
            with self.subTest(what):
                env = self.fake_ffmpeg(SAYS_YES, encode)
                kepl, encoder = self.start("--record", "show.mp4", env=env, child=b"sleep")
                time.sleep(0.5)  # long enough for the pipe to fill
                os.kill(kepl.pid, signal.SIGTERM)
                _, err = kepl.communicate(timeout=DEADLINE)
                self.assertEqual((kepl.returncode, err),
                                 (74, "kepl: cannot write show.mp4: ffmpeg was not taking frames "
                                      "when the run was asked to stop\n"))
                self.assertGone(encoder)
                subprocess.run(["rm", "-rf", self.path("bin")], check=True)

    def test_an_encoder_check_that_never_answers_is_bounded(self):
        env = self.fake_ffmpeg("exec sleep 600", "exit 1")
        kepl, probe = self.start("--record", "show.mp4", env=env, child=b"sleep")
        _, err = kepl.communicate(timeout=DEADLINE)
        self.assertEqual(kepl.returncode, 69)
        self.assertEqual(err, "kepl: show.mp4 needs ffmpeg with its libx264 encoder, and "
                         + self.path("bin/ffmpeg") + " did not say within 5 seconds whether it "
                         "has it\n")
        self.assertGone(probe)
        # A stop while it waits ends kepl at once, and the check with it.
        kepl, probe = self.start("--record", "show.mp4", env=env, child=b"sleep")
        os.kill(kepl.pid, signal.SIGTERM)
        self.assertEqual(kepl.wait(timeout=DEADLINE), -signal.SIGTERM)
        self.assertGone(probe)


if __name__ == "__main__":
    KEPL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
