#!/usr/bin/env python3
"""The show's ANSI files as a board shows them, rendered by ansilove.

    ansi_files_test.py KEPL CASE

still: --screenshot x.ans carries a valid SAUCE record (a still, 80x25, iCE colours, the date
SOURCE_DATE_EPOCH's), ansilove renders it, and rendered it is no further from the 24-bit picture
of the same frame on the door's 80x50 half cells (PSNR in RGB) than each half cell in the
nearest of the 16 colours, within 0.5 dB. animation: --record x.ans of 700 frames is an
ANSImation ansilove renders, at most the bytes the default line carries in 10 s, with 10% to
spare. animation_viewed: on the fastest line every frame is carried, and ansilove, which does
not insert cells, shows at the end of the ANSImation what it shows of the last frame's still.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program import DEADLINE, check, expand, headless_frames, run_case  # noqa: E402

SEED, FRAME = 1, 506
VGA = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170),
       (0, 170, 170), (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85),
       (255, 255, 85), (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255)]


def sauce_of(data):
    check(len(data) > 129 and data[-129] == 0x1A and data[-128:-121] == b"SAUCE00",
          "no SAUCE record at the end")
    sauce = data[-128:]
    return {"title": sauce[7:42].decode("cp437").rstrip(), "date": sauce[82:90].decode(),
            "size": struct.unpack("<I", sauce[90:94])[0], "data_type": sauce[94],
            "file_type": sauce[95], "width": struct.unpack("<H", sauce[96:98])[0],
            "height": struct.unpack("<H", sauce[98:100])[0], "flags": sauce[105],
            "font": sauce[106:128].rstrip(b"\0").decode()}


def png_rgb(path):
    """Width, height and RGB rows of a PNG as ansilove writes them: indexed in 4 or 8 bits, or
    8-bit RGB."""
    data = open(path, "rb").read()
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][0][:10])
    check((colour == 3 and depth in (4, 8)) or (colour in (2, 6) and depth == 8),
          "a PNG of depth %d, colour type %d" % (depth, colour))
    channels = {2: 3, 3: 1, 6: 4}[colour]
    stride = (width * channels * depth + 7) // 8
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                best = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))
                row[i] = (row[i] + best[2]) & 255
        rows.append(row)
        previous = row
    if depth == 4:
        rows = [bytearray(v for b in row for v in (b >> 4, b & 15))[:width] for row in rows]
    if colour == 3:
        palette = chunks[b"PLTE"][0]
        rows = [bytearray(b"".join(palette[3 * v:3 * v + 3] for v in row)) for row in rows]
    elif colour == 6:
        rows = [bytearray(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
    return width, height, rows


def half_cells(frame):
    """The frame on 80x50 half cells, each its 4x4 block's brightest pixel, as the door draws."""
    dac, picture = frame[:768], frame[768:]
    bright = [299 * dac[3 * i] + 587 * dac[3 * i + 1] + 114 * dac[3 * i + 2] for i in range(256)]
    cells = []
    for h in range(50):
        for c in range(80):
            best = picture[h * 4 * 320 + c * 4]
            for y in range(h * 4, h * 4 + 4):
                for x in range(c * 4, c * 4 + 4):
                    if bright[picture[y * 320 + x]] > bright[best]:
                        best = picture[y * 320 + x]
            cells.append(tuple(expand(dac[3 * best + k]) for k in range(3)))
    return cells


def rendered_cells(width, height, rows):
    """ansilove's 8x16 cells as 80x50 half cells: each 8x8 block's mean colour."""
    check((width, height) == (640, 400), "rendered at %dx%d, not 640x400" % (width, height))
    cells = []
    for h in range(50):
        for c in range(80):
            sums = [0, 0, 0]
            for y in range(h * 8, h * 8 + 8):
                for x in range(c * 8, c * 8 + 8):
                    for k in range(3):
                        sums[k] += rows[y][x * 3 + k]
            cells.append(tuple(s / 64 for s in sums))
    return cells


def psnr(a, b):
    error = sum((x - y) ** 2 for p, q in zip(a, b) for x, y in zip(p, q)) / (len(a) * 3)
    return 10 * math.log10(255 ** 2 / error) if error else math.inf


def nearest16(colour):
    return min(VGA, key=lambda v: sum((x - y) ** 2 for x, y in zip(colour, v)))


def render(folder, path):
    png = os.path.join(folder, "rendered.png")
    subprocess.run(["ansilove", "-S", path, "-o", png], check=True, capture_output=True,
                   timeout=DEADLINE)
    return png_rgb(png)


def still(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-ans-") as folder:
        path = os.path.join(folder, "x.ans")
        env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
        subprocess.run([kepl, "--headless", "--seed", str(SEED), "--frames", str(FRAME),
                        "--screenshot", path], check=True, capture_output=True, env=env,
                       timeout=DEADLINE)
        data = open(path, "rb").read()
        sauce = sauce_of(data)
        check(sauce == {"title": "KEPL", "date": "20231114", "size": len(data) - 129,
                        "data_type": 1, "file_type": 1, "width": 80, "height": 25, "flags": 3,
                        "font": "IBM VGA"}, "SAUCE: %r" % sauce)
        check(b"\xe2" not in data, "UTF-8 in the still")
        want = half_cells(headless_frames(kepl, SEED, FRAME)[-1])
        ours = psnr(rendered_cells(*render(folder, path)), want)
        nearest = psnr([nearest16(c) for c in want], want)
        print("rendered %.2f dB, nearest of 16 %.2f dB" % (ours, nearest))
        check(ours >= nearest - 0.5, "rendered %.2f dB, nearest of 16 %.2f dB" % (ours, nearest))


def animation(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-ans-") as folder:
        path = os.path.join(folder, "x.ans")
        subprocess.run([kepl, "--headless", "--seed", str(SEED), "--frames", "700",
                        "--record", path], check=True, capture_output=True, timeout=DEADLINE)
        data = open(path, "rb").read()
        sauce = sauce_of(data)
        check(sauce["file_type"] == 2 and sauce["size"] == len(data) - 129, "SAUCE: %r" % sauce)
        check(len(data) <= 126720, "%d bytes, more than the line carries in 10 s" % len(data))
        render(folder, path)


def animation_viewed(kepl):
    # Frames 30 and 200 put the last cell in place where ansilove lost the change after it.
    for frames in (30, 200):
        with tempfile.TemporaryDirectory(prefix="kepl-ans-") as folder:
            renders = []
            for name, output in (("animation.ans", ["--baud", "100000000", "--record"]),
                                 ("still.ans", ["--screenshot"])):
                path = os.path.join(folder, name)
                subprocess.run([kepl, "--headless", "--seed", str(SEED), "--frames", str(frames)]
                               + output + [path], check=True, capture_output=True,
                               timeout=DEADLINE)
                renders.append(rendered_cells(*render(folder, path)))
            moved = [(i // 80, i % 80) for i, (a, b) in enumerate(zip(*renders)) if a != b]
            check(not moved, "frame %d: the ANSImation ends with other half cells than the "
                             "still, at %s" % (frames, moved[:8]))


CASES = {"still": still, "animation": animation, "animation_viewed": animation_viewed}

if __name__ == "__main__":
    run_case(CASES)
