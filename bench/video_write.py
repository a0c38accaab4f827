#!/usr/bin/env python3
"""Writing an MP4 with kepl itself against the README's pipe into ffmpeg, for the same show.

    bench/video_write.py KEPL [FRAMES] [ROUNDS]

Each round runs both, one after the other, and takes the CPU time of each with all its
children (kepl, ffmpeg and x264's threads); the least of each over the rounds is compared. The
goal: kepl's own MP4 takes at most 1.2 times the pipe's CPU time (status 1 when missed).
"""
import os
import resource
import subprocess
import sys
import tempfile
from pathlib import Path

GOAL = 1.2
README = Path(__file__).resolve().parent.parent / "README.md"
MARKER = "tested by tests/record/ffmpeg_test.sh"


def readme_mp4_command():
    """The README's first command of the block below its marker: the pipe that makes show.mp4."""
    lines = README.read_text().splitlines()
    start = next(i for i, line in enumerate(lines) if MARKER in line) + 2  # past "```sh"
    command = []
    for line in lines[start:]:
        if line.startswith("```") or (command and line.startswith("build/kepl")):
            break
        command.append(line)
    return "\n".join(command)


def cpu_seconds(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    kepl = os.path.abspath(sys.argv[1])
    frames = sys.argv[2] if len(sys.argv) > 2 else "280"
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    pipe = readme_mp4_command().replace("--frames 1016", "--frames " + frames)
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "build"))
        os.symlink(kepl, os.path.join(work, "build", "kepl"))
        times = {"pipe": [], "kepl": []}
        for n in range(rounds):
            name = f"pipe{n}.mp4"
            times["pipe"].append(cpu_seconds(["bash", "-euo", "pipefail", "-c",
                                              pipe.replace("show.mp4", name)], work))
            times["kepl"].append(cpu_seconds([kepl, "--headless", "--seed", "1", "--frames",
                                              frames, "--record", f"kepl{n}.mp4"], work))
        sizes = {what: os.path.getsize(os.path.join(work, f"{what}0.mp4")) for what in times}
    best = {what: min(values) for what, values in times.items()}
    ratio = best["kepl"] / best["pipe"]
    for what, values in times.items():
        shown = " ".join(f"{v:.2f}" for v in values)
        print(f"{what}: CPU seconds {shown}; least {best[what]:.2f}; file {sizes[what]} bytes")
    verdict = "met" if ratio <= GOAL else "MISSED"
    print(f"kepl's MP4 takes {ratio:.2f} times the README's pipe (goal: at most {GOAL}): {verdict}")
    return 0 if ratio <= GOAL else 1


if __name__ == "__main__":
    sys.exit(main())
