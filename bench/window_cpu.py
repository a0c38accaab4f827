#!/usr/bin/env python3
"""The window's CPU time against a video player's, on one X server, side by side in one run.

    bench/window_cpu.py KEPL [--rounds N] [--size WxH] [--crt] [-- KEPL_OPTIONS...]

An Xvfb of its own (software OpenGL, as on a machine without a GPU) is started once. Each
round runs, one after the other, kepl showing 700 frames of seed 1 in a window and ffplay
showing the same 700 frames, recorded as raw video, in a window of the same size at the same
70 frames per second. The CPU time of each is its own (every thread, from wait4) plus what the
X server spent while it ran. The least of the rounds is compared, so that a busy moment of
the machine counts against neither. Status 1 when the window takes more than the player.

With --crt the player is the same window without the CRT look, and the window with it (kepl
--crt) may take at most 0.15 CPU seconds a second more: 1.5 s over the 10 s of 700 frames.
"""
import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from program import start_xvfb  # noqa: E402

FRAMES = 700
SHOW_FPS = 70
CRT_ALLOWANCE = 0.15  # CPU seconds a second
SEED = 1
DEADLINE = 60


def cpu_seconds_of(pid):
    """User and system time of a running process, from /proc."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def timed_run(command, env, server):
    """The command's own CPU seconds and the X server's while it ran."""
    before = cpu_seconds_of(server.pid)
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    errors = process.stderr.read().decode(errors="replace")
    if process.returncode != 0:
        sys.exit(f"window_cpu: {command[0]} ended with {process.returncode}: {errors}")
    return usage.ru_utime + usage.ru_stime, cpu_seconds_of(server.pid) - before


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kepl")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--size", default="1280x960", help="the window's size, 4:3")
    parser.add_argument("--crt", action="store_true",
                        help="the window with --crt against the window without it")
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:split])
    args.kepl_options = argv[split + 1:]
    width, height = (int(n) for n in args.size.split("x"))
    # kepl opens at the largest multiple of 320x240 within nine tenths of the screen.
    screen = f"{width * 10 // 9 + 8}x{height * 10 // 9 + 8}x24"

    with tempfile.TemporaryDirectory() as work:
        video = Path(work) / "show.rgb"
        subprocess.run([args.kepl, "--headless", "--seed", str(SEED), "--frames", str(FRAMES),
                        "--record", str(video)], stdout=subprocess.DEVNULL, check=True)
        server, display = start_xvfb(screen)
        try:
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            env.pop("WAYLAND_DISPLAY", None)
            kepl = [args.kepl, "--seed", str(SEED), "--frames", str(FRAMES), *args.kepl_options]
            # The pixels are 5 wide to 6 tall, as the window draws them: 4:3 in all.
            player = ["ffplay", "-loglevel", "error", "-autoexit", "-an", "-f", "rawvideo",
                      "-pixel_format", "rgb24", "-video_size", "320x200", "-framerate", "70",
                      "-x", str(width), "-y", str(height), "-vf", "setsar=5/6", str(video)]
            commands = {"kepl --crt": [*kepl, "--crt"], "kepl": kepl} if args.crt else {
                "kepl": kepl, "ffplay": player}
            runs = {name: [] for name in commands}
            for _ in range(args.rounds):
                for name, command in commands.items():
                    runs[name].append(timed_run(command, env, server))
        finally:
            server.terminate()
            server.wait(timeout=DEADLINE)

    best = {}
    for name, times in runs.items():
        own, xserver = min(times, key=sum)
        best[name] = own + xserver
        print(f"{name:10} {own:6.2f} s own + {xserver:5.2f} s X server = {best[name]:6.2f} s "
              f"CPU for {FRAMES} frames at {width}x{height} (least of {args.rounds})")
    if args.crt:
        extra = (best["kepl --crt"] - best["kepl"]) * SHOW_FPS / FRAMES
        print(f"--crt: {extra:+.3f} CPU seconds a second (goal: at most +{CRT_ALLOWANCE})")
        return 0 if extra <= CRT_ALLOWANCE else 1
    ratio = best["kepl"] / best["ffplay"]
    print(f"kepl / ffplay: {ratio:.2f} (goal: at most 1)")
    return 0 if ratio <= 1 else 1


if __name__ == "__main__":
    sys.exit(main())
