#!/usr/bin/env python3
"""kepl's GIF of one scroller cycle against ffmpeg's exact GIF of the same frames.

ffmpeg is given exactly the presented frames that kepl's GIF holds (GIF frame k is presented
frame floor(k * 70 / 50) + 1), at 50 frames per second, with a palette of its own for every
frame and no dithering, so its GIF is exact too. Both are timed in CPU time (user and system,
every thread), each run the least of a few. Prints the sizes and times with their ratios and
goals; the status is 1 when a goal is missed.

    bench/gif_against_ffmpeg.py build/kepl [--frames 1016] [--runs 3]
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile

FRAME_BYTES = 320 * 200 * 3
SIZE_GOAL = 1.00  # kepl's GIF no larger than ffmpeg's
TIME_GOAL = 0.10  # and written in at most this many times ffmpeg's CPU time

EXACT_GIF = ("split[frames][again];[again]palettegen=stats_mode=single:reserve_transparent=0"
             "[palette];[frames][palette]paletteuse=new=1:dither=none")


def cpu_seconds(command, **kwargs):
    """Runs the command to its end; returns the CPU time it took, children included."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, **kwargs)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def least_cpu_seconds(runs, command, **kwargs):
    return min(cpu_seconds(command, **kwargs) for _ in range(runs))


def gif_frames_of(raw_path, frames, out_path):
    """Keeps the presented frames the GIF shows, in order."""
    with open(raw_path, "rb") as raw, open(out_path, "wb") as out:
        k = 0
        for presented in range(1, frames + 1):
            frame = raw.read(FRAME_BYTES)
            if presented == k * 70 // 50 + 1:
                out.write(frame)
                k += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kepl")
    parser.add_argument("--frames", type=int, default=1016)  # the message scrolls past once
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        show = ["--headless", "--seed", "1", "--frames", str(args.frames)]
        ours = os.path.join(work, "kepl.gif")
        kepl_seconds = least_cpu_seconds(args.runs, [args.kepl, *show, "--record", ours],
                                         stdout=subprocess.DEVNULL)
        raw = os.path.join(work, "show.rgb")
        subprocess.run([args.kepl, *show, "--record", raw], check=True, stdout=subprocess.DEVNULL)
        selected = os.path.join(work, "gif-frames.rgb")
        gif_frames_of(raw, args.frames, selected)
        theirs = os.path.join(work, "ffmpeg.gif")
        ffmpeg = ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pixel_format", "rgb24",
                  "-video_size", "320x200", "-framerate", "50", "-i", selected,
                  "-lavfi", EXACT_GIF, theirs]
        ffmpeg_seconds = least_cpu_seconds(args.runs, ffmpeg)
        kepl_bytes = os.path.getsize(ours)
        ffmpeg_bytes = os.path.getsize(theirs)

    size_ratio = kepl_bytes / ffmpeg_bytes
    time_ratio = kepl_seconds / ffmpeg_seconds
    print(f"GIF of {args.frames} presented frames, seed 1:")
    print(f"  kepl   {kepl_bytes:9d} bytes  {kepl_seconds * 1000:8.1f} ms CPU")
    print(f"  ffmpeg {ffmpeg_bytes:9d} bytes  {ffmpeg_seconds * 1000:8.1f} ms CPU")
    met = True
    for what, ratio, goal in (("size", size_ratio, SIZE_GOAL), ("time", time_ratio, TIME_GOAL)):
        ok = ratio <= goal
        met = met and ok
        print(f"  {what}: {ratio:.3f} x ffmpeg's, goal at most {goal:.2f}: "
              f"{'met' if ok else 'MISSED'}")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
