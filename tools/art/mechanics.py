"""The level objects of the water and lava temples: lava sprouters and their blobs, the spike
ball, the minecart, the breakable blocks' pillar (objects.py colours it for its temples) and
their rubble, falling debris of the two temples, the rubble emitters' ceiling cracks and the
temple milestone gems.

    images() -> {file name: Image}

Called by make_art.py; every image is drawn from the game's one palette, and what kills in the
volcano (the blobs, the cart) and the sprouters it comes from are turned to its warning hue.
"""

import random

import warning
from palette import PALETTE as P
from pixpng import Image, from_grid, strip

TILE = 20


def grid(rows):
    return from_grid(rows, P)


SPROUTER_REST = [
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "......kkkkkkkk......",
    ".....kfFffffFfk.....",
    "....kasffffffsak....",
    "...kassaffffassak...",
    "..kasmsssaassmssak..",
    ".kasmlmsssssmlmssak.",
    "kasmlhlmssssmlhlmsak",
    "kassmmmsssssmmmmssak",
    "kkkkkkkkkkkkkkkkkkkk",
]


def sprouter_frames():
    """A cone of dark rock set in the ceiling, its glowing mouth pointing down (it drops its lava
    blobs): resting ("2"), and erupting ("1", the mouth flaring and a column of lava pouring
    under it). Drawn upright and turned over, so that its base is the frame's top row, against
    the ceiling it hangs from."""
    rest = grid(SPROUTER_REST)
    erupting = []
    for height in (4, 9, 11):
        img = Image(TILE, TILE)
        img.blit(rest, 0, 0)
        for y in range(11 - height, 12):
            half = 2 if y > 6 else 1
            for x in range(10 - half - 1, 10 + half + 1):
                img.set(x, y, P['F'] if abs(x - 9.5) < half else P['f'])
        for x in range(6, 14):
            img.set(x, 12, P['F'])
        erupting.append(upside_down(img))
    return strip(erupting), strip([upside_down(rest)])


def upside_down(img):
    out = Image(img.width, img.height)
    for y in range(img.height):
        for x in range(img.width):
            out.set(x, img.height - 1 - y, img.get(x, y))
    return out


LAVA_BLOB = [
    "..kkkk..",
    ".kfFFfk.",
    "kfFwFffk",
    "kfFFfffk",
    "kffffYfk",
    "kfffYffk",
    ".kffffk.",
    "..kkkk..",
]

SPIKE_BALL = [
    "........k.......",
    "........k.......",
    "...k...kmk...k..",
    "....k.kmlmk.k...",
    ".....kaslhsak...",
    "....kasmllmsak..",
    "..kkasmlhlmsakk.",
    "kkmlsmlhhhlmslmk",
    "..kkasmlhlmsakk.",
    "....kasmllmsak..",
    ".....kasmmsak...",
    "....k.kasak.k...",
    "...k...kak...k..",
    "........k.......",
    "........k.......",
    "................",
]


def minecart_frames():
    """A wooden cart on two wheels heaped with glowing ore (it kills at a touch), the wheels
    reaching the frame's bottom row, where it stands on its floor; rolling frames turn the wheels
    and stir the glow."""
    frames = []
    for turn in range(2):
        img = Image(TILE, TILE)
        # the heap over the rim, outlined
        for x in range(2, 18):
            top = 1 + abs(x - 9.5) * 0.4
            for y in range(int(top), 6):
                edge = y == int(top) or x in (2, 17)
                img.set(x, y, P['k'] if edge else P['w'] if (x + y + turn) % 5 == 0 else P['F'] if (x + turn) % 3 else P['f'])
        img.fill_rect(1, 5, 18, 9, P['N'])
        img.fill_rect(2, 6, 16, 7, P['n'])
        for x in range(1, 19):
            img.set(x, 5, P['k'])
            img.set(x, 13, P['k'])
            if x % 5 == 0:
                for y in range(6, 13):
                    img.set(x, y, P['N'])
        for y in range(5, 14):
            img.set(0, y, P['k'])
            img.set(19, y, P['k'])
        for x in range(3, 17):
            img.set(x, 7, P['Y'])
        for cx in (5, 14):
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    if dx * dx + dy * dy <= 5:
                        img.set(cx + dx, 17 + dy, P['k'] if dx * dx + dy * dy > 2 else P['m'])
            img.set(cx, 14, P['k'])  # the axle's bracket under the body
            spoke = (1, 0) if turn == 0 else (0, 1)
            img.set(cx + spoke[0], 17 + spoke[1], P['l'])
            img.set(cx - spoke[0], 17 - spoke[1], P['l'])
        frames.append(img)
    return frames


def block_frames(face, crack, height=2 * TILE):
    """A cut stone pillar that blocks a passage ("1") and the same pillar split by cracks
    ("2")."""
    rng = random.Random(516)
    intact = Image(TILE, height)
    intact.fill_rect(0, 0, TILE, height, P[face])
    for i in range(TILE):
        intact.set(i, 0, P['k'])
        intact.set(i, height - 1, P['k'])
        intact.set(i, 1, P['h'])
        intact.set(i, height - 2, P['s'])
    for i in range(height):
        intact.set(0, i, P['k'])
        intact.set(TILE - 1, i, P['k'])
        if 0 < i < height - 1:
            intact.set(1, i, P['h'])
            intact.set(TILE - 2, i, P['s'])
    for i in range(1, TILE - 1):
        intact.set(i, height // 2, P['s'])
    for _ in range(18):
        intact.set(rng.randrange(3, TILE - 3), rng.randrange(3, height - 3), P['m'])
    broken = Image(TILE, height)
    broken.blit(intact, 0, 0)
    x = 9
    for y in range(1, height - 1):
        broken.set(x, y, P[crack])
        if y % 3 == 0:
            x = min(TILE - 4, max(3, x + rng.choice((-1, 1))))
            broken.set(x, y, P[crack])
    for y, x0 in ((7, 2), (17, 11), (29, 3)):
        for dx in range(6):
            broken.set(x0 + dx, y + (dx // 3), P[crack])
    return intact, broken


def pieces(colours, seed, size=6):
    """Three small irregular pieces ("1", "2", "3") in the given palette keys."""
    rng = random.Random(seed)
    out = []
    for n in range(3):
        img = Image(size, size)
        cells = {(size // 2, size // 2)}
        while len(cells) < 9 + 3 * n and len(cells) < size * size - 4:
            x, y = rng.choice(sorted(cells))
            dx, dy = rng.choice(((1, 0), (-1, 0), (0, 1), (0, -1)))
            if 0 < x + dx < size - 1 and 0 < y + dy < size - 1:
                cells.add((x + dx, y + dy))
        for x, y in cells:
            img.set(x, y, P[colours[(x + y + n) % len(colours)]])
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if (x + dx, y + dy) not in cells:
                    img.set(x + dx, y + dy, P['k'])
        out.append(img)
    return out


def ceiling_crack(lit):
    """Where rubble comes from: a dark crack, glowing dust when it pours ("2")."""
    img = Image(TILE, 8)
    for x in range(TILE):
        img.set(x, 0, P['a'])
    for x, depth in enumerate((1, 2, 2, 3, 4, 3, 5, 6, 5, 4, 5, 3, 4, 2, 3, 2, 2, 1, 1, 1)):
        for y in range(1, depth + 1):
            img.set(x, y, P['k'])
        if lit and x % 3 == 1:
            img.set(x, depth + 1, P['l'])
    return img


GEM = [
    "....kkkk....",
    "...k1122k...",
    "..k112222k..",
    ".k11w22223k.",
    "k1111222333k",
    "k1122223333k",
    ".k12222333k.",
    "..k223333k..",
    "...k2333k...",
    "....k33k....",
    ".....kk.....",
    "............",
]

# The temples' gem colours, from the first temple to the fifth: light, body and shade.
GEM_COLOURS = [
    ("h", "l", "m"),      # stone
    ("F", "y", "Y"),      # gold
    ("C", "c", "B"),      # water
    ("F", "f", "R"),      # fire
    ("w", "C", "c"),      # crystal
]


def gem(colours):
    rows = [r.replace("1", colours[0]).replace("2", colours[1]).replace("3", colours[2]) for r in GEM]
    return grid(rows)


def images():
    out = {}
    erupt, rest = sprouter_frames()
    out["sprouter-1.png"] = warning.hot(erupt, "Volcano")
    out["sprouter-2.png"] = warning.hot(rest, "Volcano")
    out["lava-blob.png"] = warning.hot(grid(LAVA_BLOB), "Volcano")
    out["spike-ball.png"] = grid(SPIKE_BALL)
    carts = [warning.hot(f, "Volcano") for f in minecart_frames()]
    out["minecart.png"] = strip([carts[0]])
    out["minecart-rolling.png"] = strip(carts)
    for name, colours, seed in (("rubble", "lhm", 518), ("debris-water", "cCB", 940), ("debris-lava", "fYs", 1009)):
        for i, img in enumerate(pieces(colours, seed), start=1):
            out[f"{name}-{i}.png"] = img
    out["ceiling-crack-1.png"] = ceiling_crack(False)
    out["ceiling-crack-2.png"] = ceiling_crack(True)
    for n, colours in enumerate(GEM_COLOURS, start=1):
        out[f"milestone-{n}.png"] = gem(colours)
    return out


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
