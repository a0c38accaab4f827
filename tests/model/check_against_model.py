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
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference_model as rm  # noqa: E402

DEFAULT_SEEDS = (1, 2, 3405691582, 4294967295)
DEFAULT_FRAMES = 1100
SHORT_FRAMES = 300
OWN_FRAMES = 400

# Wraps every 4 * (len - 1) frames, many times in a run.
OWN_MESSAGE = " Ça va? Señor Müller: ½ price «today» ☺ ¿qué? ¡Olé! Å£¥ "
OWN_CLOSING = "Danke für den Anruf!\n\n   ☺ Ñandú BBS ☺   \n"
# Corners at the limits: |X0| 399 and |Y0| 127, so that a divisor comes down to 1, faces far
# outside the screen at some angles, and a triangle (two corners alike).
OWN_MODEL = """# at the limits
-399,0 -380,-127 -300,-127 -300,127
300,127 300,-127 380,-127 399,0
-20,127 -20,90 20,90 20,127
-60,-20 60,-20 0,20 0,20
"""
OWN_WORD = "HELLO BBS!"
# Text pasted from elsewhere, in files that start with a byte-order mark: typographic
# punctuation, and in the closing lines every character that composes (NFC) into one of the code
# page's, written decomposed.
PASTED_MESSAGE = "\ufeff It\u2019s \u201cNightjar\u201d \u2013 call\u2026 Cafe\u0301 \u2014 see\u0301 ya "


def pasted_closing():
    """Lines of every such character as it is written decomposed (or as the character that
    stands in for it), and a line of typographic punctuation."""
    page = rm.cp437_characters()
    decomposed = [unicodedata.normalize("NFD", ch) for ch in page
                  if unicodedata.normalize("NFD", ch) != ch]
    for point in range(0x110000):
        ch = chr(point)
        if 0xD800 <= point < 0xE000 or unicodedata.normalize("NFC", ch) == ch:
            continue
        composed = unicodedata.normalize("NFC", ch)
        if composed in page:
            decomposed.append(ch)
        elif len(composed) == 1 and unicodedata.combining(composed):
            decomposed += [letter + ch for letter in "aeiouAEIOUcCnNy"
                           if unicodedata.normalize("NFC", letter + composed) in page]
    lines = [" ".join(decomposed[i:i + 20]) for i in range(0, len(decomposed), 20)]
    return "\ufeff" + "\n".join(lines + ["\u2018a\u2019 \u2014 \u2026"]) + "\n"
# Words the show lays out smaller to keep them whole, the longest it takes among them, and words
# at full size: no drawn face may leave the screen in two turns.
WHOLE_WORDS = ("NIGHTJAR", "GR8 B.B.S", "WWWWW", "W" * 6, "I" * 24, "ABCDEFGHIJ", "KEPL", "MOTH")
WHOLE_FRAMES = 512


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


class Own:
    """What a check gives kepl besides seed and font, and what the model takes for it."""

    def __init__(self, name="", args=(), message=None, faces=None, closing=rm.CLOSING_LINES):
        self.name, self.args, self.message, self.faces, self.closing = (
            name, list(args), message, faces, closing)


def own_loaders(kepl, folder):
    """The checks of one's own loaders: (name, Own) with the files they read written."""
    def write(name, text):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path
    word = subprocess.run([kepl, "--logo", OWN_WORD, "--print-logo"], capture_output=True,
                          text=True, timeout=60, check=True).stdout
    closing = pasted_closing()
    return [
        Own("message", ["--message", OWN_MESSAGE], message=OWN_MESSAGE),
        Own("closing and model",
            ["--closing", write("closing.txt", OWN_CLOSING),
             "--logo-file", write("model.txt", OWN_MODEL)],
            faces=rm.read_logo_text(OWN_MODEL), closing=OWN_CLOSING.splitlines()),
        Own("word and message file",
            ["--logo", OWN_WORD, "--message-file", write("message.txt", OWN_MESSAGE + "\n")],
            message=OWN_MESSAGE, faces=rm.read_logo_text(word)),
        Own("pasted",
            ["--message-file", write("pasted.txt", PASTED_MESSAGE),
             "--closing", write("pasted-closing.txt", closing)],
            message=PASTED_MESSAGE, closing=rm.own_text(closing).splitlines()),
    ]


def cut_frames(faces):
    """The frames of WHOLE_FRAMES in which the model projects a corner of a drawn face off the
    screen."""
    show = rm.Show(1, bytes(rm.FONT_SIZE), faces=faces)
    cut = []
    for frame in range(1, WHOLE_FRAMES + 1):
        show.angle = (show.angle + show.angle_step) & 0xFF
        show.transform_vertices()
        for f in range(1, show.face_count + 1):
            corners = [show.vertices[n] for n in show.faces[f]]
            if show.face_shade(f)[1] > 0 and not all(
                    0 <= v.screen_x < rm.SCREEN_WIDTH and 0 <= v.screen_y < rm.SCREEN_HEIGHT
                    for v in corners):
                cut.append(frame)
                break
    return cut


def check_whole_word(kepl, word):
    """Whether the word's printed model stays on the screen. Returns (label, error or None, 0)."""
    label = "word %r whole on the screen" % word
    proc = subprocess.run([kepl, "--logo", word, "--print-logo"], capture_output=True, text=True,
                          timeout=60)
    if proc.returncode != 0:
        return label, "kepl exited with status %d: %s" % (proc.returncode, proc.stderr.strip()), 0
    cut = cut_frames(rm.read_logo_text(proc.stdout))
    if cut:
        return label, "a drawn face is cut by the screen's edge in %d of %d frames, from frame %d" % (
            len(cut), WHOLE_FRAMES, cut[0]), 0
    return label, None, 0


def run_check(kepl, seed, frames, font_name, font_path, workdir, own=Own()):
    """Run one seed x font pair. Returns (label, error text or None, seconds)."""
    label = "seed %d, font %s, %d frames%s" % (seed, font_name, frames,
                                              ", own " + own.name if own.name else "")
    started = time.monotonic()
    out = os.path.join(workdir, "kepl-%d-%s-%d-%s.idx" % (seed, font_name, frames,
                                                          own.name.replace(" ", "-")))
    cmd = [kepl, "--headless", "--seed", str(seed), "--frames", str(frames),
           "--font", font_path, "--record", out] + own.args
    try:
        proc = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as exc:
        return label, "could not run kepl: %s" % exc, time.monotonic() - started
    if proc.returncode != 0:
        return label, "kepl exited with status %d: %s" % (
            proc.returncode, (proc.stderr or proc.stdout).strip()), time.monotonic() - started
    if proc.stdout != "".join(line + "\n" for line in own.closing):
        return label, "the closing lines differ: %r" % proc.stdout, time.monotonic() - started
    with open(font_path, "rb") as f:
        font = f.read(rm.FONT_SIZE)
    error = None
    try:
        size = os.path.getsize(out)
        with open(out, "rb") as recorded:
            records = rm.run_frames(seed, frames, font, own.message, own.faces)
            for frame, ours in enumerate(records, start=1):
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
        checks = [(seed, n, name, path, Own()) for seed, n in plan for name, path in fonts]
        # One's own loaders over the fonts given, with the font of glyphs drawn for them.
        own_fonts = fonts[:1] + [("vc-van1.dat", os.path.join(os.path.dirname(kepl), "vc-van1.dat"))]
        for seed, own in enumerate(own_loaders(kepl, workdir), start=5):
            for name, path in own_fonts:
                checks.append((seed, min(frames, OWN_FRAMES), name, path, own))
        # Longest first, so the pool finishes together.
        checks.sort(key=lambda c: -c[1])
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(run_check, kepl, seed, n, name, path, workdir, own)
                       for seed, n, name, path, own in checks]
            futures += [pool.submit(check_whole_word, kepl, word) for word in WHOLE_WORDS]
            results = [f.result() for f in futures]

    failed = [(label, error) for label, error, _ in results if error]
    for label, error in failed:
        print("MISMATCH (%s): %s" % (label, error))
    print("model: checked %d seed x font pairs in %.1f s" % (len(results), time.monotonic() - started))
    print("model: %d passed, %d failed" % (len(results) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
