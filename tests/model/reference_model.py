#!/usr/bin/env python3
"""Reference model of the kepl show, written step by step in plain Python.

It computes the same frames as the C++ program and writes them as an .idx
stream: for every presented frame, 768 bytes of DAC palette (entries 0..255,
R, G, B, each the 6-bit intensity the DAC holds after that frame's palette
upload), then the 64,000 bytes of the picture presented in that frame.

    python3 reference_model.py --seed S --frames N --font FONT --out OUT.idx
        [--message TEXT] [--logo-file FILE]

A message is given in Unicode and written in code page 437; a logo file holds
one face a line, four X0,Y0 corners, '#' starting a comment.

Every value that the show keeps in 16 bits is wrapped with s16(); divisions
that truncate toward zero use tdiv(); divisions written as shifts use >>,
which rounds toward minus infinity, as Python's own >> and // do.
"""

import argparse
import math
import sys
import unicodedata

SCREEN_WIDTH = 320
SCREEN_HEIGHT = 200
SCREEN_SIZE = SCREEN_WIDTH * SCREEN_HEIGHT
PALETTE_BYTES = 256 * 3
FRAME_BYTES = PALETTE_BYTES + SCREEN_SIZE
FONT_SIZE = 2048

TELEPHONE = "(555)555-0199"


def s16(v):
    """Low 16 bits of v, read as a signed number."""
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def s8(v):
    v &= 0xFF
    return v - 0x100 if v & 0x80 else v


def tdiv(a, b):
    """Integer division truncating toward zero (-5 / 4 gives -1)."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


# --------------------------------------------------------------------------
# Random numbers


class RandomGenerator:
    MASK = 0xFFFFFFFF

    def __init__(self, seed=0):
        self.state = seed & self.MASK

    def next32(self):
        old = self.state
        self.state = (old * 747796405 + 2891336453) & self.MASK
        word = (((old >> ((old >> 28) + 4)) ^ old) * 277803737) & self.MASK
        return (word >> 22) ^ word

    def random(self, n):
        """Uniform integer 0..n-1, for 1 <= n <= 65535."""
        assert 1 <= n <= 0xFFFF
        m = self.next32() * n
        low = m & self.MASK
        if low < n:
            t = (0x100000000 - n) % n
            while low < t:
                m = self.next32() * n
                low = m & self.MASK
        return m >> 32


# --------------------------------------------------------------------------
# Fixed data

# (X0, Y0) of vertices 1..52; face f has the corners 4f-3 .. 4f in order.
LOGO_VERTICES = [
    # K stem, upper arm, lower arm
    (-130, 45), (-130, -45), (-110, -45), (-110, 45),
    (-105, 0), (-88, 0), (-75, 45), (-92, 45),
    (-92, -45), (-75, -45), (-88, -5), (-105, -5),
    # E stem, top bar, middle bar, bottom bar
    (-60, 45), (-60, -45), (-40, -45), (-40, 45),
    (-35, 25), (0, 25), (0, 45), (-35, 45),
    (-35, -10), (-15, -10), (-15, 10), (-35, 10),
    (-35, -45), (0, -45), (0, -25), (-35, -25),
    # P stem, top bar, right side, middle bar
    (15, 45), (15, -45), (35, -45), (35, 45),
    (40, 30), (55, 30), (55, 45), (40, 45),
    (60, -10), (80, -10), (80, 45), (60, 45),
    (40, -10), (55, -10), (55, 5), (40, 5),
    # L stem, bottom bar
    (95, 45), (95, -45), (115, -45), (115, 45),
    (120, -45), (135, -45), (135, -25), (120, -25),
]

MAX_FACES = 80
MAX_VERTICES = 4 * MAX_FACES

CLOSING_LINES = [
    "Gorbly Loader by Velvet Cobra of Kepl",
    "        Greets go out to:",
    "- Dusklamp - Brindlex - Glimmerpod -",
    "-   and Fine Coders everywhere    -",
]

# Code page 437's pictures for codes 1..31 and 127; Python's own cp437 has control
# characters there, and the same characters as the font for 128..255.
CP437_PICTURES = {
    code: chr(u) for code, u in zip(
        list(range(1, 32)) + [127],
        [0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
         0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6,
         0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2,
         0x25BC, 0x2302])
}


# Typographic punctuation of pasted text, as it is typed.
TYPED_FORMS = {"\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"', "\u2013": "-",
               "\u2014": "-", "\u2026": "..."}


def own_text(text):
    """One's own text as the show takes it: a byte-order mark at the start left out, then
    composed (NFC), then the typographic punctuation as typed."""
    if text.startswith("\ufeff"):
        text = text[1:]
    return "".join(TYPED_FORMS.get(ch, ch) for ch in unicodedata.normalize("NFC", text))


def cp437_characters():
    """Every character that code page 437 has a code for, codes 1 to 255."""
    return [CP437_PICTURES.get(code) or bytes([code]).decode("cp437") for code in range(1, 256)]


def cp437_codes(text):
    """The codes of a Unicode text in code page 437 (ValueError for a character it lacks)."""
    back = {ch: code for code, ch in CP437_PICTURES.items()}
    codes = bytearray()
    for ch in own_text(text):
        if ch in back:
            codes.append(back[ch])
        elif 0x20 <= ord(ch) < 0x7F or ord(ch) >= 0xA0:
            codes += ch.encode("cp437")
        else:
            raise ValueError("no code for %r" % ch)
    return bytes(codes)


def read_logo_text(text):
    """The faces of a logo file: lists of four (X0, Y0) corners."""
    faces = []
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            corners = [tuple(int(v) for v in pair.split(",")) for pair in line.split()]
            assert len(corners) == 4 and all(len(c) == 2 for c in corners), line
            faces.append(corners)
    assert len(faces) <= MAX_FACES
    return faces


def build_message():
    first_half = (
        "    "
        + "* The Vanmoor *"
        + "  "
        + "Sysop:Brindlex"
        + "   "
        + "<"
        + " "
        + TELEPHONE
        + " "
        + ">"
        + "    "
        + "Art Packs, KePL stuff.."
        + " " * 8
    )
    text = (
        first_half
        + first_half[4:82]  # positions 5..82 again
        + " " * 29
        + "Loader by Velvet Cobra of KePL"
        + " " * 28
    )
    assert len(text) == 255
    return text[:255]


COLUMN_MASK = (0x00, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02)

# ADD_TABLES[k] maps a byte b to (b + k) mod 256, for bytearray.translate.
ADD_TABLES = [bytes((b + k) & 0xFF for b in range(256)) for k in range(256)]


class Vertex:
    __slots__ = ("x", "y", "z", "x0", "y0", "z0", "screen_x", "screen_y")

    def __init__(self):
        self.x = self.y = self.z = 0
        self.x0 = self.y0 = self.z0 = 0
        self.screen_x = self.screen_y = 0


class Star:
    __slots__ = ("x", "y", "z", "screen_x", "screen_y")

    def __init__(self):
        self.x = self.y = self.z = 0
        self.screen_x = self.screen_y = 0


# --------------------------------------------------------------------------
# The show


class Show:
    """All global state of the show, and its routines as methods."""

    def __init__(self, seed, font, message=None, faces=None):
        # Every variable starts at zero, except those with their own start value.
        self.rng = RandomGenerator()
        self.angle = 0
        self.angle_step = 0
        self.projection_scale = 256
        # Vertex and face tables, numbered from 1 (index 0 unused).
        self.vertices = [Vertex() for _ in range(MAX_VERTICES + 1)]
        self.faces = [(0, 0, 0, 0) for _ in range(MAX_FACES + 1)]
        self.vertex_count = 0
        self.face_count = 0
        self.sin_table = [0] * 256
        self.cos_table = [0] * 256
        self.edge_left = [SCREEN_WIDTH] * SCREEN_HEIGHT
        self.edge_right = [0] * SCREEN_HEIGHT
        self.palette = [[0, 0, 0] for _ in range(256)]
        self.drift = [0, 0, 0]
        self.dac = bytearray(PALETTE_BYTES)
        self.stars = [Star() for _ in range(100)]
        self.font = bytearray(FONT_SIZE)
        self.message = b""
        self.message_length = 0
        self.message_index = 0
        self.strip = bytearray(8 * SCREEN_WIDTH)
        self.bit_position = 0
        self.back_buffer = None
        self.video_memory = bytearray(SCREEN_SIZE)

        # Start-up, in order.
        self.seed_random(seed)
        self.build_logo_model(faces)
        self.setup_show()
        self.load_font_and_message(font, message)
        self.upload_palette()
        self.prepare_logo()

    # ---- start-up -------------------------------------------------------

    def seed_random(self, seed):
        self.rng.state = seed & RandomGenerator.MASK

    def build_logo_model(self, faces=None):
        corners = LOGO_VERTICES if faces is None else [c for face in faces for c in face]
        self.vertex_count = len(corners)
        for n, (x0, y0) in enumerate(corners, start=1):
            v = self.vertices[n]
            v.x0, v.y0, v.z0 = x0, y0, 0
        self.face_count = len(corners) // 4
        for f in range(1, self.face_count + 1):
            self.faces[f] = (4 * f - 3, 4 * f - 2, 4 * f - 1, 4 * f)

    def setup_show(self):
        # Graphics mode: the display picture is cleared.
        self.video_memory = bytearray(SCREEN_SIZE)
        self.back_buffer = bytearray(SCREEN_SIZE)
        for i in range(256):
            value = (i >> 2) - 64
            self.palette[i] = [value, value, value]
        self.build_trig_tables()
        self.angle_step = 5
        self.projection_scale = 255
        self.drift = [3, 1, 2]

    def build_trig_tables(self):
        for i in range(256):
            t = i / 40.743665
            self.sin_table[i] = round(math.sin(t) * 256)
            self.cos_table[i] = round(math.cos(t) * 256)

    def load_font_and_message(self, font, message=None):
        if len(font) < FONT_SIZE:
            raise ValueError("font holds fewer than 2048 bytes")
        self.font = bytearray(font[:FONT_SIZE])
        self.message_index = 2
        self.message = build_message().encode("ascii") if message is None else cp437_codes(message)
        assert 2 <= len(self.message) <= 255 and 0 not in self.message
        self.message_length = len(self.message)

    def prepare_logo(self):
        for n in range(1, self.vertex_count + 1):
            v = self.vertices[n]
            v.y = v.y0

    # ---- one frame ------------------------------------------------------

    def run_frame(self):
        self.angle = (self.angle + self.angle_step) & 0xFF
        self.transform_vertices()
        self.draw_faces()
        self.present_frame()
        self.trigger_drift()
        self.drift_palette()
        self.upload_palette()
        for _ in range(5):
            self.move_stars()
        self.scroll_strip()
        self.wrap_message()

    def present_frame(self):
        self.video_memory = bytearray(self.back_buffer)
        self.back_buffer = bytearray(SCREEN_SIZE)

    # ---- logo -----------------------------------------------------------

    def transform_vertices(self):
        s = self.sin_table[self.angle]
        c = self.cos_table[self.angle]
        scale = self.projection_scale & 0xFFFF
        for n in range(1, self.vertex_count + 1):
            v = self.vertices[n]
            v.x = s16((c * v.x0 + s * v.z0) >> 8)
            v.z = s16((s * v.x0 - c * v.z0) >> 8)
            v.screen_x = s16(160 + tdiv(scale * v.x, s16(v.z + 400)))
            v.screen_y = s16(100 + tdiv(-s16(v.y * 256), s16(v.z + 460)))

    def face_shade(self, f):
        """Depth and Shade of face f from the Z values of this frame."""
        vs = self.vertices
        a, b, c, d = self.faces[f]
        depth = s16(tdiv(s16(vs[a].z + vs[b].z + vs[c].z + vs[d].z), 4))
        shade = s16(110 - depth)
        if shade > 0:
            shade >>= 1
        else:
            shade = 0
        if shade > 255:
            shade = 255
        return depth, shade

    def draw_faces(self):
        vs = self.vertices
        for f in range(1, self.face_count + 1):
            _, shade = self.face_shade(f)
            if shade > 0:
                a, b, c, d = self.faces[f]
                self.fill_quad(
                    vs[a].screen_x, vs[a].screen_y,
                    vs[b].screen_x, vs[b].screen_y,
                    vs[c].screen_x, vs[c].screen_y,
                    vs[d].screen_x, vs[d].screen_y,
                    shade,
                )

    # ---- quad filler ----------------------------------------------------

    def trace_edge(self, x1, y1, x2, y2):
        step_x = 1
        step_y = 1
        dx = x2 - x1
        if dx < 0:
            step_x = -1
            dx = -dx
        dy = y2 - y1
        if dy < 0:
            step_y = -1
            dy = -dy
        steep = dy >= dx
        if steep:
            major, minor = dy, dx
        else:
            major, minor = dx, dy
        error = major
        x, y = x1, y1
        left = self.edge_left
        right = self.edge_right
        counter = major
        while counter >= 0:
            counter -= 1
            # Record the current point.
            if 0 <= y <= 199:
                if x < left[y]:
                    left[y] = x
                if x > right[y]:
                    right[y] = x
                if left[y] < 0:
                    left[y] = 0
                if right[y] > 319:
                    right[y] = 319
            error -= 4 * minor
            if steep:
                if error < 0:
                    x += step_x
                    error += 4 * major
                y += step_y
            else:
                if error < 0:
                    y += step_y
                    error += 4 * major
                x += step_x

    def fill_quad(self, x1, y1, x2, y2, x3, y3, x4, y4, shade):
        self.trace_edge(x1, y1, x2, y2)
        self.trace_edge(x2, y2, x3, y3)
        self.trace_edge(x3, y3, x4, y4)
        self.trace_edge(x4, y4, x1, y1)
        left = self.edge_left
        right = self.edge_right
        buf = self.back_buffer
        for row in range(SCREEN_HEIGHT):
            l, r = left[row], right[row]
            if l != 320 and r != 0 and l <= r:
                count = r - l
                if count == 0 or count == 1:
                    count += 1
                # Pixel o gets Shade + (o >> 7) + 55 added; that addend is the
                # same within each aligned run of 128 bytes, so add run by run.
                o = row * SCREEN_WIDTH + l
                end = o + count
                while o < end:
                    run_end = min(end, ((o >> 7) + 1) << 7)
                    add = (shade + (o >> 7) + 55) & 0xFF
                    buf[o:run_end] = buf[o:run_end].translate(ADD_TABLES[add])
                    o = run_end
            left[row] = 320
            right[row] = 0

    # ---- palette --------------------------------------------------------

    TRIGGER = (2, 3, 4)

    def trigger_drift(self):
        for ch in range(3):
            if self.drift[ch] != 0:
                continue
            draw = self.rng.random(200)
            if draw == self.TRIGGER[ch]:
                self.drift[ch] = -1 if self.palette[255][ch] > 63 else 1

    def drift_palette(self):
        dr, dg, db = (s8(d) for d in self.drift)
        for i in range(1, 256):
            e = self.palette[i]
            e[0] = s16(e[0] + dr)
            e[1] = s16(e[1] + dg)
            e[2] = s16(e[2] + db)
        for ch in range(3):
            if self.palette[255][ch] > 63 or self.palette[1][ch] < -65:
                self.drift[ch] = 0

    def upload_palette(self):
        # WriteDacEntries from index 0; the DAC keeps the low six bits.
        sent = [0, 0, 0]
        for i in range(1, 256):
            for v in self.palette[i]:
                sent.append(v & 0xFF if v > 0 else 0)
        self.dac = bytearray(b & 63 for b in sent)

    # ---- stars ----------------------------------------------------------

    def respawn_star(self, star):
        star.x = self.rng.random(400) - 200
        star.y = self.rng.random(400) - 200
        star.z = 120

    def move_stars(self):
        buf = self.back_buffer
        for star in self.stars:
            star.z = s16(star.z - 1)
            if star.z < -121:
                self.respawn_star(star)
            divisor = s16(star.z + 128)
            star.screen_x = s16(tdiv(s16(star.x * 128), divisor) + 160)
            star.screen_y = s16(tdiv(s16(star.y * 128), divisor) + 100)
            if (star.screen_y >= SCREEN_HEIGHT or star.screen_y < 0
                    or star.screen_x >= SCREEN_WIDTH or star.screen_x < 0):
                self.respawn_star(star)
            else:
                buf[star.screen_y * SCREEN_WIDTH + star.screen_x] = (132 - star.z) & 0xFF

    # ---- scroller -------------------------------------------------------

    STRIP_TO_SCREEN = 61439  # one byte before row 192

    def scroll_strip(self):
        for base, add_into_frame in ((130, False), (140, True)):
            strip = self.strip
            # 1. clear column 1 of every row
            for r in range(8):
                strip[r * 320 + 1] = 0
            # 2. shift the whole strip one byte towards its start
            strip[0:2559] = strip[1:2560]
            strip[2559] = 0
            if add_into_frame:
                start = self.STRIP_TO_SCREEN
                buf = self.back_buffer
                buf[start:start + 2560] = bytes(
                    (a + b) & 0xFF for a, b in zip(buf[start:start + 2560], strip))
            # 3. advance
            self.bit_position += 1
            if self.bit_position > 7:
                self.message_index = (self.message_index + 1) & 0xFFFF
                self.bit_position = 0
            # 4. emit the new right-hand column
            c = self.message[self.message_index - 1]
            m = COLUMN_MASK[self.bit_position]
            for r in range(8):
                if self.font[8 * c + r - 1] & m:
                    strip[r * 320 + 319] = base - 16 * r

    def wrap_message(self):
        # Done by the frame loop right after scroll_strip, once per frame.
        if self.message_index == self.message_length:
            self.message_index = 1

    # ---- recording ------------------------------------------------------

    def frame_record(self):
        """The .idx record of the frame just run: DAC palette, then picture."""
        return bytes(self.dac) + bytes(self.video_memory)


def run_frames(seed, frames, font, message=None, faces=None):
    """Yield the .idx record of each of the first `frames` frames."""
    show = Show(seed, font, message, faces)
    for _ in range(frames):
        show.run_frame()
        yield show.frame_record()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write the show's frames as an .idx stream.")
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--frames", type=int, required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--message")
    parser.add_argument("--logo-file")
    args = parser.parse_args(argv)
    faces = None
    if args.logo_file:
        with open(args.logo_file, encoding="utf-8") as f:
            faces = read_logo_text(f.read())
    with open(args.font, "rb") as f:
        font = f.read(FONT_SIZE)
    if len(font) < FONT_SIZE:
        print("font file holds fewer than 2048 bytes", file=sys.stderr)
        return 2
    with open(args.out, "wb") as out:
        for record in run_frames(args.seed, args.frames, font, args.message, faces):
            out.write(record)
    return 0


if __name__ == "__main__":
    sys.exit(main())
