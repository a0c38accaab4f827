"""Checks of the reference model against values the show is known to produce.

Run from this folder with:  python3 -m unittest
"""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import reference_model as rm  # noqa: E402

BLANK_FONT = bytes(rm.FONT_SIZE)
FULL_FONT = b"\xff" * rm.FONT_SIZE


def new_show(seed=1, font=BLANK_FONT):
    return rm.Show(seed, font)


def state_putting_out(word):
    """The generator state whose next output is `word`: the output step undone, step by step."""
    mixed = word ^ (word >> 22)
    mixed = mixed * pow(277803737, -1, 1 << 32) & rm.RandomGenerator.MASK
    shift = (mixed >> 28) + 4  # the top four bits pass the xor-shift unchanged
    state = mixed
    for _ in range(32 // shift):
        state = mixed ^ (state >> shift)
    return state


def fnv1a(data):
    """The 64-bit FNV-1a digest the C++ tests reduce pictures to."""
    digest = 14695981039346656037
    for byte in data:
        digest = (digest ^ byte) * 1099511628211 & 0xFFFFFFFFFFFFFFFF
    return digest


def cpp_test(name):
    """The source of a C++ test file under tests/, whose case tables the model is checked
    against, so that each table is written once."""
    with open(os.path.join(HERE, "..", name)) as f:
        return f.read()


def cpp_cases(source, test):
    """The text of the case table (cases[] = {...};) in the C++ test named `test`."""
    body = source[source.index(test):]
    body = body[body.index("cases[] = {"):]
    return body[:body.index("};")]


def filled_pixels(buf):
    return {(o % 320, o // 320) for o, v in enumerate(buf) if v}


class ScriptedRandom:
    """Stands in for the generator: hands out the given draws, counts calls."""

    def __init__(self, draws=()):
        self.draws = list(draws)
        self.bounds = []

    def random(self, n):
        self.bounds.append(n)
        return self.draws.pop(0) if self.draws else n - 1


class RandomTest(unittest.TestCase):
    def test_the_known_values_of_the_cpp_tests(self):
        # From seed 1: the first output and the state after it, and the first draws of
        # Random(400), as the C++ generator's tests have them.
        source = cpp_test(os.path.join("platform", "random_test.cpp"))
        output = int(re.search(r"EXPECT_EQ\(random\.Next32\(\), (\d+)u\)", source)[1])
        state = int(re.search(r"again\.Seed\((\d+)u\)", source)[1])
        draws = [int(d) for d in re.search(r"vector<uint16_t>\{([\d, ]+)\}", source)[1].split(",")]
        g = rm.RandomGenerator(1)
        self.assertEqual((g.next32(), g.state), (output, state))
        g = rm.RandomGenerator(1)
        self.assertEqual([g.random(400) for _ in range(len(draws))], draws)

    def test_bounds(self):
        # bound -> every value 0..n-1 turns up in 20000 draws, and nothing else
        g = rm.RandomGenerator(12345)
        for n in (1, 2, 200, 400):
            with self.subTest(n=n):
                self.assertEqual({g.random(n) for _ in range(20000)}, set(range(n)))
        self.assertLess(max(g.random(65535) for _ in range(2000)), 65535)

    def test_a_draw_in_the_biased_range_is_drawn_again(self):
        # Random(400) draws again while the low word of output * 400 lies below 2^32 mod 400.
        # That word is 16 times (25 * output mod 2^28): the outputs giving the word 16j are
        # j / 25 mod 2^28 plus any multiple of 2^28, and the output step undone gives the
        # seeds that put them out first. The C++ generator's test draws from those seeds; its
        # table is read here.
        def smallest_seeds(low_words):
            inverse = pow(25, -1, 1 << 28)
            outputs = [(low // 16 * inverse) % (1 << 28) + (k << 28)
                       for low in low_words for k in range(16)]
            for word in outputs:
                self.assertEqual(rm.RandomGenerator(state_putting_out(word)).next32(), word)
            return sorted(state_putting_out(word) for word in outputs)[:2]

        threshold = (1 << 32) % 400
        self.assertEqual(threshold, 96)
        table = cpp_cases(cpp_test(os.path.join("platform", "random_test.cpp")),
                          "ADrawInTheBiasedRangeIsDrawnAgain")
        # seed, bound, value, outputs used
        cases = [tuple(int(n) for n in case)
                 for case in re.findall(r"\{(\d+), (\d+), (\d+), (\d+)\}", table)]
        self.assertEqual(len(cases), table.count("  {"), "a case of the table was not read")
        self.assertEqual({seed for seed, bound, _, _ in cases if bound == 400},
                         {*smallest_seeds(range(0, threshold, 16)),
                          smallest_seeds(range(threshold, 400, 16))[0]})
        for seed, bound, value, outputs in cases:
            with self.subTest(seed=seed, bound=bound):
                g = rm.RandomGenerator(seed)
                reference = rm.RandomGenerator(seed)
                for _ in range(outputs):
                    reference.next32()
                self.assertEqual((g.random(bound), g.state), (value, reference.state))


class TrigAndProjectionTest(unittest.TestCase):
    def test_the_trig_rows_of_the_cpp_tests(self):
        # angle, sine, cosine: the telling rows of the C++ tables' test
        source = cpp_test(os.path.join("logo", "logo_test.cpp"))
        body = source[source.index("TEST(TrigTables, TellingRows)"):]
        rows = [tuple(int(n) for n in row) for row in
                re.findall(r"Row\{(\d+), (-?\d+), (-?\d+)\}", body[:body.index("\n}\n")])]
        self.assertGreater(len(rows), 0)
        show = new_show()
        for i, sin, cos in rows:
            with self.subTest(i=i):
                self.assertEqual((show.sin_table[i], show.cos_table[i]), (sin, cos))

    def test_first_vertex_at_telling_angles(self):
        # angle -> X, Z, ScreenX, ScreenY of the vertex (-130, 45, 0)
        cases = [(5, -129, -16, 75, 75), (0, -130, 0, 78, 75), (64, 0, -130, 160, 66)]
        show = new_show()
        for angle, x, z, sx, sy in cases:
            with self.subTest(angle=angle):
                show.angle = angle
                show.transform_vertices()
                v = show.vertices[1]
                self.assertEqual((v.x, v.z, v.screen_x, v.screen_y), (x, z, sx, sy))

    def test_angle_zero_and_sixty_four(self):
        show = new_show()
        show.angle = 0
        show.transform_vertices()
        vs = show.vertices[1:53]
        self.assertEqual((min(v.screen_x for v in vs), max(v.screen_x for v in vs)), (78, 246))
        self.assertEqual((min(v.screen_y for v in vs), max(v.screen_y for v in vs)), (75, 125))
        self.assertEqual({show.face_shade(f) for f in range(1, 14)}, {(0, 55)})
        show.angle = 64
        show.transform_vertices()
        self.assertEqual({v.screen_x for v in show.vertices[1:53]}, {160})

    def test_whole_turn_stays_within_known_ranges(self):
        show = new_show()
        xs, ys, depths, shades = set(), set(), set(), set()
        angles_with_hidden_face = 0
        for angle in range(256):
            show.angle = angle
            show.transform_vertices()
            xs.update(v.screen_x for v in show.vertices[1:53])
            ys.update(v.screen_y for v in show.vertices[1:53])
            faces = [show.face_shade(f) for f in range(1, 14)]
            depths.update(d for d, _ in faces)
            shades.update(s for _, s in faces)
            hidden = sum(1 for _, s in faces if s == 0)
            self.assertLessEqual(hidden, 1)
            angles_with_hidden_face += hidden
        self.assertEqual((min(xs), max(xs), min(ys), max(ys)), (68, 251, 66, 135))
        self.assertEqual((min(depths), max(depths)), (-127, 127))
        self.assertEqual((min(shades), max(shades)), (0, 118))
        self.assertEqual(angles_with_hidden_face, 80)

    def test_shade_from_depth(self):
        # Z of the four corners -> (Depth, Shade); the depth division truncates.
        cases = [((109,) * 4, 109, 0), ((108,) * 4, 108, 1), ((0,) * 4, 0, 55),
                 ((-127,) * 4, -127, 118), ((-5, 0, 0, 0), -1, 55), ((7, 0, 0, 0), 1, 54)]
        show = new_show()
        for zs, depth, shade in cases:
            with self.subTest(zs=zs):
                for n, z in zip(range(1, 5), zs):
                    show.vertices[n].z = z
                self.assertEqual(show.face_shade(1), (depth, shade))


class QuadFillerTest(unittest.TestCase):
    def traced_rows(self, show):
        return {y: (show.edge_left[y], show.edge_right[y])
                for y in range(200) if (show.edge_left[y], show.edge_right[y]) != (320, 0)}

    def test_edge_trace_depends_on_direction(self):
        cases = [((0, 0, 10, 2), {0: (0, 1), 1: (2, 6), 2: (7, 10)}),
                 ((10, 2, 0, 0), {0: (0, 3), 1: (4, 8), 2: (9, 10)})]
        for edge, rows in cases:
            with self.subTest(edge=edge):
                show = new_show()
                show.trace_edge(*edge)
                self.assertEqual(self.traced_rows(show), rows)

    def test_spans(self):
        def rows_10_to_12(x1, x2):
            return (x1, 10, x2, 10, x2, 12, x1, 12)

        def cols(a, b, rows=(10, 11, 12)):
            return {(x, y) for y in rows for x in range(a, b + 1)}

        # The spans along one row are read from the C++ filler's table.
        table = cpp_cases(cpp_test(os.path.join("logo", "quad_filler_test.cpp")),
                          "SpansAlongOneRow")
        spans = re.findall(r"\{(-?\d+), (-?\d+), (?:Range\((\d+), (\d+)\)|\{([\d, ]*)\})\}", table)
        self.assertEqual(len(spans), len(re.findall(r"\{-?\d+, -?\d+, (?:Range|\{)", table)),
                         "a case of the table was not read")
        cases = []
        for left, right, first, last, listed in spans:
            x1, x2 = int(left), int(right)
            columns = range(int(first), int(last) + 1) if first else \
                [int(c) for c in listed.split(",") if c.strip()]
            cases.append((f"row {x1}..{x2}", (x1, 10, x2, 10, x2, 10, x1, 10),
                          {(x, 10) for x in columns}))
        cases += [
            ("one point", (10, 10) * 4, {(10, 10)}),
            ("318..319", rows_10_to_12(318, 319), cols(318, 319)),
            ("diagonal", (0, 0, 3, 3, 3, 3, 0, 0), {(1, 1), (2, 2), (3, 3)}),
            ("above and below", (5, -30, 9, -30, 9, -2, 5, -2), set()),
            ("rows clipped", (5, 195, 9, 195, 9, 230, 5, 230), cols(5, 8, range(195, 200))),
        ]
        shade = 1
        for name, corners, pixels in cases:
            with self.subTest(name):
                show = new_show()
                show.fill_quad(*corners, shade)
                expected = bytearray(64000)
                for x, y in pixels:
                    o = y * 320 + x
                    expected[o] = (shade + (o >> 7) + 55) & 0xFF
                self.assertEqual(filled_pixels(show.back_buffer), filled_pixels(expected))
                self.assertEqual(show.back_buffer, expected)
                self.assertEqual(self.traced_rows(show), {})

    def test_additions_wrap(self):
        # (pixel value before, shade, value after) at row 100, column 160: o div 128 = 251
        cases = [(0, 50, 100), (250, 50, 94), (0, 1, 51), (200, 255, (200 + 255 + 251 + 55) % 256)]
        for before, shade, after in cases:
            with self.subTest(before=before, shade=shade):
                show = new_show()
                show.back_buffer[100 * 320 + 160] = before
                show.fill_quad(*(160, 100) * 4, shade)
                self.assertEqual(show.back_buffer[100 * 320 + 160], after)

    def test_repeated_quad_adds_the_same_each_time(self):
        show = new_show()
        quad = (40, 20, 90, 35, 70, 80, 30, 60)
        show.fill_quad(*quad, 17)
        once = bytes(show.back_buffer)
        show.fill_quad(*quad, 17)
        self.assertEqual(bytes(show.back_buffer), bytes((2 * b) & 0xFF for b in once))


    def test_the_clipping_digests_of_the_cpp_tests(self):
        # The C++ filler's clipping cases carry digests of the model's pictures: each case read
        # from that table and filled here into the same patterned picture.
        table = cpp_cases(cpp_test(os.path.join("logo", "quad_filler_clip_test.cpp")),
                          "PicturesMatchTheDigestsOfTheModel")
        cases = re.findall(r'\{"([^"]+)",([-\d,\s]+),\s*(\d+)u\}', table)
        self.assertEqual(len(cases), table.count('{"'), "a case of the table was not read")
        self.assertGreater(len(cases), 0)
        pattern = bytes((i * 7 + i // 320) & 0xFF for i in range(64000))
        for name, numbers, digest in cases:
            with self.subTest(name):
                corners_and_shade = [int(n) for n in numbers.split(",") if n.strip()]
                self.assertEqual(len(corners_and_shade), 9)
                show = new_show()
                show.back_buffer = bytearray(pattern)
                show.fill_quad(*corners_and_shade)
                self.assertEqual(fnv1a(show.back_buffer), int(digest))
                self.assertEqual(self.traced_rows(show), {})


class PaletteTest(unittest.TestCase):
    def channel(self, show, ch):
        return [show.dac[3 * i + ch] for i in range(256)]

    def test_first_upload_is_black(self):
        self.assertEqual(new_show().dac, bytearray(768))

    def test_fade_in(self):
        show = new_show(seed=99)
        frames = {}
        for n in range(1, 66):
            show.run_frame()
            frames[n] = ([self.channel(show, ch) for ch in range(3)], list(show.drift))
        red, green, blue = frames[1][0]
        self.assertEqual(red, [0] * 248 + [1] * 4 + [2] * 4)
        self.assertEqual(green, [0] * 256)
        self.assertEqual(blue, [0] * 252 + [1] * 4)
        red22 = frames[22][0][0]
        self.assertEqual(red22[244:], [63] * 4 + [0] * 4 + [1] * 4)
        self.assertEqual(red22[:4], [0, 2, 2, 2])
        # channel, drift, first frame with a lit entry, frame it comes to rest
        for ch, drift, lit, stop in ((0, 3, 1, 22), (1, 1, 2, 65), (2, 2, 1, 33)):
            with self.subTest(channel=ch):
                self.assertEqual(max(frames[lit][0][ch]), 1 if ch else 2)
                if lit > 1:
                    self.assertEqual(max(frames[lit - 1][0][ch]), 0)
                self.assertEqual(frames[stop - 1][1][ch], drift)
                self.assertEqual(frames[stop][1][ch], 0)
        self.assertEqual({tuple(f[0][c][0] for c in range(3)) for f in frames.values()}, {(0, 0, 0)})

    def test_trigger_draws(self):
        # drifts before, scripted draws -> drifts after, bounds drawn
        top, bottom = 64, -3  # entry 255 of a channel resting at top / bottom
        cases = [
            ((3, 1, 2), (), (top,) * 3, (3, 1, 2), []),
            ((0, 0, 0), (2, 2, 2), (top,) * 3, (-1, 0, 0), [200] * 3),
            ((0, 0, 0), (3, 3, 3), (bottom,) * 3, (0, 1, 0), [200] * 3),
            ((0, 0, 0), (4, 4, 4), (top, bottom, top), (0, 0, -1), [200] * 3),
            ((0, 0, 0), (2, 3, 4), (top, bottom, bottom), (-1, 1, 1), [200] * 3),
            ((0, 1, 0), (2, 4), (bottom, top, bottom), (1, 1, 1), [200] * 2),
        ]
        for before, draws, entry255, after, bounds in cases:
            with self.subTest(before=before, draws=draws):
                show = new_show()
                show.rng = ScriptedRandom(draws)
                show.drift = list(before)
                show.palette[255] = list(entry255)
                show.trigger_drift()
                self.assertEqual(tuple(show.drift), after)
                self.assertEqual(show.rng.bounds, bounds)

    def test_limits(self):
        # offset, drift -> frames until rest, offset at rest
        cases = [(66, -1, 1, 65), (65, -1, 67, -2), (-2, 1, 67, 65), (60, 3, 2, 66)]
        for offset, drift, frames, rest in cases:
            with self.subTest(offset=offset, drift=drift):
                show = new_show()
                for i in range(1, 256):
                    show.palette[i][0] = (i >> 2) - 64 + offset
                show.drift = [drift, 0, 0]
                n = 0
                while show.drift[0] != 0:
                    show.drift_palette()
                    n += 1
                self.assertEqual((n, show.palette[1][0] + 64), (frames, rest))
                self.assertEqual(show.palette[0][0], -64)


class StarfieldTest(unittest.TestCase):
    def test_first_wave(self):
        # Every star starts at X = Y = Z = 0: frames 1..24 (steps 1..120) and
        # step 121 all write the centre pixel; step 122, the second step of
        # frame 25, takes every star past the near limit at once.
        show = new_show(seed=3)
        for frame in range(1, 25):
            show.run_frame()
            self.assertEqual(filled_pixels(show.back_buffer), {(160, 100)})
            self.assertEqual(show.back_buffer[100 * 320 + 160], 132 + 5 * frame)
        show.back_buffer = bytearray(64000)
        show.move_stars()
        self.assertEqual(show.back_buffer[100 * 320 + 160], 253)
        self.assertEqual({s.z for s in show.stars}, {-121})
        show.rng = ScriptedRandom([200, 200] * 100)  # every star reborn at X = Y = 0
        show.back_buffer = bytearray(64000)
        show.move_stars()
        self.assertEqual(show.rng.bounds, [400] * 200)
        self.assertEqual({(s.x, s.y, s.z) for s in show.stars}, {(0, 0, 120)})
        self.assertEqual(filled_pixels(show.back_buffer), {(160, 100)})
        self.assertEqual(show.back_buffer[100 * 320 + 160], 12)

    def test_screen_rule(self):
        # X, Y of a star at Z 1 (projected at Z 0, divisor 128) -> pixel or respawn
        cases = [((159, 0), (319, 100)), ((160, 0), None), ((-160, 0), (0, 100)),
                 ((-161, 0), None), ((0, 99), (160, 199)), ((0, 100), None),
                 ((0, -100), (160, 0)), ((0, -101), None)]
        for (x, y), pixel in cases:
            with self.subTest(x=x, y=y):
                show = new_show()
                star = rm.Star()
                star.x, star.y, star.z = x, y, 1
                show.stars = [star]
                show.rng = ScriptedRandom([250, 150])
                show.move_stars()
                if pixel is None:
                    self.assertEqual(filled_pixels(show.back_buffer), set())
                    self.assertEqual((star.x, star.y, star.z), (50, -50, 120))
                else:
                    self.assertEqual(filled_pixels(show.back_buffer), {pixel})
                    self.assertEqual(show.back_buffer[pixel[1] * 320 + pixel[0]], 132)

    def test_projection_truncates(self):
        # X, Y, Z before the step -> pixel
        cases = [((-1, 0, 101), (160, 100)), ((-3, 5, 2), (158, 104)), ((7, -7, 65), (164, 96))]
        for (x, y, z), pixel in cases:
            with self.subTest(x=x, y=y, z=z):
                show = new_show()
                star = rm.Star()
                star.x, star.y, star.z = x, y, z
                show.stars = [star]
                show.move_stars()
                self.assertEqual(filled_pixels(show.back_buffer), {pixel})


class ScrollerTest(unittest.TestCase):
    def strip_columns(self, show):
        return {(c, r): show.strip[r * 320 + c]
                for r in range(8) for c in range(320) if show.strip[r * 320 + c]}

    def test_message(self):
        text = rm.build_message()
        self.assertEqual(len(text), 255)
        self.assertEqual((text[0], text[254]), (" ", " "))
        self.assertEqual(text[40:53], "(555)555-0199")
        self.assertEqual(text[126:139], "(555)555-0199")
        self.assertEqual(text[90:168], text[4:82])
        self.assertEqual(text[197:227], "Loader by Velvet Cobra of KePL")

    def test_own_message_in_code_page_437(self):
        self.assertEqual(rm.cp437_codes("Az Çü☺⌂ ½»"), b"Az \x80\x81\x01\x7f \xab\xaf")
        self.assertEqual(rm.cp437_codes("\ufeff\u201cE\u0301t\u00e9\u201d \u2013 \u2026"),
                         b'"\x90t\x82" - ...')
        for text in ("€", "\n", "\x80", "z\u030c"):
            with self.assertRaises(ValueError):
                rm.cp437_codes(text)

    def test_first_frame_columns(self):
        # font byte set -> lit (column, row) of the strip after one call
        space = 8 * 32
        cases = [
            ({}, {}),
            ({space - 1: 0x80}, {(318, 0): 130}),
            ({space + 0: 0x80}, {(318, 1): 114}),
            ({space + 6: 0x80}, {(318, 7): 18}),
            ({space + 3: 0x40}, {(319, 4): 76}),
            ({space + 7: 0xFF}, {}),
            ({space + 3: 0x01}, {}),
            ({space + 2: 0x3F}, {}),
        ]
        for bytes_set, lit in cases:
            with self.subTest(bytes_set=bytes_set):
                font = bytearray(rm.FONT_SIZE)
                for i, v in bytes_set.items():
                    font[i] = v
                show = new_show(font=bytes(font))
                show.scroll_strip()
                self.assertEqual(self.strip_columns(show), lit)

    def test_columns_reach_the_frame(self):
        show = new_show(font=FULL_FONT)
        show.stars = []
        for _ in range(2):
            show.run_frame()
        picture = show.video_memory
        first = {(x, y): picture[y * 320 + x] for y in range(192, 200) for x in range(320)
                 if picture[y * 320 + x]}
        self.assertEqual(first, {(317, 192 + r): 130 - 16 * r for r in range(8)})
        for _ in range(3, 162):
            show.run_frame()
        picture = show.video_memory
        for x, base in ((0, 140), (1, 130)):
            self.assertEqual([picture[y * 320 + x] for y in range(192, 200)],
                             [base - 16 * r for r in range(8)])
        self.assertEqual([picture[y * 320 + c] for y in range(192, 200) for c in (318, 319)],
                         [0] * 16)
        self.assertEqual(picture[191 * 320 + 319], 0)

    def test_adds_onto_stars(self):
        show = new_show(font=FULL_FONT)
        show.scroll_strip()
        show.back_buffer = bytearray(64000)
        show.back_buffer[192 * 320 + 317] = 200  # a star plotted earlier in the frame
        show.scroll_strip()
        self.assertEqual([show.back_buffer[192 * 320 + x] for x in (315, 316, 317, 318)],
                         [130, 140, 74, 0])

    def test_message_index_and_wrap(self):
        show = new_show()
        seen = {}
        for frame in range(1, 1014):
            show.scroll_strip()
            before_wrap = show.message_index
            show.wrap_message()
            seen[frame] = (before_wrap, show.message_index, show.bit_position)
        self.assertEqual(seen[3][1], 2)
        self.assertEqual(seen[4][1], 3)
        self.assertEqual(seen[400][1], 102)
        self.assertEqual(seen[1011][1], 254)
        self.assertEqual(seen[1012], (255, 1, 0))
        self.assertEqual(seen[1013], (1, 1, 2))
        self.assertTrue(all(1 <= s[1] <= 254 for s in seen.values()))


class FrameOrderTest(unittest.TestCase):
    def test_first_two_pictures(self):
        show = new_show(font=FULL_FONT)
        show.run_frame()
        first = filled_pixels(show.video_memory)
        self.assertTrue(first)
        self.assertTrue(all(66 <= y <= 135 for _, y in first))
        self.assertEqual(show.back_buffer[100 * 320 + 160], 137)
        show.run_frame()
        self.assertEqual(show.video_memory[100 * 320 + 160], 137)
        self.assertTrue(any(y >= 192 for _, y in filled_pixels(show.video_memory)))

    def test_angle_per_frame(self):
        show = new_show()
        angles = []
        for _ in range(256):
            show.run_frame()
            angles.append(show.angle)
        self.assertEqual((angles[0], angles[50], angles[51], angles[255]), (5, 255, 4, 0))
        self.assertEqual(sorted(angles), list(range(256)))

    def test_records(self):
        records = list(rm.run_frames(5, 3, FULL_FONT))
        self.assertEqual([len(r) for r in records], [rm.FRAME_BYTES] * 3)
        self.assertTrue(all(max(r[:768]) <= 63 and r[:3] == b"\0\0\0" for r in records))


if __name__ == "__main__":
    unittest.main()
