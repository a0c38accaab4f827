#!/usr/bin/env python3
"""Compare kepl's recorded frames with the reference model, byte for byte.

    python3 check_against_model.py --kepl PATH_TO_KEPL [--frames N] [--seeds a,b,c] [--font FONT]

For every seed and every test font, kepl is run as

    kepl --headless --seed S --frames N --font FONT --record OUT.idx

and its stream is compared with the model's. The test fonts are a font of
random bytes (fixed seed), a font with every bit set (bit 0 and row 7
included, which the scroller must not show or must shift into the next cell)
and, if given, the font passed with --font.

Without --seeds, the first default seed runs N frames (1100 unless --frames
says otherwise: past the message wrap in frame 1012 and through many palette
restarts) and the other default seeds run min(N, 300). With --seeds, every
listed seed runs N frames.

On the first mismatch it prints the frame, whether the palette or the
picture differs, the offset and both values, and exits 1. On success it
prints "model: N passed, 0 failed" and exits 0.
"""

import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference_model as rm  # noqa: E402

DEFAULT_SEEDS = (1, 2, 3405691582, 4294967295)
DEFAULT_FRAMES = 1100
SHORT_FRAMES = 300


def make_fonts(folder, extra_font):
    fonts = []
    gen = random.Random(20240601)
    path = os.path.join(folder, "random.dat")
    with open(path, "wb") as f:
        f.write(bytes(gen.randrange(256) for _ in range(rm.FONT_SIZE)))
    fonts.append(("random", path))
    path = os.path.join(folder, "all-ones.dat")
    with open(path, "wb") as f:
        f.write(b"\xff" * rm.FONT_SIZE)
    fonts.append(("all-ones", path))
    if extra_font:
        fonts.append((os.path.basename(extra_font), os.path.abspath(extra_font)))
    return fonts


def describe_difference(frame, ours, theirs):
    """Text naming the first differing byte of one frame record."""
    first = next(i for i in range(rm.FRAME_BYTES) if ours[i] != theirs[i])
    if first < rm.PALETTE_BYTES:
        entry, channel = divmod(first, 3)
        where = "palette entry %d %s" % (entry, "RGB"[channel])
        differing = sum(1 for a, b in zip(ours[:rm.PALETTE_BYTES], theirs[:rm.PALETTE_BYTES]) if a != b)
        part = "palette"
    else:
        offset = first - rm.PALETTE_BYTES
        y, x = divmod(offset, rm.SCREEN_WIDTH)
        where = "picture offset %d (x %d, y %d)" % (offset, x, y)
        differing = sum(1 for a, b in zip(ours[rm.PALETTE_BYTES:], theirs[rm.PALETTE_BYTES:]) if a != b)
        part = "picture"
    return "frame %d: %s differs at %s: kepl %d, model %d (%d differing %s bytes in this frame)" % (
        frame, part, where, theirs[first], ours[first], differing, part)


def run_check(kepl, seed, frames, font_name, font_path, workdir):
    """Run one seed x font pair. Returns (label, error text or None, seconds)."""
    label = "seed %d, font %s, %d frames" % (seed, font_name, frames)
    started = time.monotonic()
    out = os.path.join(workdir, "kepl-%d-%s-%d.idx" % (seed, font_name, frames))
    cmd = [kepl, "--headless", "--seed", str(seed), "--frames", str(frames),
           "--font", font_path, "--record", out]
    try:
        proc = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as exc:
        return label, "could not run kepl: %s" % exc, time.monotonic() - started
    if proc.returncode != 0:
        return label, "kepl exited with status %d: %s" % (
            proc.returncode, (proc.stderr or proc.stdout).strip()), time.monotonic() - started
    with open(font_path, "rb") as f:
        font = f.read(rm.FONT_SIZE)
    error = None
    try:
        size = os.path.getsize(out)
        with open(out, "rb") as recorded:
            for frame, ours in enumerate(rm.run_frames(seed, frames, font), start=1):
                theirs = recorded.read(rm.FRAME_BYTES)
                if len(theirs) < rm.FRAME_BYTES:
                    error = "kepl's record ends in frame %d (%d bytes, %d frames expected)" % (
                        frame, size, frames)
                    break
                if theirs != ours:
                    error = describe_difference(frame, ours, theirs)
                    break
            else:
                if recorded.read(1):
                    error = "kepl's record is longer than %d frames (%d bytes)" % (frames, size)
    except OSError as exc:
        error = "cannot read kepl's record: %s" % exc
    finally:
        if os.path.exists(out):
            os.remove(out)
    return label, error, time.monotonic() - started


def main(argv=None):
    parser = argparse.ArgumentParser(description="Compare kepl's frames with the reference model.")
    parser.add_argument("--kepl", required=True, help="the kepl executable")
    parser.add_argument("--frames", type=int, help="frames per run (default %d)" % DEFAULT_FRAMES)
    parser.add_argument("--seeds", help="comma-separated seeds")
    parser.add_argument("--font", help="one more font file to check with")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1),
                        help="checks run at the same time")
    args = parser.parse_args(argv)

    frames = args.frames if args.frames is not None else DEFAULT_FRAMES
    if frames < 1:
        parser.error("--frames must be at least 1")
    if args.seeds:
        try:
            plan = [(int(s, 0), frames) for s in args.seeds.split(",") if s.strip()]
        except ValueError:
            parser.error("--seeds takes integers separated by commas")
    else:
        plan = [(DEFAULT_SEEDS[0], frames)] + [(s, min(frames, SHORT_FRAMES)) for s in DEFAULT_SEEDS[1:]]
    kepl = os.path.abspath(args.kepl)
    if not os.access(kepl, os.X_OK):
        print("model: cannot run %s" % args.kepl)
        return 1

    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="kepl-model-") as workdir:
        fonts = make_fonts(workdir, args.font)
        checks = [(seed, n, name, path) for seed, n in plan for name, path in fonts]
        # Longest first, so the pool finishes together.
        checks.sort(key=lambda c: -c[1])
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(run_check, kepl, seed, n, name, path, workdir)
                       for seed, n, name, path in checks]
            results = [f.result() for f in futures]

    failed = [(label, error) for label, error, _ in results if error]
    for label, error in failed:
        print("MISMATCH (%s): %s" % (label, error))
    print("model: checked %d seed x font pairs in %.1f s" % (len(results), time.monotonic() - started))
    print("model: %d passed, %d failed" % (len(results) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
