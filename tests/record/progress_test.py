#!/usr/bin/env python3
"""A headless recording without an end, in a pseudo-terminal: the progress line without a total
(frames, time of show, bytes written, frames per second) keeps coming, and Ctrl-C ends the run
with the break's status and a whole GIF.

    progress_test.py KEPL
"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 60
LINE = re.compile(rb"(\d+) frames  \d+:\d\d\.\d of show  \d+\.\d MB  \d+ fps")


def main():
    kepl = sys.argv[1]
    work = tempfile.mkdtemp(prefix="kepl-progress-")
    try:
        gif = os.path.join(work, "show.gif")
        pid, fd = pty.fork()
        if pid == 0:
            os.execv(kepl, [kepl, "--headless", "--seed", "1", "--record", gif])
        out = b""
        end = time.monotonic() + DEADLINE
        while len(set(LINE.findall(out))) < 3 and time.monotonic() < end:
            if select.select([fd], [], [], 0.5)[0]:
                out += os.read(fd, 65536)
        os.write(fd, b"\x03")  # Ctrl-C, through the terminal
        while True:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
        status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
        counts = [int(n) for n in LINE.findall(out)]
        failures = []
        if len(set(counts)) < 3 or counts != sorted(counts):
            failures.append("no growing progress line: %r" % out[-400:])
        if status != 255 or b"^C" not in out:
            failures.append("status %d after Ctrl-C: %r" % (status, out[-200:]))
        probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                "stream=nb_read_frames", "-of", "csv=p=0", gif],
                               capture_output=True, text=True, timeout=DEADLINE)
        if probe.stderr or int(probe.stdout.strip() or 0) < 1:
            failures.append("the GIF is not whole: %s%s" % (probe.stdout, probe.stderr))
        for failure in failures:
            print("FAIL: " + failure)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
