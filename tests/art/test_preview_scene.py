#!/usr/bin/env python3
"""tools/art/preview_scene.py as the README's authoring step runs it: on the example game and on
the sample game's scene files of each kind (one scene, a list of scenes, a layout with stamps),
on small descriptions that use what the format lets one leave out or pick, on input it must refuse
with a message, and on PNG images of every colour type it may be given.

    python3 tests/art/test_preview_scene.py [CLASS]
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join("tools", "art", "preview_scene.py")
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))

from pixpng import Image, write_png  # noqa: E402
import preview_scene  # noqa: E402


def run_tool(*args):
    """The documented command, from the project's root."""
    return subprocess.run([sys.executable, TOOL, *args], cwd=ROOT, capture_output=True, text=True)


def read_output(path):
    """The tool's picture: 8-bit RGBA rows, each unfiltered (how pixpng writes them), read here
    without the tool's own reader."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    assert (depth, colour) == (8, 6), "not 8-bit RGBA"
    idat, pos = b"", 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        if data[pos + 4:pos + 8] == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + width * 4
    assert len(raw) == stride * height, "image data of the wrong size"
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "a filtered row"
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


class ShippedScenes(unittest.TestCase):
    """The command on docs/example and on one sample scene file of each kind draws a real picture:
    the scene's size times the scale, many colours, and the scene's own tiles and actors."""

    def picture(self, src, scene_file, *extra):
        out = os.path.join(self.tmp.name, f"{len(os.listdir(self.tmp.name))}.png")
        result = run_tool(src, scene_file, out, *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return read_output(out)

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def test_each_kind_of_file_draws_at_the_scenes_size(self):
        cases = [  # source, file, extra arguments, 1x size, fewest colours (pixel art has few)
            ("docs/example", "scenes/first.json", [], (64, 48), 8),
            ("content/sample", "scenes/frontend-title.json", [], (320, 180), 8),
            ("content/sample", "scenes/temple1-levels.json", ["--scene", "Level 01"], (320, 180), 8),
            ("content/sample", "scenes/levels-entries.json", ["--scene", "59"], (320, 180), 8),
        ]
        for src, scene_file, extra, (w, h), colours in cases:
            with self.subTest(scene_file):
                width, height, rows = self.picture(src, scene_file, *extra)
                self.assertEqual((width, height), (w * 3, h * 3))
                self.assertGreaterEqual(len({p for row in rows for p in row}), colours)
                self.assertTrue(all(p[3] == 255 for row in rows for p in row), "a see-through pixel")

    def test_the_example_scene_shows_its_tiles_and_actors_in_place(self):
        width, height, rows = self.picture("docs/example", "scenes/first.json", "--scale", "1")
        images = "docs/example"

        def shows(image, x0, y0, sx=0, sy=0, w=16, h=16):
            img = preview_scene.read_png(os.path.join(ROOT, images, image))
            for y in range(h):
                for x in range(w):
                    p = img.px[sy + y][sx + x]
                    if p[3] == 255:
                        self.assertEqual(rows[y0 + y][x0 + x], p, f"{image} at ({x0 + x}, {y0 + y})")

        shows("tilesets/ground.png", 0, 32)            # '#', tile 0 of the sheet
        shows("tilesets/water.png", 16, 32)            # '~', the first frame of its strip
        shows("sprites/hero-run.png", 8, 16)           # the Hero: its default animation "Run"
        shows("sprites/hero-run.png", 32, 16)          # the Spikes type, given by id, same sprite
        self.assertEqual(rows[0][0][:3], (0x20, 0x30, 0x40))  # the colour where the hills leave the sky

    def test_a_levels_exit_is_its_archway_as_the_game_draws_it(self):
        # Level 01's goal stands on cell (14, 6); the game never draws it, and the archway's lower
        # tile (17 of the temple's sheet, eight tiles of 20 px a row) in the Back layer shows there.
        width, height, rows = self.picture("content/sample", "scenes/temple1-levels.json", "--scene", "Level 01",
                                           "--scale", "1")
        sheet = preview_scene.read_png(os.path.join(ROOT, "content/sample/tilesets/incan.png"))
        sx, sy = (17 % 8) * 20, (17 // 8) * 20
        for y in range(20):
            for x in range(20):
                p = sheet.px[sy + y][sx + x]
                if p[3] == 255:
                    self.assertEqual(rows[120 + y][280 + x], p, f"the door's bottom at ({280 + x}, {120 + y})")
        # nor are the on-screen pads placed at (0, 0) drawn there: the game moves them to the
        # screen's corners, and shows them only when the player asks for them
        game = preview_scene.Game(os.path.join(ROOT, "content/sample"))
        scene = preview_scene.pick_scene(game, "scenes/temple1-levels.json", "Level 01")
        for pad in ("Pad Left", "Pad Up", "Pad Pause"):
            img = preview_scene.Drawer(game, scene).actor_image({"type": pad}, pad)
            opaque = [(x, y) for y in range(img.height) for x in range(img.width) if img.px[y][x][3] == 255]
            shown = sum(rows[y][x] == img.px[y][x] for x, y in opaque)
            self.assertLess(shown, len(opaque) // 2, f"{pad} drawn at (0, 0)")

    def test_a_scene_is_picked_by_name_or_id_and_stamps_differ(self):
        by_name = self.picture("content/sample", "scenes/temple1-levels.json", "--scene", "Level 01", "--scale", "1")
        by_id = self.picture("content/sample", "scenes/temple1-levels.json", "--scene", "14", "--scale", "1")
        self.assertEqual(by_name, by_id)
        other = self.picture("content/sample", "scenes/temple1-levels.json", "--scene", "Level 02", "--scale", "1")
        self.assertNotEqual(by_name, other)
        # Stamps of one layout differ by what their "set" writes (here each temple's backdrop).
        pyramid = self.picture("content/sample", "scenes/levels-entries.json", "--scene", "59", "--scale", "1")
        atlantis = self.picture("content/sample", "scenes/levels-entries.json", "--scene",
                                "Dungeon 3 Level Select", "--scale", "1")
        self.assertNotEqual(pyramid, atlantis)


RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)


class Descriptions(unittest.TestCase):
    """A small game written with the format's defaults and choices, drawn at 1x."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = self.tmp.name
        for folder in ("tilesets", "sprites", "actors", "backgrounds", "scenes"):
            os.makedirs(os.path.join(self.src, folder))
        sheet = Image(16, 8)  # tiles 0 (red), 1 (green) of 8 x 8
        sheet.fill_rect(0, 0, 8, 8, RED)
        sheet.fill_rect(8, 0, 8, 8, GREEN)
        write_png(os.path.join(self.src, "tilesets", "sheet.png"), sheet)
        template = Image(8, 8)  # an autotile template: blue quarters, the top right one white
        template.fill_rect(0, 0, 8, 8, BLUE)
        template.fill_rect(4, 0, 4, 4, WHITE)
        write_png(os.path.join(self.src, "tilesets", "edge.png"), template)
        bar = Image(8, 4, WHITE)  # as 2 x 2 frames, the first a white 4 x 2 bar with a red left end
        bar.fill_rect(0, 0, 1, 2, RED)
        bar.fill_rect(4, 0, 4, 4, BLUE)
        write_png(os.path.join(self.src, "sprites", "bar.png"), bar)
        self.write("game.json", {"autotileFormats": [
            {"id": 0, "name": "Edges", "across": 1, "down": 1,
             "corners": [{"topLeft": [0, 0], "topRight": [1, 0], "bottomLeft": [0, 1], "bottomRight": [1, 1]},
                         {"topLeft": [1, 0], "topRight": [1, 0], "bottomLeft": [1, 0], "bottomRight": [1, 0]}],
             "flags": [1, 1, 0]}]})  # piece 0 is corner set 1, piece 1 set 0: the order first named
        # Ids left out: the tileset takes 1, the sprite 2, the actor type 3.
        self.write("tilesets/ground.json", {"name": "Ground", "image": "sheet.png", "tileWidth": 8, "tileHeight": 8,
                                            "tiles": [{"id": 0}, {"id": 1}, {"id": 5, "frame": 1},
                                                      {"id": 6, "autotile": "Edges", "template": "edge.png"}]})
        self.write("sprites/bar.json", {"name": "Bar", "default": 1, "animations": [
            {"name": "Unused", "image": "bar.png"},
            {"id": 1, "name": "Shown", "image": "bar.png", "across": 2, "down": 2}]})
        self.write("actors/bar.json", {"name": "Bar", "sprite": 2})

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, doc):
        with open(os.path.join(self.src, name), "w") as f:
            json.dump(doc, f)

    def draw(self, scene_file, *extra):
        out = os.path.join(self.src, "out.png")
        result = run_tool(self.src, scene_file, out, "--scale", "1", *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        return read_output(out)

    def test_ids_left_out_are_counted_over_the_scene_files_as_the_packer_counts(self):
        def scene(name, tile):
            return {"name": name, "legend": {"#": {"tileset": "Ground", "tile": tile}}, "layers": [{"rows": ["#"]}]}
        self.write("scenes/a.json", dict(scene("A", 0), id=1))
        self.write("scenes/b.json", [scene("B0", 0), scene("B2", 1)])  # ids 0 and 2: 1 is A's
        self.assertEqual(self.draw("scenes/b.json", "--scene", "2")[2][0][0], GREEN)
        self.assertEqual(self.draw("scenes/b.json", "--scene", "0")[2][0][0], RED)
        self.assertEqual(self.draw("scenes/a.json")[2][0][0], RED)  # one scene needs no --scene

    def test_what_the_format_lets_one_leave_out_or_choose(self):
        self.write("scenes/one.json", {
            "tileWidth": 8, "tileHeight": 8, "background": {"top": "#000000", "bottom": "#0000ff"},
            "legend": {"r": {"tileset": 1, "tile": 0}, "g": {"tileset": "Ground", "tile": 5},
                       "e": {"tileset": "Ground", "tile": 6}, "f": {"tileset": "Ground", "tile": 6, "autotile": 1}},
            "layers": [
                {"name": "Veil", "opacity": 50, "rows": ["....", "rr..", "....", "...."]},
                {"name": "Hidden", "visible": False, "rows": ["gggg", "gggg", "gggg", "gggg"]},
                {"id": 7, "name": "Main", "legend": {"x": {"tileset": "Ground", "tile": 1}},
                 "rows": ["x...", "rx..", "ef..", "g..."]}],
            "actors": [{"type": "Bar", "x": 20, "y": 0, "layer": 7},
                       {"type": 3, "x": 20, "y": 10, "layer": "Main", "scale": [2, 2]},
                       {"type": "Bar", "x": 20, "y": 20, "angle": 90}]})
        width, height, rows = self.draw("scenes/one.json")
        black = (0, 0, 0, 255)
        self.assertEqual((width, height), (32, 32))  # from the rows: 4 x 4 tiles of 8
        self.assertEqual([rows[0][0], rows[24][0]], [GREEN, GREEN])  # the layer's own legend; tile 5 is frame 1
        self.assertEqual(rows[8][0], RED)                  # red under a half-red veil
        self.assertEqual(rows[8][8], (128, 127, 0, 255))   # green under it
        self.assertEqual([rows[0][31], rows[31][31]], [black, (0, 0, 255, 255)])  # the gradient; nothing hidden
        self.assertEqual([rows[18][0], rows[22][4]], [WHITE, WHITE])  # autotile piece 0 (the default): all
        self.assertEqual([rows[18][8], rows[17][14]], [BLUE, WHITE])  # from the white quarter; piece 1 as drawn
        # The bar: the first frame of the default animation (id 1), a 4 x 2 bar, as placed...
        self.assertEqual([rows[0][20], rows[1][20], rows[0][21], rows[1][23]], [RED, RED, WHITE, WHITE])
        self.assertEqual([rows[0][24], rows[2][20][:1]], [black, (0,)])
        # ... twice its size about its centre (22, 11) ...
        self.assertEqual([rows[9][18], rows[12][19], rows[9][20], rows[12][25]], [RED, RED, WHITE, WHITE])
        self.assertNotIn(rows[8][18][0], [255], "drawn above the scaled bar")
        self.assertEqual([rows[13][18][0], rows[9][17][0], rows[9][26][0]], [0, 0, 0])
        # ... and turned a quarter clockwise about its centre (22, 21), its red end up, on the first
        # tile layer (the half-seen veil): 2 x 4 from (21, 19).
        self.assertEqual([rows[19][x][:2] for x in (21, 22)], [(128, 0)] * 2)
        self.assertEqual([rows[y][x][:2] for y in (20, 22) for x in (21, 22)], [(128, 128)] * 4)
        self.assertEqual([rows[18][21][0], rows[23][21][0], rows[20][20][0], rows[20][23][0]], [0] * 4)

    def test_a_stamp_is_its_layout_with_its_keys_and_set_values(self):
        layout = {"tileWidth": 8, "tileHeight": 8, "legend": {"#": {"tileset": "Ground", "tile": 0}},
                  "layers": [{"name": "Main", "rows": ["#.."]}], "actors": [{"type": "Bar", "x": 0, "y": 0}]}
        self.write("scenes/stamps.json", [{"layout": layout, "stamps": [
            {"id": 4, "name": "Plain"},
            {"id": 5, "name": "Moved", "background": "#0000ff",
             "set": {"/actors/0/x": 8, "/layers/0/rows/0": "#/.", "/legend/~1": {"tileset": 1, "tile": 1}}}]}])
        black = (0, 0, 0, 255)
        plain = self.draw("scenes/stamps.json", "--scene", "Plain")[2]
        self.assertEqual([plain[0][1], plain[4][0], plain[0][9], plain[4][8], plain[4][16]],
                         [WHITE, RED, black, black, black])
        moved = self.draw("scenes/stamps.json", "--scene", "5")[2]
        self.assertEqual([moved[0][1], moved[4][0], moved[0][9], moved[4][8], moved[4][16]],
                         [RED, RED, WHITE, GREEN, BLUE])


class Refusals(unittest.TestCase):
    """Input it cannot draw gets one line naming the file, the place and what is wrong; no trace."""

    def test_each_refusal_says_why(self):
        ground = {"name": "Ground", "image": "sheet.png", "tileWidth": 8, "tileHeight": 8, "tiles": [{"id": 0}]}
        two = [{"id": 1, "name": "One", "layers": [{"rows": ["."]}]},
               {"id": 2, "name": "Two", "layers": [{"rows": ["."]}]}]
        cases = [  # scene file's text, extra arguments, the message's words
            (two, [], 'scenes/s.json: holds 2 scenes; pick one with --scene ID or --scene NAME: 1 "One", 2 "Two"'),
            (two, ["--scene", "Three"], 'no scene with the id or name "Three"'),
            ({"layers": [{"rows": ["..", "."]}]}, [], "/layers/0/rows/1: a row of 2 characters"),
            ({"layers": [{"rows": ["..", "..", ".."]}], "height": 16, "tileHeight": 8}, [],
             "/layers/0/rows: 3 rows, the scene is 2 tiles high"),
            ({"layers": [{"rows": ["?"]}]}, [], "/layers/0/rows/0: column 0: '?' is in no legend"),
            ({"legend": {"#": {"tileset": "Rock", "tile": 0}}, "layers": [{"rows": ["#"]}]}, [],
             '/legend/#/tileset: no tileset "Rock"'),
            ({"legend": {"#": {"tileset": "Ground", "tile": 3}}, "layers": [{"rows": ["#"]}]}, [],
             'tileset "Ground" has no tile 3'),
            ({"layers": [{"name": "Empty"}]}, [], "the scene needs a width and a height"),
            ([{"layout": {"layers": []}, "stamps": [{"name": "S", "set": {"/layers/2/rows": ["."]}}]}], [],
             'scenes/s.json: /0/stamps/0: "set" entry "/layers/2/rows": the layout has no such place'),
            ("{ not json", [], "scenes/s.json: not JSON"),
        ]
        with tempfile.TemporaryDirectory() as src:
            os.makedirs(os.path.join(src, "scenes"))
            os.makedirs(os.path.join(src, "tilesets"))
            write_png(os.path.join(src, "tilesets", "sheet.png"), Image(8, 8, RED))
            with open(os.path.join(src, "tilesets", "ground.json"), "w") as f:
                json.dump(ground, f)
            for doc, extra, words in cases:
                with self.subTest(words):
                    with open(os.path.join(src, "scenes", "s.json"), "w") as f:
                        f.write(doc if isinstance(doc, str) else json.dumps(doc))
                    result = run_tool(src, "scenes/s.json", os.path.join(src, "out.png"), *extra)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(words, result.stderr)
                    self.assertNotIn("Traceback", result.stderr)
                    self.assertFalse(os.path.exists(os.path.join(src, "out.png")))
            result = run_tool(src, "scenes/none.json", os.path.join(src, "out.png"))
            self.assertEqual((result.returncode, result.stderr.strip()),
                             (1, f"preview_scene: scenes/none.json: no such scene file in {src}"))


def encode_png(rows, depth, colour, interlace, chunks=()):
    """PNG bytes of rows of sample tuples, each row with a filter of its own (0 to 4 in turn)."""
    height, width = len(rows), len(rows[0])
    channels = len(rows[0][0])
    bpp = max(1, channels * depth // 8)

    def pack(line):
        samples = [s for p in line for s in p]
        if depth == 16:
            return bytes(b for s in samples for b in (s >> 8, s & 255))
        if depth == 8:
            return bytes(samples)
        out, per = bytearray(), 8 // depth
        for i in range(0, len(samples), per):
            byte = 0
            for k, s in enumerate(samples[i:i + per]):
                byte |= s << (8 - depth * (k + 1))
            out.append(byte)
        return bytes(out)

    def filtered(kind, line, prev):
        out = bytearray()
        for i, v in enumerate(line):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            paeth = min((abs(p - a), 0, a), (abs(p - b), 1, b), (abs(p - c), 2, c))[2]
            out.append((v - (0, a, b, (a + b) // 2, paeth)[kind]) & 255)
        return bytes([kind]) + bytes(out)

    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw, n = b"", 0
    for x0, y0, dx, dy in passes if interlace else [(0, 0, 1, 1)]:
        sub = [row[x0::dx] for row in rows[y0::dy]]
        if not sub or not sub[0]:
            continue
        prev = bytes(len(pack(sub[0])))
        for line in sub:
            packed = pack(line)
            raw += filtered(n % 5, packed, prev)
            prev, n = packed, n + 1

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    head = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlace else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + b"".join(chunk(k, b) for k, b in chunks) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class PngFormats(unittest.TestCase):
    """Every PNG colour type and bit depth, plain and interlaced, reads as the 8-bit RGBA it holds."""

    def test_every_format_reads_as_its_pixels(self):
        w, h = 11, 9  # odd sizes leave some interlace passes short or empty

        def value(x, y, c, top):
            return (x * 7 + y * 13 + c * 5) % (top + 1)

        def to8(v, depth):
            return v >> 8 if depth == 16 else v * 255 // ((1 << depth) - 1)

        palette = [(10 * i, 255 - 10 * i, (37 * i) % 256) for i in range(16)]
        cases = []  # name, depth, colour type, samples of (x, y), expected pixel of (x, y), extra chunks
        for d in (1, 2, 4, 8, 16):
            t = (1 << d) - 1
            cases.append((f"grey {d}", d, 0, lambda x, y, d=d, t=t: (value(x, y, 0, t),),
                          lambda x, y, d=d, t=t: (to8(value(x, y, 0, t), d),) * 3 + (255,), []))
        for d in (8, 16):
            t = (1 << d) - 1
            cases.append((f"grey+alpha {d}", d, 4, lambda x, y, d=d, t=t: (value(x, y, 0, t), value(x, y, 1, t)),
                          lambda x, y, d=d, t=t: (to8(value(x, y, 0, t), d),) * 3 + (to8(value(x, y, 1, t), d),),
                          []))
            cases.append((f"RGBA {d}", d, 6, lambda x, y, d=d, t=t: tuple(value(x, y, c, t) for c in range(4)),
                          lambda x, y, d=d, t=t: tuple(to8(value(x, y, c, t), d) for c in range(4)), []))
        # RGB with one colour keyed out by tRNS: (0, 5, 10) is the value at (0, 0) and nowhere else.
        cases.append(("RGB 8 keyed", 8, 2, lambda x, y: tuple(value(x, y, c, 255) for c in range(3)),
                      lambda x, y: tuple(value(x, y, c, 255) for c in range(3)) + (0 if (x, y) == (0, 0) else 255,),
                      [(b"tRNS", struct.pack(">HHH", 0, 5, 10))]))
        cases.append(("RGB 16", 16, 2, lambda x, y: tuple(value(x, y, c, 65535) for c in range(3)),
                      lambda x, y: tuple(value(x, y, c, 65535) >> 8 for c in range(3)) + (255,), []))
        for depth in (1, 2, 4, 8):
            top = min(15, (1 << depth) - 1)
            alphas = bytes(255 - 40 * i for i in range(3))  # the first three entries see-through in part
            cases.append((f"palette {depth}", depth, 3, lambda x, y, t=top: (value(x, y, 0, t),),
                          lambda x, y, t=top: palette[value(x, y, 0, t)] + (255 - 40 * value(x, y, 0, t)
                                                                            if value(x, y, 0, t) < 3 else 255,),
                          [(b"PLTE", bytes(c for p in palette for c in p)), (b"tRNS", alphas)]))
        for name, depth, colour, sample, expected, chunks in cases:
            rows = [[sample(x, y) for x in range(w)] for y in range(h)]
            want = [[expected(x, y) for x in range(w)] for y in range(h)]
            for interlace in (False, True):
                with self.subTest(name, interlaced=interlace):
                    img = preview_scene.decode_png(encode_png(rows, depth, colour, interlace, chunks))
                    self.assertEqual((img.width, img.height), (w, h))
                    self.assertEqual(img.px, want)

    def test_damaged_images_are_refused(self):
        good = encode_png([[(1, 2, 3, 4)] * 3] * 3, 8, 6, False)
        for name, data in [("not a PNG", b"GIF89a" + good[6:]),
                           ("cut short", good[:len(good) - 30]),
                           ("colour type 6 at 4 bits", good.replace(b"IHDR" + good[16:24] + b"\x08\x06",
                                                                    b"IHDR" + good[16:24] + b"\x04\x06"))]:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    preview_scene.decode_png(data)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
