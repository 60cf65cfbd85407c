"""The five temple looks: Incan, Pyramid, Atlantis, Volcano and Crystal. Each has a tileset of
the same 24 slots as the "Temple" tileset (same meaning and collision per slot, so a level
switches look by the tileset name in its legend alone) plus four decoration slots, an animated
wall light, a backdrop for its levels, a level-select board and the hall and treasury pictures
of its intro and ending with the ceiling that falls in them.

    looks.write(save, door_tiles)    # save(kind, file name, image), as make_art.write_all gives it

Slots: 0-8 ground block (top left … bottom right), 9-11 one-way slab, 12 spikes, 13 hanging
plants, 14 floor tufts, 15 wall light (4 frames), 16/17 exit door, 18 carved block, 19 lone
block, 20-22 pillar top/middle/base, 23 ledge; 24 ceiling decoration, 25 floor decoration,
26/27 wall decorations. Every ground texture repeats every 20 pixels, so neighbouring cells join.
"""

import math
import random

import crystal
import cutscenes
import frontend
import warning
from palette import PALETTE, rgb
from pixpng import Image, from_grid, strip

P = PALETTE
TILE = 20
W, H = 320, 180
CLEAR = (0, 0, 0, 0)
OUTLINE = P['k']


def mix(a, b, t):
    """The colour t of the way from a to b (opaque)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)) + (255,)


# ---------------------------------------------------------------- the looks' colours
# Stone ramp a (deepest) s m l h (highlight); the top dressing t0 t1 t2 (dark to light);
# accent y Y (light, dark); light f F w (outer, core, white-hot); the backdrop's own colours.

LOOKS = {
    "Incan": dict(
        file="incan", temple=1, title="INCAN TEMPLE", background="#1e2a4a",
        a=rgb("2c3130"), s=rgb("4a5850"), m=rgb("6b7c68"), l=rgb("93a285"), h=rgb("c4cca2"),
        t0=rgb("2e5a3c"), t1=rgb("5f9a4a"), t2=rgb("9ccc5a"),
        y=rgb("f2c94c"), Y=rgb("b8862e"),
        f=rgb("ff8a2a"), F=rgb("ffe08a"), w=rgb("f6efe0"),
        sky=[rgb("16223e"), rgb("2a3a5e"), rgb("5a5a78"), rgb("b0786a"), rgb("e8a86a")],
        far=rgb("4a5a7a"), mid=rgb("34485a"), near=rgb("1e3a32"), near2=rgb("2e5a3c")),
    "Pyramid": dict(
        file="pyramid", temple=2, title="PYRAMID TEMPLE", background="#3a2a4a",
        a=rgb("5a3424"), s=rgb("8a5a36"), m=rgb("b8864e"), l=rgb("dab070"), h=rgb("f2d8a0"),
        t0=rgb("b08848"), t1=rgb("dcb878"), t2=rgb("f4dca8"),
        y=rgb("3a7ad0"), Y=rgb("1e3e80"),
        f=rgb("ff8a2a"), F=rgb("ffe08a"), w=rgb("f6efe0"),
        sky=[rgb("1e1638"), rgb("3e2050"), rgb("7a3050"), rgb("b8583e"), rgb("d89858")],
        far=rgb("8a5040"), mid=rgb("6a3a36"), near=rgb("9a6a3e"), near2=rgb("b88a50")),
    "Atlantis": dict(
        file="atlantis", temple=3, title="ATLANTIS TEMPLE", background="#0c2038",
        a=rgb("12303e"), s=rgb("1e5060"), m=rgb("2e7a84"), l=rgb("5cb0a8"), h=rgb("a8e0d0"),
        t0=rgb("1e5a3a"), t1=rgb("3e9a5a"), t2=rgb("f08a9a"),
        y=rgb("ece0b0"), Y=rgb("a89a68"),
        f=rgb("4ac8f0"), F=rgb("b8f4ff"), w=rgb("f4ffff"),
        sky=[rgb("2e7670"), rgb("225a5c"), rgb("1a464c"), rgb("12343c"), rgb("0c262c")],
        far=rgb("184448"), mid=rgb("12363c"), near=rgb("0c2428"), near2=rgb("265e44")),
    "Volcano": dict(
        file="volcano", temple=4, title="VOLCANO TEMPLE", background="#2a0c0c",
        a=rgb("181216"), s=rgb("2e2428"), m=rgb("48383a"), l=rgb("6a564e"), h=rgb("8e7868"),
        t0=rgb("3a3030"), t1=rgb("6a5a56"), t2=rgb("a08e84"),
        y=rgb("ff8a2a"), Y=rgb("c0401a"),
        f=rgb("ff5a1a"), F=rgb("ffc040"), w=rgb("fff0a0"),
        sky=[rgb("1a0a10"), rgb("3a1018"), rgb("6a1a1a"), rgb("a8301a"), rgb("e06a2a")],
        far=rgb("4a1a1e"), mid=rgb("2e1216"), near=rgb("1a0c0e"), near2=rgb("ff5a1a")),
    "Crystal": dict(
        file="crystal", temple=5, title="CRYSTAL TEMPLE", background="#1a1030",
        a=rgb("1c1636"), s=rgb("33295a"), m=rgb("4e4284"), l=rgb("7a6ab8"), h=rgb("b0a0e8"),
        t0=rgb("6a3aa0"), t1=rgb("c070e0"), t2=rgb("f4d0ff"),
        y=rgb("70e8f0"), Y=rgb("3a98c0"),
        f=rgb("c070ff"), F=rgb("f0b8ff"), w=rgb("ffffff"),
        sky=[rgb("0c0818"), rgb("140e28"), rgb("1e1438"), rgb("2a1a4a"), rgb("3a2260")],
        far=rgb("2a1e50"), mid=rgb("1e1640"), near=rgb("120c28"), near2=rgb("70e8f0")),
}

ORDER = ["Incan", "Pyramid", "Atlantis", "Volcano", "Crystal"]


def restone(look):
    """The colour map that turns a picture drawn in the game palette's stone (a s m l h) into the
    look's stone, for the level objects drawn once and shown in one temple."""
    c = LOOKS[look]
    return {P[key]: c[key] for key in "asmlh"}


# ---------------------------------------------------------------- ground textures
# Each returns a 20 x 20 map: '#' mortar or joint, any other character a stone (its own letter,
# so stones can be shaded one by one). The maps wrap: the pattern repeats every 20 pixels.

def voronoi_map(seed, count):
    """Fitted polygonal stones: the cells of points scattered on a 20 x 20 torus."""
    rng = random.Random(seed)
    pts = [(rng.uniform(0, 20), rng.uniform(0, 20)) for _ in range(count)]
    out = []
    for y in range(20):
        row = ""
        for x in range(20):
            ds = []
            for i, (px, py) in enumerate(pts):
                dx = min(abs(x + 0.5 - px), 20 - abs(x + 0.5 - px))
                dy = min(abs(y + 0.5 - py), 20 - abs(y + 0.5 - py))
                ds.append((math.hypot(dx, dy), i))
            ds.sort()
            row += "#" if ds[1][0] - ds[0][0] < 1.0 else chr(ord('A') + ds[0][1])
        out.append(row)
    return out


def ashlar_map():
    """Large dressed blocks 20 x 10 in running bond."""
    out = []
    for y in range(20):
        shift = 10 if y >= 10 else 0
        row = ""
        for x in range(20):
            row += "#" if y % 10 == 9 or (x + shift) % 20 == 19 else ("A" if y < 10 else ("B" if x < 9 else "C"))
        out.append(row)
    return out


def slab_map():
    """Square marble slabs 10 x 10 with a carved wave line across each."""
    out = []
    for y in range(20):
        row = ""
        for x in range(20):
            if y % 10 == 9 or x % 10 == 9:
                row += "#"
            else:
                row += chr(ord('A') + (x // 10) + 2 * (y // 10))
        out.append(row)
    return out


def basalt_map():
    """Columnar basalt: upright columns 5 wide, each cut by joints at its own heights."""
    out = []
    for y in range(20):
        row = ""
        for x in range(20):
            col = x // 5
            joint = (7 * col + 3) % 10
            if x % 5 == 4 or y % 10 == joint:
                row += "#"
            else:
                part = 0 if (y % 10) < joint else 1
                row += chr(ord('A') + col * 3 + part + (2 if y >= 10 else 0))
        out.append(row)
    return out


def facet_map():
    """Crystal facets: a lattice of diamonds 10 pixels across."""
    out = []
    for y in range(20):
        row = ""
        for x in range(20):
            u, v = (x + y) % 20, (x - y) % 20
            if u % 10 == 0 or v % 10 == 0:
                row += "#"
            else:
                row += chr(ord('A') + (u // 10) * 2 + (v // 10))
        out.append(row)
    return out


TEXTURES = {
    "Incan": lambda: voronoi_map(5, 5),
    "Pyramid": ashlar_map,
    "Atlantis": slab_map,
    "Volcano": basalt_map,
    "Crystal": facet_map,
}


def masonry(img, x0, y0, look, inner, seed):
    """The look's stone texture over one cell: each stone lit on its top and left, shaded on
    its bottom and right, speckled; the joints in the deepest colour (Volcano: glowing)."""
    c = LOOKS[look]
    tex = TEXTURES[look]()
    rng = random.Random(seed)
    face, light, dark, joint = (c['s'], c['m'], c['a'], c['a']) if inner else (c['m'], c['l'], c['s'], c['a'])

    def at(x, y):
        return tex[y % 20][x % 20]

    for y in range(TILE):
        for x in range(TILE):
            ch = at(x, y)
            if ch == '#':
                col = joint
                if look == "Volcano" and (x * 7 + y * 3) % 11 == 0:
                    col = c['Y'] if inner else c['y']
                img.set(x0 + x, y0 + y, col)
                continue
            if at(x, y - 1) == '#' or at(x - 1, y) == '#':
                col = light
            elif at(x, y + 1) == '#' or at(x + 1, y) == '#':
                col = dark
            else:
                col = face
                r = rng.random()
                if r < 0.06:
                    col = dark
                elif r < 0.09:
                    col = light
            img.set(x0 + x, y0 + y, col)
    if look == "Atlantis":
        # a carved wave across each slab
        for sx in (0, 10):
            for sy in (0, 10):
                for i in range(7):
                    wy = 4 + (1 if i % 4 in (1, 2) else 0)
                    img.set(x0 + sx + 1 + i, y0 + sy + wy, dark)
    if look == "Crystal":
        # a glint on every facet
        for sx, sy in ((5, 2), (15, 12), (0, 12), (10, 2)):
            img.set(x0 + (sx + 0) % 20, y0 + sy, c['h'] if not inner else c['l'])


def top_dressing(img, x0, y0, look, seed, left=False, right=False):
    """The cover on a ground's top face: moss, drifted sand, weed and coral, ash with embers,
    crystal frost. Outline on the top row, a ragged lower edge and a few drips."""
    c = LOOKS[look]
    rng = random.Random(seed)
    for x in range(TILE):
        img.set(x0 + x, y0, OUTLINE)
        depth = 3 + (1 if rng.random() < 0.4 else 0)
        if look == "Pyramid":
            depth = 2 + (1 if (x + seed) % 7 < 3 else 0)
        if (left and x < 2) or (right and x > 17):
            depth = 2
        for y in range(1, depth + 1):
            img.set(x0 + x, y0 + y, c['t1'] if y < depth else c['t0'])
        if rng.random() < 0.25:
            img.set(x0 + x, y0 + 1, c['t2'])
        edge_ok = not (left and x < 2) and not (right and x > 17)
        if edge_ok and rng.random() < 0.12 and look in ("Incan", "Atlantis"):
            for y in range(depth + 1, depth + 1 + rng.randint(1, 3)):
                img.set(x0 + x, y0 + y, c['t0'])
        if edge_ok and look == "Volcano" and rng.random() < 0.15:
            img.set(x0 + x, y0 + 2, c['F'] if rng.random() < 0.5 else c['f'])
        if edge_ok and look == "Crystal" and rng.random() < 0.1:
            for y in range(depth + 1, depth + 3):
                img.set(x0 + x, y0 + y, c['t1'] if y == depth + 1 else c['t0'])
    if look == "Atlantis":
        # a tuft of coral on the weed
        for x in (5, 14):
            if not ((left and x < 3) or (right and x > 16)):
                img.set(x0 + x, y0 + 1, c['t2'])
                img.set(x0 + x + 1, y0 + 1, c['t2'])


def edge(img, x0, y0, look, side):
    c = LOOKS[look]
    top_cover = (c['t0'], c['t1'], c['t2'], OUTLINE)
    for i in range(TILE):
        if side == 'left':
            img.set(x0, y0 + i, OUTLINE)
            if img.get(x0 + 1, y0 + i) not in top_cover:
                img.set(x0 + 1, y0 + i, c['l'])
        elif side == 'right':
            img.set(x0 + TILE - 1, y0 + i, OUTLINE)
            if img.get(x0 + TILE - 2, y0 + i) not in top_cover:
                img.set(x0 + TILE - 2, y0 + i, c['s'])
        elif side == 'bottom':
            img.set(x0 + i, y0 + TILE - 1, OUTLINE)
            img.set(x0 + i, y0 + TILE - 2, c['a'])


def ground_tile(img, x0, y0, look, top, left, right, bottom, seed, inner=False):
    masonry(img, x0, y0, look, inner, seed)
    if top:
        top_dressing(img, x0, y0, look, seed + 1, left, right)
    if left:
        edge(img, x0, y0, look, 'left')
    if right:
        edge(img, x0, y0, look, 'right')
    if bottom:
        edge(img, x0, y0, look, 'bottom')
    for on, (cx, cy, ix, iy) in (
            (top and left, (0, 0, 1, 1)), (top and right, (TILE - 1, 0, TILE - 2, 1)),
            (bottom and left, (0, TILE - 1, 1, TILE - 2)),
            (bottom and right, (TILE - 1, TILE - 1, TILE - 2, TILE - 2))):
        if on:
            img.set(x0 + cx, y0 + cy, CLEAR)
            img.set(x0 + ix, y0 + iy, OUTLINE)


# ---------------------------------------------------------------- slabs, spikes, plants

def platform_tile(img, x0, y0, look, part):
    """A one-way slab 8 pixels thick at the top of the cell, in each look's own make: a
    gold-inlaid stone beam, a painted sandstone lintel, a pearl-studded marble beam, an iron
    grate over embers, a bar of crystal."""
    c = LOOKS[look]
    rows = [OUTLINE, c['h'], c['l'], c['m'], c['y'], c['m'], c['s'], OUTLINE]
    if look == "Volcano":
        rows = [OUTLINE, c['l'], c['m'], c['s'], c['f'], c['s'], c['a'], OUTLINE]
    if look == "Crystal":
        rows = [OUTLINE, c['w'], c['t2'], c['l'], c['y'], c['m'], c['s'], OUTLINE]
    for x in range(TILE):
        for y, col in enumerate(rows):
            if y == 4:
                if look == "Incan":
                    col = c['y'] if x % 5 else c['Y']
                elif look == "Pyramid":
                    col = (c['y'], c['Y'], rgb("d84a3a"), c['F'])[(x // 2) % 4]
                elif look == "Atlantis":
                    col = c['y'] if x % 4 == 1 else c['m']
                elif look == "Volcano":
                    col = c['F'] if x % 4 == 1 else (c['f'] if x % 2 else c['a'])
                elif look == "Crystal":
                    col = c['y'] if (x % 6) < 3 else c['Y']
            img.set(x0 + x, y0 + y, col)
    if part in ('left', 'right'):
        ex, ix = (0, 1) if part == 'left' else (TILE - 1, TILE - 2)
        for y in range(8):
            img.set(x0 + ex, y0 + y, CLEAR if y in (0, 7) else OUTLINE)
        img.set(x0 + ix, y0 + 1, OUTLINE)
        img.set(x0 + ix, y0 + 6, OUTLINE)
    if part == 'middle':
        # a short support under the slab's middle
        for y in range(8, 12):
            for x in range(8, 12):
                img.set(x0 + x, y0 + y, OUTLINE if x in (8, 11) or y == 11 else c['s'])


SPIKE = [
    "..........",
    "....k.....",
    "...khk....",
    "...khk....",
    "..khlmk...",
    "..khlmk...",
    ".khllmsk..",
    ".khllmsk..",
    "khhlmmssk.",
    "kkkkkkkkkk",
]


def spikes_image(look, i=0):
    """The same two points as the Temple's spikes (the trap reads the same everywhere), in the
    look's metal: bronze, copper, bone-white coral; in the volcano and the crystal caves in their
    warning hue (molten rock, red crystal), frame i of four glowing up and down."""
    c = LOOKS[look]
    if look in warning.WARNING:
        w = warning.WARNING[look]
        # the glow rises through the points and falls back: each frame lights one band more
        metal = ((w['w'], w['F'], w['f'], w['Y']), (w['w'], w['w'], w['F'], w['f']),
                 (w['w'], w['w'], w['w'], w['F']), (w['w'], w['w'], w['F'], w['f']))[i % 4]
    else:
        metal = {
            "Incan": (c['h'], c['l'], c['m'], c['s']),
            "Pyramid": (rgb("f0c890"), rgb("c88a4a"), rgb("9a5a2a"), rgb("5a3020")),
            "Atlantis": (rgb("fff4e8"), rgb("e8d0c0"), rgb("c09a98"), rgb("7a5a68")),
        }[look]
    pal = {'k': OUTLINE, 'h': metal[0], 'l': metal[1], 'm': metal[2], 's': metal[3]}
    one = from_grid(SPIKE, pal)
    img = Image(TILE, TILE)
    for i in range(2):
        img.blit(one, i * 10, 10)
    for x in range(TILE):
        img.set(x, TILE - 1, OUTLINE)
        img.set(x, TILE - 2, c['a'])
    return img


def spikes_frames(look):
    """The spikes' four frames in a look with a warning hue (the tileset animates them)."""
    return [spikes_image(look, i) for i in range(4)]


def hanging(look):
    """Slot 13: what hangs from a ceiling edge: vines, torn cloth, kelp, chains, blunt crystal stubs."""
    c = LOOKS[look]
    img = Image(TILE, TILE)
    rng = random.Random(13)
    if look in ("Incan", "Atlantis"):
        for x0, length in ((1, 8), (6, 14), (16, 11)):
            sway = 0
            for y in range(length):
                if look == "Atlantis":
                    sway = int(round(math.sin(y * 0.7 + x0) * 1.2))
                col = c['t1'] if y % 3 else c['t0']
                img.set(x0 + sway, y, col)
                if rng.random() < 0.35:
                    img.set(x0 + sway + (1 if y % 2 else -1), y, c['t2'] if look == "Incan" else c['t0'])
            if look == "Atlantis":
                img.set(x0, length, c['t2'])
    elif look == "Pyramid":
        # a torn cloth banner on a rod
        for x in range(3, 17):
            img.set(x, 0, OUTLINE)
            img.set(x, 1, c['Y'])
        for x in range(5, 15):
            bottom = 14 + (x * 5) % 4
            for y in range(2, bottom):
                col = rgb("c8403a") if (y // 3) % 3 else c['y']
                if x in (5, 14):
                    col = OUTLINE
                img.set(x, y, col)
            img.set(x, bottom, OUTLINE)
        for y in range(5, 9):
            img.set(9, y, c['F'])
            img.set(10, y, c['F'])
    elif look == "Volcano":
        # two chains with a hook
        for x0, length in ((4, 12), (14, 16)):
            for y in range(length):
                if y % 3 == 2:
                    img.set(x0, y, c['a'])
                else:
                    img.set(x0 - 1, y, rgb("6a6470"))
                    img.set(x0 + 1, y, rgb("4a4450"))
            img.set(x0, length, rgb("8a8490"))
            img.set(x0 + 1, length + 1, rgb("8a8490"))
            img.set(x0 + 2, length, rgb("8a8490"))
    else:
        # crystal stubs grown down from the ceiling edge, each ending in a flat foot: blunt, so
        # that nothing of them reads as the ceiling's spikes
        crystal_stubs(img, c, ((2, 5), (8, 8), (14, 6)))
    return img


def crystal_stubs(img, c, stubs):
    """Crystal stubs hanging from the top edge, each (left x, length): 6 px wide, 4 px at the
    flat foot, in the cave's dull facets with the foot's edge drawn."""
    for x0, length in stubs:
        for y in range(length):
            inset = 1 if y >= length // 2 else 0
            for x in range(x0 + inset, x0 + 6 - inset):
                edge = x in (x0 + inset, x0 + 5 - inset) or y == length - 1
                img.set(x, y, OUTLINE if edge else (c['t2'] if x < x0 + 3 else c['t1']))


def tufts(look):
    """Slot 14: small things growing or lying on a floor: grass, sand ripples and pebbles, weed and
    shells, cinders, crystal beads. Drawn in the cell's lower part."""
    c = LOOKS[look]
    img = Image(TILE, TILE)
    rng = random.Random(14)
    base = TILE - 1
    if look == "Incan":
        for x in range(TILE):
            h = rng.choice((0, 1, 2, 3, 4))
            for y in range(h):
                img.set(x, base - y, c['t1'] if y < h - 1 else c['t2'])
            img.set(x, base, c['t0'])
    elif look == "Pyramid":
        for x in range(TILE):
            h = 1 + (1 if 4 <= x <= 14 else 0) + (1 if 7 <= x <= 11 else 0)
            for y in range(h):
                img.set(x, base - y, c['t1'] if y < h - 1 else c['t2'])
        for x in (3, 12, 16):
            img.set(x, base - 1, c['s'])
            img.set(x + 1, base - 1, c['m'])
    elif look == "Atlantis":
        for x0 in (2, 8, 15):
            for y in range(7):
                sway = int(round(math.sin(y * 0.9 + x0)))
                img.set(x0 + sway, base - y, c['t1'] if y % 2 else c['t0'])
        for x in range(10, 14):
            img.set(x, base, c['t2'])
            img.set(x, base - 1, c['t2'] if x in (11, 12) else c['y'])
        img.set(11, base - 2, c['y'])
    elif look == "Volcano":
        # cinders and rounded pebbles of cooled rock in a film of ash: low and blunt, nothing
        # like the spikes' points
        for x in range(TILE):
            img.set(x, base, c['t0'])
        for cx, w, h in ((4, 6, 3), (11, 8, 4), (17, 5, 2)):
            pebble(img, cx, base, w, h, c['t2'], c['t1'], c['t0'])
        for x in (1, 8, 14):
            img.set(x, base - 1, c['t1'])
    else:
        # polished crystal beads half sunk in the floor: rounded, never a point
        for cx, w, h in ((4, 6, 3), (11, 8, 5), (17, 5, 3)):
            pebble(img, cx, base, w, h, c['t2'], c['t1'], c['t0'])
            img.set(cx - w // 4, base - h + 2, c['w'])
    return img


def pebble(img, cx, base, w, h, light, mid, dark):
    """A rounded lump `w` wide and `h` high sitting on row `base`, centred on cx: its top is a
    flat arc (at least 4 wide once w is 6 or more) lit from the upper left."""
    left = cx - w // 2
    for y in range(h):
        row = base - y
        # the rows narrow toward the top like half an ellipse, by whole pixels
        t = (y + 0.5) / h
        half = (w / 2) * math.sqrt(max(0.0, 1 - t * t))
        inset = int(round(w / 2 - half)) if y == h - 1 or w < 6 else min(int(round(w / 2 - half)), 1)
        if y == h - 1 and w >= 6:
            inset = min(inset, (w - 4) // 2)
        for x in range(left + inset, left + w - inset):
            k = (x - left) / max(1, w - 1)
            img.set(x, row, light if (k < 0.4 and y >= h - 2) or k < 0.25 else mid if k < 0.7 else dark)


# ---------------------------------------------------------------- the wall light

def light_frames(look):
    """Slot 15: four frames of the look's wall light, flickering or pulsing."""
    c = LOOKS[look]
    frames = []
    for i in range(4):
        img = Image(TILE, TILE)
        flick = (0, 1, 0, -1)[i]
        if look in ("Incan", "Pyramid"):
            # a flame over a bracket (Incan) or a bowl on a stand (Pyramid)
            glow = c['F'] if i % 2 else c['f']
            for (x, y) in ((6, 6), (13, 6), (5, 9), (14, 9), (7, 3), (12, 3)):
                img.set(x, y, glow)
            top = 5 - (i % 2)
            for y in range(top, 12):
                half = min(3, (y - top) // 2 + 1)
                for dx in range(-half, half):
                    cx = 10 + (flick if y < 8 else 0)
                    img.set(cx + dx, y, c['F'] if abs(dx + 0.5) < half - 1 else c['f'])
            img.set(10 + flick, top - 1, c['f'])
            img.set(10, 9, c['w'])
            if look == "Incan":
                for x in range(6, 14):
                    img.set(x, 12, OUTLINE)
                    img.set(x, 13, c['y'] if 7 <= x <= 12 else OUTLINE)
                for y in range(14, 18):
                    img.set(9, y, rgb("5a3620"))
                    img.set(10, y, rgb("8a5a34"))
                for x in range(8, 12):
                    img.set(x, 18, OUTLINE)
            else:
                for x in range(5, 15):
                    img.set(x, 12, OUTLINE)
                for x in range(6, 14):
                    img.set(x, 13, c['Y'] if x % 3 else c['y'])
                for x in range(7, 13):
                    img.set(x, 14, OUTLINE)
                for y in range(15, 19):
                    img.set(9, y, c['s'])
                    img.set(10, y, c['l'])
                for x in range(7, 13):
                    img.set(x, 19, OUTLINE)
        elif look in ("Atlantis", "Crystal"):
            # a glowing orb in a shell cup (Atlantis) or a hanging crystal (Crystal), pulsing
            r = 3.4 + (0, 0.6, 1.0, 0.6)[i]
            cx, cy = 10, 8
            for y in range(TILE):
                for x in range(TILE):
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    if d < 2.2 and look == "Atlantis":
                        img.set(x, y, c['w'] if d < 1.2 else c['F'])
                    elif d < 3.2 and look == "Atlantis":
                        img.set(x, y, c['f'])
                    elif r + 0.5 < d < r + 1.5 and (x + y + i) % 2 == 0:
                        img.set(x, y, c['F'] if look == "Atlantis" else c['f'])
            if look == "Atlantis":
                for x in range(6, 15):
                    img.set(x, 12, OUTLINE)
                for x in range(7, 14):
                    img.set(x, 13, c['y'] if x % 2 else c['Y'])
                for x in range(8, 13):
                    img.set(x, 14, OUTLINE)
                img.set(10, 15, OUTLINE)
            else:
                for y in range(2, 15):
                    half = 2 - abs(y - 8) // 3
                    for dx in range(-half, half + 1):
                        col = c['w'] if dx < 0 else c['F'] if dx == 0 else c['f']
                        if abs(dx) == half:
                            col = OUTLINE
                        img.set(10 + dx, y, col)
                img.set(10, 1, OUTLINE)
                img.set(9, 6 + (i % 3) * 2, c['w'])
        else:
            # a lava vent in the wall: a glowing slot, drips falling from it
            for y in range(4, 10):
                for x in range(5, 15):
                    edge_px = x in (5, 14) or y in (4, 9)
                    img.set(x, y, OUTLINE if edge_px else (c['F'] if 6 < y < 8 and (x + i) % 3 else c['f']))
            for x in range(6, 14):
                img.set(x, 10, c['Y'])
            dy = 11 + i * 2
            img.set(8, dy, c['f'])
            img.set(8, dy + 1, c['F'])
            img.set(12, 11 + ((i + 2) % 4) * 2, c['f'])
            for (x, y) in ((3, 6), (16, 6), (4, 3), (15, 3)):
                if (x + i) % 2:
                    img.set(x, y, c['f'])
        frames.append(img)
    return frames


# ---------------------------------------------------------------- door, carved block, pillars

def door_tiles(look, temple_door):
    """Slots 16 and 17: the Temple's lit archway (temple_door() gives its two cells) in the look's
    frame colours."""
    c = LOOKS[look]
    frame = {
        "Incan": (c['y'], c['Y']),
        "Pyramid": (c['l'], c['s']),
        "Atlantis": (c['y'], c['Y']),
        "Volcano": (c['l'], c['s']),
        "Crystal": (c['t2'], c['t1']),
    }[look]
    light = {
        "Atlantis": (c['F'], c['f'], c['w'], c['Y']),
        "Crystal": (c['F'], c['f'], c['w'], c['t0']),
    }.get(look, (P['F'], P['f'], P['w'], P['N']))
    mapping = {P['y']: frame[0], P['Y']: frame[1], P['F']: light[0], P['w']: light[2], P['N']: light[3],
               P['h']: c['h'], P['l']: c['l'], P['m']: c['m']}
    top, bottom = temple_door()
    return top.recoloured(mapping), bottom.recoloured(mapping)


GLYPHS = {
    # a sun face
    "Incan": [
        "...k.k.k...",
        "k..kyyyk..k",
        ".kkyYyYykk.",
        "..yykyky y.",
        "kkyyyyyyykk",
        "..yykkkyy..",
        ".kkyyyyykk.",
        "k..kyyyk..k",
        "...k.k.k...",
    ],
    # a looped cross
    "Pyramid": [
        "...kkkk....",
        "..kyYYyk...",
        "..ky..yk...",
        "..kyYYyk...",
        "kkkkyykkkk.",
        "kyyyyyyyyk.",
        "kkkkyykkkk.",
        "...kyyk....",
        "...kyyk....",
    ],
    # a trident
    "Atlantis": [
        "ky.ky.kyk..",
        "ky.ky.kyk..",
        "kyykyykyk..",
        ".kyyyyyk...",
        "..kkyykk...",
        "....ky.....",
        "....ky.....",
        "....ky.....",
        "....kk.....",
    ],
    # a flame
    "Volcano": [
        "....y......",
        "...yy......",
        "..yYy..y...",
        "..yYYy.yy..",
        ".yYyYYyYy..",
        ".yYyyYYYy..",
        ".yYyyyYYy..",
        "..yYyyYy...",
        "...yyyy....",
    ],
    # a cut gem
    "Crystal": [
        "..kkkkkk...",
        ".kyYyyYyk..",
        "kyyYyyYyyk.",
        "kkkkkkkkkk.",
        ".kyyYYyyk..",
        "..kyYYyk...",
        "...kyyk....",
        "....kk.....",
        "...........",
    ],
}


def carved_block(img, x0, y0, look):
    """Slot 18: a framed block with the look's sign carved in its accent colour."""
    c = LOOKS[look]
    ground_tile(img, x0, y0, look, False, True, True, True, 99)
    for y in range(1, TILE - 1):
        img.set(x0 + 1, y0 + y, OUTLINE)
        img.set(x0 + TILE - 2, y0 + y, OUTLINE)
    for x in range(TILE):
        img.set(x0 + x, y0, OUTLINE)
    for y in range(2, TILE - 2):
        for x in range(2, TILE - 2):
            img.set(x0 + x, y0 + y, c['s'] if (x + y) % 7 else c['a'])
    pal = {'k': OUTLINE, 'y': c['y'], 'Y': c['Y']}
    rows = [r.replace(' ', '.') for r in GLYPHS[look]]
    img.blit(from_grid(rows, pal), x0 + 5, y0 + 5)


def pillar(img, x0, y0, look, part):
    """Slots 20-22: a column for the back of the scene (no collision): a tapering stone post,
    a painted lotus column, a fluted marble column, a basalt hexagon, a crystal shaft."""
    c = LOOKS[look]
    bands = [OUTLINE, c['h'], c['l'], c['l'], c['m'], c['m'], c['m'], c['s'], c['s'], OUTLINE]
    if look == "Atlantis":
        bands = [OUTLINE, c['h'], c['l'], c['m'], c['h'], c['l'], c['m'], c['h'], c['s'], OUTLINE]
    if look == "Crystal":
        # muted, so the shaft reads as a back decoration and not as a wall to dash into
        bands = [OUTLINE, c['h'], c['l'], c['l'], mix(c['l'], c['t0'], 0.5), c['m'], c['m'], c['s'], c['a'], OUTLINE]
    if look == "Volcano":
        bands = [OUTLINE, c['l'], c['m'], c['m'], c['s'], c['s'], c['s'], c['a'], c['a'], OUTLINE]
    for y in range(TILE):
        for i, col in enumerate(bands):
            x = 5 + i
            if look == "Pyramid" and y % 10 in (3, 4) and 0 < i < 9:
                col = c['y'] if y % 10 == 3 else rgb("c8403a")
            if look == "Volcano" and i == 4 and (y * 5) % 13 < 2:
                col = c['f']
            img.set(x0 + x, y0 + y, col)
    if part == 'top':
        if look in ("Incan", "Volcano"):
            cuts = [6, 4, 5, 2, 3, 1, 4, 5, 3, 6] if look == "Incan" else [3, 2, 1, 1, 0, 0, 1, 1, 2, 3]
            for i, cut in enumerate(cuts):
                for y in range(0, cut):
                    img.set(x0 + 5 + i, y0 + y, CLEAR)
                img.set(x0 + 5 + i, y0 + cut, OUTLINE)
        elif look == "Crystal":
            for i in range(10):
                cut = 6 - min(i, 9 - i) * 2 if i not in (4, 5) else 0
                for y in range(0, max(0, cut)):
                    img.set(x0 + 5 + i, y0 + y, CLEAR)
                img.set(x0 + 5 + i, y0 + max(0, cut), OUTLINE)
        else:
            # a capital: lotus flare (Pyramid) or a volute block (Atlantis)
            for y in range(0, 7):
                for x in range(2, 18):
                    inside = abs(x - 9.5) < 4 + (7 - y) * 0.7 if look == "Pyramid" else True
                    if not inside:
                        img.set(x0 + x, y0 + y, CLEAR)
                        continue
                    col = c['l'] if y < 3 else c['m']
                    if look == "Pyramid" and y in (4, 5):
                        col = rgb("3ea890") if x % 3 else c['y']
                    if x in (2, 17) or y in (0, 6):
                        col = OUTLINE
                    img.set(x0 + x, y0 + y, col)
            if look == "Atlantis":
                for cx in (4, 15):
                    img.set(x0 + cx, y0 + 3, c['s'])
                    img.set(x0 + cx, y0 + 2, c['h'])
    if part == 'base':
        for y in range(14, 20):
            for x in range(2, 18):
                col = c['l'] if y == 15 else c['m']
                if look == "Crystal":
                    col = c['m'] if y == 15 else c['s']
                if x in (2, 17) or y in (14, 19):
                    col = OUTLINE
                elif y == 18:
                    col = c['s']
                img.set(x0 + x, y0 + y, col)


# ---------------------------------------------------------------- decoration slots 24-27

def ceiling_decoration(look):
    """Slot 24, hanging from the cell's top: knotted cords, an oil lamp on cords, a shell garland,
    a rounded stalactite, a cluster of blunt crystal stubs."""
    c = LOOKS[look]
    img = Image(TILE, TILE)
    if look == "Incan":
        # a cord with knotted strings hanging from it
        for x in range(3, 17):
            img.set(x, 1, rgb("8a5a34"))
            img.set(x, 0, OUTLINE)
        for i, x in enumerate(range(4, 17, 3)):
            length = 8 + (i * 5) % 7
            for y in range(2, length):
                img.set(x, y, (c['y'], rgb("d8443c"), rgb("3e8f8a"), c['h'], c['y'])[i])
            for k in (5, length - 1):
                img.set(x - 1, k, OUTLINE)
                img.set(x + 1, k, OUTLINE)
    elif look == "Pyramid":
        # an oil lamp: a shallow bronze bowl with its flame, on three cords spreading from a ring
        # under the ceiling (no weight at the end of a line, no point under it)
        img.set(9, 0, OUTLINE)
        img.set(10, 0, OUTLINE)
        for y in range(1, 9):
            for x in (10 - (y * 6) // 8, 10, 10 + (y * 6) // 8):
                img.set(x, y, c['Y'])
        for x in range(3, 18):
            img.set(x, 9, OUTLINE if x in (3, 17) else c['y'])
            if 4 <= x <= 16:
                img.set(x, 10, OUTLINE if x in (4, 16) else c['Y'])
        for x in range(5, 16):
            img.set(x, 11, OUTLINE)
        for x, y in ((9, 8), (10, 8), (11, 8), (10, 7)):
            img.set(x, y, c['F'])
    elif look == "Atlantis":
        for x in range(2, 18):
            img.set(x, 0, OUTLINE)
            img.set(x, 1, c['Y'])
        # a garland of shells on a cord swagged under the rod: nothing at the end of a line
        def sag(x):
            return 2 + int(round(6 * math.sin((x - 2) * math.pi / 15)))
        for x in range(2, 18):
            img.set(x, sag(x), c['h'])
            img.set(x, sag(x) + 1, OUTLINE)
        for x in (5, 10, 15):
            for dx in (-1, 0, 1):
                img.set(x + dx, sag(x) - 1, c['y'] if dx < 1 else c['Y'])
                img.set(x + dx, sag(x), c['y'])
    elif look == "Volcano":
        # a rounded lump of rock, narrowing in steps to a blunt foot: no point, nothing falling
        for y in range(0, 12):
            step = min(2, y // 4)
            left, right = 6 + step, 13 - step
            for x in range(left, right + 1):
                col = c['m'] if x < 10 else c['s']
                if x in (left, right) or y == 11:
                    col = OUTLINE
                img.set(x, y, col)
        for x in (6, 13):
            img.set(x, 3, CLEAR)
        for x in (7, 12):
            img.set(x, 7, CLEAR)
    else:
        # a cluster of blunt crystal stubs under a lip of rock
        for x in range(2, 18):
            img.set(x, 0, OUTLINE)
            img.set(x, 1, c['s'])
        crystal_stubs(img, c, ((3, 8), (8, 12), (12, 7)))
    return img


def floor_decoration(look):
    """Slot 25, standing on the cell's bottom: a clay pot, a jar, a clam with its pearl, a rock
    with a glowing core, a cluster of blunt crystals."""
    c = LOOKS[look]
    img = Image(TILE, TILE)
    if look in ("Incan", "Pyramid"):
        body, dark, band = (rgb("c27a58"), rgb("8a5a34"), c['y']) if look == "Incan" else (c['l'], c['s'], c['y'])
        for y in range(6, 20):
            t = (y - 6) / 13
            half = 3 + int(round(4 * math.sin(t * math.pi)))
            if y < 8:
                half = 3
            for dx in range(-half, half):
                col = body if dx < 0 else dark
                if dx in (-half, half - 1) or y == 19:
                    col = OUTLINE
                elif y in (11, 12):
                    col = band if (dx % 2 or look == "Pyramid") else OUTLINE
                img.set(10 + dx, y, col)
        for dx in range(-4, 4):
            img.set(10 + dx, 5, OUTLINE)
        if look == "Pyramid":
            for dx in range(-2, 2):
                img.set(10 + dx, 3, OUTLINE)
                img.set(10 + dx, 4, c['y'])
    elif look == "Atlantis":
        for y in range(12, 20):
            for x in range(3, 17):
                d = ((x - 9.5) / 7) ** 2 + ((y - 19) / 7) ** 2
                if d < 1:
                    col = c['l'] if (x % 3) else c['m']
                    if d > 0.75 or y == 19:
                        col = OUTLINE
                    img.set(x, y, col)
        for y in range(7, 12):
            for x in range(4, 16):
                if ((x - 9.5) / 6) ** 2 + ((y - 12) / 5) ** 2 < 1:
                    img.set(x, y, OUTLINE if y == 7 or x in (4, 15) else c['h'])
        for (x, y) in ((9, 11), (10, 11), (9, 12), (10, 12)):
            img.set(x, y, c['y'])
        img.set(9, 11, rgb("ffffff"))
    elif look == "Volcano":
        for y in range(8, 20):
            for x in range(2, 18):
                d = ((x - 9.5) / 8) ** 2 + ((y - 19) / 11) ** 2
                if d < 1:
                    col = c['m'] if x < 10 else c['s']
                    if d > 0.8 or y == 19:
                        col = OUTLINE
                    img.set(x, y, col)
        for (x, y) in ((9, 12), (10, 13), (11, 14), (8, 14), (10, 15), (12, 16)):
            img.set(x, y, c['F'] if (x + y) % 2 else c['f'])
    else:
        # blunt crystals with rounded caps: the spikes alone are pointed
        for cx, w, h in ((5, 6, 8), (15, 6, 7), (10, 8, 13)):
            crystal.blunt_crystal(img, cx, 19, w, h, c['w'], c['y'], c['Y'])
    return img


def wall_decoration(look, which):
    """Slots 26 and 27, for open wall: the Incan sun disc and stepped niche, the Pyramid
    cartouche and painted eye band, the Atlantis round window and wave frieze, the Volcano
    glowing crack and horned mask, the Crystal wall crystal and rune tablet."""
    c = LOOKS[look]
    img = Image(TILE, TILE)
    cx, cy = 9.5, 9.5
    if (look, which) in (("Incan", 0), ("Atlantis", 0)):
        for y in range(TILE):
            for x in range(TILE):
                d = math.hypot(x - cx, y - cy)
                if look == "Incan":
                    ray = d < 9.5 and (int(math.degrees(math.atan2(y - cy, x - cx)) + 360) // 30) % 2 == 0
                    if d < 5.5:
                        img.set(x, y, OUTLINE if d > 4.6 else (c['y'] if d < 3 else c['Y']))
                    elif ray and d > 6.5:
                        img.set(x, y, c['Y'] if d > 8.5 else c['y'])
                elif look == "Atlantis":
                    if d < 8.5:
                        col = OUTLINE if d > 7.6 else c['y'] if d > 6.5 else (c['f'] if d > 3 else c['F'])
                        if d <= 6.5 and (abs(x - cx) < 0.6 or abs(y - cy) < 0.6):
                            col = c['Y']
                        img.set(x, y, col)

    elif look == "Incan":
        # a trapezoid niche, darker inside, stepped frame
        for y in range(2, 19):
            half = 4 + (y - 2) // 5
            for x in range(int(cx - half - 2), int(cx + half + 3)):
                inner = abs(x - cx) < half
                img.set(x, y, c['a'] if inner else c['l'] if x < cx else c['s'])
            img.set(int(cx - half - 3), y, OUTLINE)
            img.set(int(cx + half + 3), y, OUTLINE)
        for x in range(3, 17):
            img.set(x, 1, OUTLINE)
            img.set(x, 19, OUTLINE)
        img.set(9, 15, c['y'])
        img.set(10, 15, c['y'])
    elif look == "Pyramid" and which == 0:
        # a cartouche with invented signs
        for y in range(1, 19):
            for x in range(5, 15):
                edge_px = x in (5, 14) or y in (1, 18)
                img.set(x, y, OUTLINE if edge_px else c['h'])
        signs = [(7, 3, "yy.y"), (7, 6, ".YY."), (7, 9, "y..y"), (7, 12, "YYYY"), (7, 15, ".y.y")]
        for x0, y0, pattern in signs:
            for i, ch in enumerate(pattern):
                if ch != '.':
                    col = c['y'] if ch == 'y' else rgb("c8403a")
                    img.set(x0 + i + 1, y0, col)
                    img.set(x0 + i + 1, y0 + 1, col)
    elif look == "Pyramid":
        # a painted band with an eye
        for x in range(TILE):
            for y in range(5, 15):
                img.set(x, y, rgb("3ea890") if y in (5, 14) else c['l'])
            img.set(x, 4, OUTLINE)
            img.set(x, 15, OUTLINE)
        for x in range(4, 16):
            d = abs(x - 9.5)
            top = 10 - int(3 - d / 2.5)
            bot = 10 + int(2 - d / 3)
            img.set(x, top, OUTLINE)
            img.set(x, bot, OUTLINE)
            for y in range(top + 1, bot):
                img.set(x, y, c['w'])
        for (x, y) in ((9, 9), (10, 9), (9, 10), (10, 10)):
            img.set(x, y, c['y'])
        for y in range(12, 14):
            img.set(8 - (y - 12), y, OUTLINE)
    elif look == "Atlantis":
        # a wave frieze
        for x in range(TILE):
            for y in range(6, 14):
                img.set(x, y, c['l'])
            img.set(x, 5, OUTLINE)
            img.set(x, 14, OUTLINE)
            wave = 10 + int(round(2.5 * math.sin(x * math.pi / 5)))
            img.set(x, wave, c['Y'])
            img.set(x, wave + 1, c['y'])
    elif look == "Volcano" and which == 0:
        rng = random.Random(26)
        x = 10
        for y in range(1, 19):
            x = max(4, min(15, x + rng.choice((-1, 0, 1))))
            img.set(x - 1, y, OUTLINE)
            img.set(x, y, c['F'] if y % 3 else c['w'])
            img.set(x + 1, y, c['f'])
            img.set(x + 2, y, OUTLINE)
            if y in (6, 12):
                for k in range(1, 4):
                    img.set(x + 2 + k, y + k // 2, c['f'])
    elif look == "Volcano":
        # a horned mask
        for y in range(3, 18):
            for x in range(4, 16):
                d = ((x - 9.5) / 6) ** 2 + ((y - 9.5) / 8) ** 2
                if d < 1:
                    img.set(x, y, OUTLINE if d > 0.78 else c['m'] if x < 10 else c['s'])
        for i in range(4):
            img.set(3 - i // 2, 5 - i, c['h'])
            img.set(16 + i // 2, 5 - i, c['h'])
        for ex in (7, 11):
            img.set(ex, 8, c['F'])
            img.set(ex + 1, 8, c['f'])
        for x in range(7, 13):
            img.set(x, 13, c['f'] if x % 2 else OUTLINE)
    elif look == "Crystal" and which == 1:
        # a tall stone tablet with runes cut into it, in the cave's stone: square-cornered and dull,
        # nothing round or bright that would read as a target or a thing to pick up
        for y in range(2, 19):
            for x in range(5, 15):
                col = c['s'] if x in (5, 14) or y in (2, 18) else c['m'] if x < 10 else c['s']
                img.set(x, y, col)
        for x0, y0, strokes in ((7, 4, ((0, 0), (0, 1), (0, 2), (1, 1), (2, 0), (2, 1), (2, 2))),
                                (7, 9, ((0, 0), (1, 0), (2, 0), (1, 1), (1, 2))),
                                (7, 13, ((0, 0), (0, 1), (1, 2), (2, 1), (2, 0)))):
            for dx, dy in strokes:
                img.set(x0 + dx + 1, y0 + dy, c['a'])
    else:
        # a vein of crystal grown into the wall: a few dull, slanting facets in a rough patch of
        # the cave's stone, taller than wide and with no glint, so that it reads as part of the
        # wall and not as a thing to pick up
        rng = random.Random(2626)
        for y in range(3, 18):
            half = 3 + (y in (8, 9, 10, 11))
            mid = 8 + (y * 2) // 7
            for x in range(mid - half, mid + half):
                img.set(x, y, c['m'] if rng.random() < 0.6 else c['s'])
        for x0, y0, length in ((7, 6, 6), (9, 8, 7), (11, 5, 4)):
            for k in range(length):
                img.set(x0 + k // 3, y0 + k, c['l'])
                img.set(x0 + k // 3 + 1, y0 + k, c['a'] if k % 2 else c['l'])
    return img


# ---------------------------------------------------------------- the tileset

def tileset(look, temple_door):
    """The sheet (8 x 4 cells), the light's frame strip of one look and, in a look with a warning
    hue, the spikes' frame strip (else None). There the decorations and the light are calmed: no
    outline, no bright glow (warning.calm)."""
    across, down = 8, 4
    sheet = Image(across * TILE, down * TILE)

    def cell(i):
        return (i % across) * TILE, (i // across) * TILE

    layout = [
        (True, True, False, False), (True, False, False, False), (True, False, True, False),
        (False, True, False, False), (False, False, False, False), (False, False, True, False),
        (False, True, False, True), (False, False, False, True), (False, False, True, True),
    ]
    for i, (top, left, right, bottom) in enumerate(layout):
        x, y = cell(i)
        ground_tile(sheet, x, y, look, top, left, right, bottom, 10 + i, inner=(i == 4))
    for i, part in zip((9, 10, 11), ('left', 'middle', 'right')):
        x, y = cell(i)
        platform_tile(sheet, x, y, look, part)
    calm = (lambda img: warning.calm(img, look)) if look in warning.WARNING else (lambda img: img)
    x, y = cell(12)
    sheet.blit(spikes_image(look), x, y)
    x, y = cell(13)
    sheet.blit(calm(hanging(look)), x, y)
    x, y = cell(14)
    sheet.blit(calm(tufts(look)), x, y)
    light = [calm(f) for f in light_frames(look)]
    x, y = cell(15)
    sheet.blit(light[0], x, y)
    door_top, door_bottom = door_tiles(look, temple_door)
    x, y = cell(16)
    sheet.blit(door_top, x, y)
    x, y = cell(17)
    sheet.blit(door_bottom, x, y)
    x, y = cell(18)
    carved_block(sheet, x, y, look)
    x, y = cell(19)
    ground_tile(sheet, x, y, look, True, True, True, True, 77)
    for i, part in zip((20, 21, 22), ('top', 'middle', 'base')):
        x, y = cell(i)
        pillar(sheet, x, y, look, part)
    x, y = cell(23)
    ground_tile(sheet, x, y, look, True, False, False, True, 55)
    for i, img in ((24, ceiling_decoration(look)), (25, floor_decoration(look)),
                   (26, wall_decoration(look, 0)), (27, wall_decoration(look, 1))):
        x, y = cell(i)
        sheet.blit(calm(img), x, y)
    if look == "Volcano":
        # the volcano's stone glows nowhere: its walls, floors, slabs and pillars keep their
        # outline but lose their embers (the spikes and the lit exit stay as drawn)
        for i in range(across * down):
            if i not in (12, 16, 17):
                x, y = cell(i)
                sheet.blit(warning.calm(cell_of(sheet, i), look, outline=False), x, y)
    spikes = strip(spikes_frames(look)) if look in warning.WARNING else None
    return sheet, strip(light), spikes


def cell_of(sheet, i):
    img = Image(TILE, TILE)
    x0, y0 = (i % 8) * TILE, (i // 8) * TILE
    for y in range(TILE):
        for x in range(TILE):
            img.px[y][x] = sheet.get(x0 + x, y0 + y)
    return img


# ---------------------------------------------------------------- backdrops

def ridge(x, width, parts):
    """A height that wraps around the image width: a sum of whole-period sines."""
    return sum(a * math.sin(2 * math.pi * (k * x / width) + ph) for (k, a, ph) in parts)


def sky(img, colours, top, bottom, seed):
    """Bands of colour from top to bottom, one checkered row at each border."""
    n = len(colours)
    rows = (bottom - top) / (n - 1)
    for y in range(top, bottom):
        t = (y - top) / rows
        i = min(n - 2, int(t))
        f = t - i
        for x in range(img.width):
            if abs(f - 0.5) * rows < 0.5:
                pick = colours[i + (x + y) % 2]
            else:
                pick = colours[i + 1] if f > 0.5 else colours[i]
            img.set(x, y, pick)


def fill_below(img, heights, colour, rim=None):
    for x, top in enumerate(heights):
        for y in range(max(0, int(top)), H):
            img.set(x, y, colour)
        if rim is not None and 0 <= int(top) < H:
            img.set(x, int(top), rim)


def backdrop_incan(c):
    img = Image(W, H)
    # night above, the dusk's warm glow only low down, where it shows in the valleys
    sky(img, c['sky'][:3], 0, 80, 1)
    sky(img, c['sky'][2:], 80, 120, 1)
    rng = random.Random(11)
    for _ in range(40):
        img.set(rng.randrange(W), rng.randrange(0, 50), P['C'])
    # clouds drifting over the peaks
    for cx, cy, n in ((40, 40, 5), (150, 28, 7), (260, 50, 4)):
        for i in range(n):
            img.fill_rect(cx + i * 7 - (i % 2) * 3, cy - (i % 3), 12, 3, mix(c['sky'][3], P['w'], 0.3))
    # far snowy peaks
    far = [74 + ridge(x, W, [(2, 18, 0.2), (5, 9, 1.4), (9, 4, 0.5)]) - abs(((x * 3) % 80) - 40) * 0.5
           for x in range(W)]
    fill_below(img, far, c['far'])
    for x, top in enumerate(far):
        for y in range(int(top), int(top) + 4):
            if (x + y) % 3 and top < 70:
                img.set(x, y, mix(c['far'], P['w'], 0.6))
    # terraced green hills: horizontal steps
    mid = [112 + ridge(x, W, [(1, 10, 1.0), (3, 6, 0.2)]) for x in range(W)]
    fill_below(img, mid, c['mid'])
    for x, top in enumerate(mid):
        for y in range(int(top), H):
            if (y - 110) % 7 == 0:
                img.set(x, y, mix(c['mid'], c['near2'], 0.5))
    # a far stepped city on the ridge, hazy, so that it never reads as a block of the level
    for bx in (198, 210, 224, 236, 250):
        top = int(mid[bx]) - 7 - (bx % 3) * 2
        img.fill_rect(bx, top, 9, int(mid[bx]) - top + 4, mix(c['mid'], c['far'], 0.55))
        img.fill_rect(bx - 1, top - 2, 11, 2, mix(c['far'], P['n'], 0.35))
        img.fill_rect(bx + 3, top + 3, 2, 3, mix(c['mid'], c['a'], 0.5))
    # the near slope of jungle
    near = [146 + ridge(x, W, [(4, 5, 0.0), (11, 3, 1.7), (23, 2, 0.4)]) for x in range(W)]
    fill_below(img, near, c['near'], c['near2'])
    return img


def backdrop_pyramid(c):
    img = Image(W, H)
    sky(img, c['sky'], 0, 130, 2)
    # the setting sun
    sx, sy, sr = 220, 100, 26
    for y in range(sy - sr, sy + 1):
        for x in range(sx - sr, sx + sr + 1):
            d = math.hypot(x - sx, y - sy)
            if d < sr and not (y > sy - 14 and (y - sy) % 4 == 0):
                img.set(x, y, mix(P['F'], c['sky'][4], d / sr * 0.6))
    # pyramids on the horizon
    for px, base, half, col in ((70, 122, 58, c['far']), (150, 124, 34, c['mid']), (300, 120, 44, c['far'])):
        for y in range(base - half, base + 1):
            w = (y - (base - half))
            for x in range(px - w, px + w + 1):
                lit = x < px
                img.set(x % W, y, mix(col, c['h'], 0.25) if lit else col)
    # dunes in front
    far = [126 + ridge(x, W, [(2, 5, 0.4), (5, 3, 1.0)]) for x in range(W)]
    fill_below(img, far, mix(c['mid'], c['near'], 0.5))
    near = [150 + ridge(x, W, [(1, 8, 2.0), (3, 4, 0.3), (7, 2, 1.1)]) for x in range(W)]
    fill_below(img, near, c['near'], c['near2'])
    for x in range(W):
        for y in range(int(near[x]) + 3, H, 6):
            if (x + y * 3) % 9 < 4:
                img.set(x, y, c['near2'])
    # a pair of palms
    for px in (30, 262):
        top = int(near[px]) - 30
        for y in range(top, int(near[px]) + 1):
            img.set(px + (y - top) // 10, y, c['a'])
            img.set(px + 1 + (y - top) // 10, y, c['a'])
        for ang in range(0, 360, 45):
            for r in range(1, 12):
                a = math.radians(ang)
                img.set(int(px + math.cos(a) * r), int(top + math.sin(a) * r * 0.5 + r * r * 0.03), c['a'])
    return img


def backdrop_atlantis(c):
    img = Image(W, H)
    sky(img, c['sky'], 0, H, 3)
    # rays of light from the surface
    for rx in (40, 120, 200, 280):
        for y in range(0, 130):
            x0 = rx + y // 3
            for x in range(x0, x0 + 8 - y // 20):
                if (x + y) % 2 == 0:
                    img.set(x % W, y, mix(img.get(x % W, y), c['F'], 0.25))
    # a sunken city: domes and columns
    far = [120 + ridge(x, W, [(2, 6, 0.7), (5, 3, 0.1)]) for x in range(W)]
    fill_below(img, far, c['far'])
    for dx, r in ((60, 24), (180, 32), (270, 18)):
        base = int(far[dx])
        for y in range(base - r, base):
            for x in range(dx - r, dx + r):
                if math.hypot(x - dx, y - base) < r:
                    img.set(x % W, y, c['far'])
        for k in range(-r + 4, r - 3, 8):
            img.fill_rect((dx + k) % W, base - 2, 3, 14, c['mid'])
    for px, ph in ((110, 40), (124, 26), (230, 34), (312, 44)):
        base = int(far[px])
        img.fill_rect(px, base - ph, 7, ph + 20, c['mid'])
        img.fill_rect(px - 2, base - ph - 3, 11, 3, c['mid'])
    # sea floor with kelp
    near = [156 + ridge(x, W, [(3, 4, 0.3), (8, 2, 1.9)]) for x in range(W)]
    fill_below(img, near, c['near'])
    rng = random.Random(31)
    for kx in range(6, W, 23):
        h = rng.randrange(20, 46)
        for y in range(h):
            sway = int(round(math.sin(y * 0.25 + kx) * 2))
            img.set((kx + sway) % W, int(near[kx]) - y, c['near2'])
            img.set((kx + sway + 1) % W, int(near[kx]) - y, c['near2'])
    # bubbles
    for _ in range(26):
        bx, by = rng.randrange(W), rng.randrange(10, 150)
        img.set(bx, by, c['F'])
        if rng.random() < 0.4:
            img.set(bx + 1, by - 1, c['w'])
    return img


def backdrop_volcano(c):
    """The volcano far off under a red sky; its lava runs dull and dark, so that nothing behind
    the rooms glows like the lava that kills in them."""
    img = Image(W, H)
    dull, dim, dark = warning.SCENERY["Volcano"]['glow']
    sky(img, c['sky'], 0, 140, 4)
    rng = random.Random(41)
    vx, vtop = 160, 62
    # the plume of smoke over the crater, leaning with the wind
    for i in range(9):
        cx, cy, r = vx + i * 9, vtop - 8 - i * 7, 7 + i * 2
        for y in range(cy - r, cy + r):
            for x in range(cx - r, cx + r):
                if (x - cx) ** 2 + (y - cy) ** 2 < r * r and (x + y) % 2 == 0:
                    img.set(x % W, y, mix(c['sky'][1], c['l'], 0.25))
    for _ in range(8):
        cx, cy, r = rng.randrange(W), rng.randrange(5, 50), rng.randrange(6, 12)
        for y in range(cy - r, cy + r):
            for x in range(cx - 2 * r, cx + 2 * r):
                if ((x - cx) / 2) ** 2 + (y - cy) ** 2 < r * r and (x + y) % 2 == 0:
                    img.set(x % W, y, mix(c['sky'][0], c['sky'][1], 0.6))
    # the cone, its glowing crater and the lava running down its flanks
    cone = []
    for x in range(W):
        d = min(abs(x - vx), W - abs(x - vx))
        cone.append(min(vtop + max(0, d - 10) * 1.45 + ridge(x, W, [(17, 1.5, 0.3)]),
                        112 + ridge(x, W, [(3, 6, 0.2), (7, 3, 1.3)])))
    fill_below(img, cone, c['far'])
    for x in range(W):
        d = min(abs(x - vx), W - abs(x - vx))
        if 10 < d < 50 and cone[x] < 110 and (x < vx or d < 26):
            img.set(x, int(cone[x]), mix(c['far'], dim, 0.35))
    for x in range(vx - 9, vx + 10):
        img.set(x, vtop - 1, dim)
        img.set(x, vtop, dull)
        img.set(x, vtop + 1, dim)
    # one long stream meandering down the left flank, a short one on the right
    for sx, side, end, width in ((vx - 5, -1, 128, 2), (vx + 6, 1, 94, 1)):
        x = float(sx)
        for y in range(vtop + 1, end):
            x += side * (0.35 + 0.45 * math.sin(y * 0.15 + sx)) + 0.3 * math.sin(y * 0.5)
            for k in range(width):
                img.set(int(x) + k, y, dim if (y + k) % 6 else dark)
    # sparks over the crater
    for _ in range(30):
        a = rng.uniform(math.pi * 1.1, math.pi * 1.9)
        r = rng.uniform(4, 30)
        img.set(int(vx + math.cos(a) * r), int(vtop + math.sin(a) * r), dull if rng.random() < 0.5 else dim)
    mid = [128 + ridge(x, W, [(2, 6, 1.0), (5, 4, 0.4), (13, 2, 0.1)]) for x in range(W)]
    fill_below(img, mid, c['mid'], mix(c['mid'], dim, 0.3))
    # the lava river at the foot
    for x in range(W):
        y = int(150 + ridge(x, W, [(2, 2, 0.4), (5, 1, 1.1)]))
        for yy in range(y, y + 4):
            img.set(x, yy, dark if (x + yy) % 5 else dim)
    near = [158 + ridge(x, W, [(4, 4, 0.2), (9, 3, 1.2), (21, 2, 0.6)]) for x in range(W)]
    fill_below(img, near, c['near'])
    for _ in range(40):
        img.set(rng.randrange(W), rng.randrange(60, 140), dim)
    return img


def backdrop_crystal(c):
    img = Image(W, H)
    sky(img, c['sky'], 0, H, 5)
    rng = random.Random(51)
    glow = c['near2']
    # giant crystals standing in the cavern, a soft glow around each
    for cx, base, h, half in ((30, 150, 90, 14), (118, 156, 60, 10), (196, 150, 110, 16),
                              (268, 156, 70, 11), (318, 150, 50, 8)):
        gx, gy, rx, ry = cx, base - h * 0.45, half + 12, h * 0.6
        for y in range(int(gy - ry), int(gy + ry)):
            for x in range(int(gx - rx), int(gx + rx)):
                d = ((x - gx) / rx) ** 2 + ((y - gy) / ry) ** 2
                if d < 1 and (x + y) % 2 == 0 and rng.random() > d:
                    img.set(x % W, y, mix(img.get(x % W, y), glow, 0.18))
        for dy in range(h):
            y = base - dy
            w = half if dy < h - half * 2 else max(0, (h - dy) // 2)
            for dx in range(-w, w + 1):
                col = mix(c['far'], glow, 0.3) if dx < -w // 3 else c['far'] if dx < w // 2 else c['mid']
                if abs(dx) == w:
                    col = mix(c['far'], glow, 0.6)
                img.set((cx + dx) % W, y, col)
            if dy % 9 == 4:
                img.set((cx - w // 2) % W, y, mix(c['far'], P['w'], 0.5))
    # the cavern roof with its stalactites, and the floor
    roof = [20 + ridge(x, W, [(3, 6, 0.1), (8, 4, 1.3), (17, 3, 0.8)]) for x in range(W)]
    rim = mix(c['near'], c['far'], 0.6)
    for x, bottom in enumerate(roof):
        for y in range(0, int(bottom)):
            img.set(x, y, c['near'])
        img.set(x, int(bottom), rim)
    for sx in range(8, W, 17):
        length = rng.randrange(10, 30)
        top = int(roof[sx])
        for dy in range(length):
            w = max(0, (length - dy) // 5)
            for dx in range(-w, w + 1):
                img.set((sx + dx) % W, top + dy, rim if abs(dx) == w else c['near'])
    floor = [156 + ridge(x, W, [(2, 5, 0.5), (7, 3, 1.1)]) for x in range(W)]
    fill_below(img, floor, c['near'], rim)
    # glints and floating motes
    for _ in range(60):
        x, y = rng.randrange(W), rng.randrange(30, 150)
        img.set(x, y, glow if rng.random() < 0.5 else P['w'])
    return img


BACKDROPS = {
    "Incan": backdrop_incan, "Pyramid": backdrop_pyramid, "Atlantis": backdrop_atlantis,
    "Volcano": backdrop_volcano, "Crystal": backdrop_crystal,
}


# ---------------------------------------------------------------- boards and halls

def wall_texture(look, dim):
    """The look's stone over the whole screen, dimmed towards its deepest colour."""
    c = LOOKS[look]
    img = Image(W, H)
    for cy in range(0, H, TILE):
        for cx in range(0, W, TILE):
            masonry(img, cx, cy, look, True, 300 + cx + cy)
    out = Image(W, H)
    out.px = [[mix(p, c['a'], dim) for p in row] for row in img.px]
    return out


def level_select_board(look, sheet):
    """The level-select board of the look's temple: the board of level numbers and title, on
    the look's own stone."""
    c = LOOKS[look]
    board = frontend.level_select_screen(c['title'])
    bricks = {P['a'], P['s'], P['m']}
    out = wall_texture(look, 0.35)
    for y in range(H):
        for x in range(W):
            p = board.px[y][x]
            if p not in bricks:
                out.px[y][x] = p
    # the look's pillar with its lights and sign in the left margin, clear of the buttons
    out.blit(cell_of(sheet, 20), 30, 40)
    for y in range(60, 160, TILE):
        out.blit(cell_of(sheet, 21), 30, y)
    out.blit(cell_of(sheet, 22), 30, 160)
    out.blit(cell_of(sheet, 15), 10, 70)
    out.blit(cell_of(sheet, 15), 50, 70)
    out.blit(cell_of(sheet, 18), 30, 20)
    return out


def hall(look, sheet, treasure):
    """The hall of the look's intro (a dark doorway at the back) or ending (the treasure's glow),
    320 x 180: the look's stone wall under a ceiling ledge, two of its pillars with its lights,
    its decorations, its floor from y 132 (the cut-scene hero walks on y 132)."""
    c = LOOKS[look]
    img = wall_texture(look, 0.25)

    def put(slot, x, y):
        img.blit(cell_of(sheet, slot), x, y)

    for x0 in range(0, W, TILE):
        put(7, x0, 0)
    for px in (40, 260):
        put(20, px, 20)
        for y in range(40, 132, TILE):
            put(21, px, y)
        put(22, px, 112)
        put(15, px - 20, 62)
        put(15, px + 20, 62)
    for x, slot in ((100, 24), (150, 24), (300, 24)):
        put(slot, x, 20)
    put(26, 110 if not treasure else 90, 56)
    put(27, 150 if not treasure else 226, 82)
    put(25, 8, 112)
    put(25, 292, 112)
    for x0 in range(0, W, TILE):
        put(1, x0, 132)
        put(4, x0, 152)
        put(4, x0, 172)
    if not treasure:
        put(18, 176, 112)
        put(18, 244, 112)
        for y in range(78, 132):
            for x in range(196, 244):
                if y > 98 or (x - 219.5) ** 2 + (y - 98) ** 2 < 22 ** 2:
                    img.set(x, y, OUTLINE if abs(x - 219.5) < 20 else c['h'])
    else:
        cx, cy = 168, 96
        for y in range(56, 132):
            for x in range(124, 212):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if d2 < 38 ** 2 and (x * 3 + y * 7) % (5 if d2 < 20 ** 2 else 9) == 0:
                    img.set(x, y, c['F'] if d2 < 14 ** 2 else c['y'])
        # a heap of the treasure's gold on the floor under the glow
        for y in range(120, 132):
            half = (y - 118) * 3
            for x in range(cx - half, cx + half):
                img.set(x, y, P['y'] if (x + y) % 3 else P['Y'])
        for x, y in ((cx - 6, 122), (cx + 4, 125), (cx - 14, 129), (cx + 12, 128)):
            img.set(x, y, P['w'])
    return img


def cutscene_pieces(look):
    """{file suffix: image} of the intro's and ending's falling ceiling in the look's stone: the
    slab and the crack (whole "1", cracked "2") and three sizes of rubble, drawn by cutscenes.py in
    the Temple's stone and recoloured."""
    c = LOOKS[look]
    stone = {P['a']: c['a'], P['s']: c['s'], P['m']: c['m'], P['l']: c['l']}
    out = {}
    for name, seed, width in (("slab", 594, 40), ("crack", 1210, 48)):
        out[f"{name}-1"] = cutscenes.ceiling(False, seed, width).recoloured(stone)
        out[f"{name}-2"] = cutscenes.ceiling(True, seed, width).recoloured(stone)
    for i, size in enumerate((8, 6, 5)):
        out[f"rubble-{i + 1}"] = cutscenes.stone(size, 597 + i).recoloured(stone)
    return out


def write(save, temple_door):
    """save(kind, file name, image) for every picture of the five looks; temple_door() gives the
    Temple tileset's two door cells, which each look recolours."""
    for look in ORDER:
        c = LOOKS[look]
        sheet, light, spikes = tileset(look, temple_door)
        save("tilesets", f"{c['file']}.png", sheet)
        save("tilesets", f"{c['file']}-light.png", light)
        if spikes is not None:
            save("tilesets", f"{c['file']}-spikes.png", spikes)
        save("backgrounds", f"{c['file']}-backdrop.png", BACKDROPS[look](c))
        save("backgrounds", f"temple{c['temple']}-level-select.png", level_select_board(look, sheet))
        save("backgrounds", f"{c['file']}-hall.png", hall(look, sheet, False))
        save("backgrounds", f"{c['file']}-treasury.png", hall(look, sheet, True))
        for suffix, img in cutscene_pieces(look).items():
            save("sprites", f"{c['file']}-{suffix}.png", img)


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
