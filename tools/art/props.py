"""The temples' props: the things that stand, hang, drift and glow in the level rooms without
taking part in play (torches, statues, vines, coral, fish, ash falls, crystal lanterns …), the
lamp the Incan floor switch lights, and the lava pools of the volcano. Each temple's props take
the colours of its look (looks.LOOKS); the volcano's and the crystal caves' props are calmed
(warning.calm: no dark outline, no bright glow), and the lava pool, which kills, is drawn in the
volcano's warning hue inside the outline.

    props.write(save)    # save(kind, file name, image), as make_art.write_all gives it

Sizes are whole cells of 20 pixels (a few small movers are smaller); a prop stands on the bottom
row of its image, or hangs from the top row.
"""

import math
import random

import crystal
import warning
from looks import LOOKS, OUTLINE, mix
from palette import PALETTE as P
from palette import rgb
from pixpng import Image, strip

T = 20
WOOD, WOOD_DARK = rgb("8a5a34"), rgb("5a3620")
LEAF, LEAF_DARK, LEAF_LIGHT = P['G'], P['g'], P['L']


# ---------------------------------------------------------------- drawing helpers

def disc(img, cx, cy, r, fill, rim=OUTLINE):
    for y in range(int(cy - r - 1), int(cy + r + 2)):
        for x in range(int(cx - r - 1), int(cx + r + 2)):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r:
                img.set(x, y, rim if (rim and d > r - 1) else fill)


def block(img, x0, y0, w, h, face, light, dark):
    """An outlined block, lit on its top and left, shaded on its bottom and right."""
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                c = OUTLINE
            elif y == 1 or x == 1:
                c = light
            elif y == h - 2 or x == w - 2:
                c = dark
            else:
                c = face
            img.set(x0 + x, y0 + y, c)


def flame(img, cx, base, height, i, c):
    """A flickering flame standing on row base, frame i of four."""
    sway = (0, 1, 0, -1)[i % 4]
    top = base - height + (i % 2)
    for y in range(top, base + 1):
        t = (y - top) / max(1, base - top)
        half = max(1, int(round(3 * math.sin(t * math.pi * 0.9) + 0.4)))
        x_mid = cx + (sway if t < 0.5 else 0)
        for dx in range(-half, half):
            inner = abs(dx + 0.5) < half - 1.2
            img.set(x_mid + dx, y, c['F'] if inner else c['f'])
    img.set(cx + sway, top - 1, c['f'])
    img.set(cx, base - 1, c['w'])


def frond(img, x0, y_top, y_bottom, phase, i, dark, light, step=1):
    """A swaying strand from y_top to y_bottom, leaves on alternate sides."""
    for y in range(y_top, y_bottom):
        t = (y - y_top) / max(1, y_bottom - y_top)
        x = x0 + int(round(1.6 * math.sin(t * 5 + phase + i * math.pi / 2)))
        img.set(x, y, dark)
        img.set(x + 1, y, light)
        if (y + int(phase * 3)) % (4 * step) == 0:
            side = -1 if (y // 4) % 2 else 2
            img.set(x + side, y, light)
            img.set(x + side + (1 if side > 0 else -1), y + 1, dark)


# ---------------------------------------------------------------- Incan

def incan_torch(i):
    """A standing torch, 20 x 40: a wooden pole, a gold-banded bowl, its flame."""
    c = LOOKS["Incan"]
    img = Image(T, 2 * T)
    for y in range(16, 39):
        img.set(9, y, WOOD_DARK)
        img.set(10, y, WOOD)
        img.set(8, y, OUTLINE)
        img.set(11, y, OUTLINE)
    for x in range(6, 14):
        img.set(x, 39, OUTLINE)
    for y in range(11, 16):
        half = 5 - (y - 11) // 2
        for dx in range(-half, half):
            col = OUTLINE if dx in (-half, half - 1) or y == 15 else (c['y'] if y == 12 else c['Y'])
            img.set(10 + dx, y, col)
    flame(img, 10, 10, 8, i, c)
    return img


def switch_lamp(lit, i=0):
    """The lamp the floor switch lights, 20 x 20: a stone bowl on a short stand; cold and dark,
    or burning."""
    c = LOOKS["Incan"]
    img = Image(T, T)
    block(img, 7, 15, 6, 5, c['m'], c['l'], c['s'])
    for y in range(10, 15):
        half = 7 - (y - 10)
        for dx in range(-half, half):
            col = OUTLINE if dx in (-half, half - 1) or y == 14 else (c['l'] if dx < 0 else c['m'])
            if y == 11 and dx % 3 == 0 and abs(dx) < half - 1:
                col = c['y'] if lit else c['Y']
            img.set(10 + dx, y, col)
    for x in range(3, 17):
        img.set(x, 10, OUTLINE)
    if lit:
        flame(img, 10, 9, 8, i, c)
    else:
        for x in range(6, 14):
            img.set(x, 9, c['a'] if x % 2 else c['s'])
    return img


def hanging_vines(i):
    """Vines hanging from the ceiling, 20 x 40, drawn in front of the explorer."""
    img = Image(T, 2 * T)
    for k, (x, length) in enumerate(((3, 30), (8, 38), (12, 22), (16, 34))):
        frond(img, x, 0, length, k * 1.3, i, LEAF_DARK, LEAF)
        img.set(x, length, LEAF_LIGHT)
    for x in range(0, T):
        img.set(x, 0, LEAF_DARK)
    return img


def sun_stele():
    """A carved standing stone, 20 x 40: a sun disc over stepped glyphs."""
    c = LOOKS["Incan"]
    img = Image(T, 2 * T)
    block(img, 3, 4, 14, 34, c['m'], c['l'], c['s'])
    for x in range(2, 18):
        img.set(x, 38, OUTLINE)
        img.set(x, 39, OUTLINE)
    for x in range(3, 17):
        img.set(x, 38, c['s'])
    disc(img, 10, 12, 4.5, c['y'])
    disc(img, 10, 12, 2.2, c['Y'], None)
    for k in range(8):
        a = k * math.pi / 4
        img.set(int(10 + 6 * math.cos(a)), int(12 + 6 * math.sin(a)), c['Y'])
    for row, y in enumerate(range(21, 35, 4)):
        for x in range(6, 14):
            if (x + row) % 3:
                img.set(x, y, c['a'])
        img.set(6 + row, y + 1, c['a'])
    return img


# ---------------------------------------------------------------- Pyramid

def jackal_statue():
    """A seated jackal on a plinth, 20 x 40, in dark stone with gold trim."""
    c = LOOKS["Pyramid"]
    stone, light, dark = rgb("3a3040"), rgb("5a4a60"), rgb("241c2a")
    img = Image(T, 2 * T)
    block(img, 2, 30, 16, 10, c['m'], c['l'], c['s'])
    for x in range(3, 17):
        img.set(x, 32, c['y'] if x % 2 else c['Y'])
    # body and haunch
    for y in range(16, 30):
        for x in range(5, 16):
            d = ((x - 10.5) / 5.5) ** 2 + ((y - 29) / 13) ** 2
            if d < 1:
                img.set(x, y, OUTLINE if d > 0.8 else (light if x < 9 else stone))
    # head, snout and ears
    for y in range(6, 17):
        for x in range(6, 14):
            d = ((x - 9.5) / 3.5) ** 2 + ((y - 11.5) / 5) ** 2
            if d < 1:
                img.set(x, y, OUTLINE if d > 0.7 else (light if x < 9 else stone))
    for x in range(3, 8):
        img.set(x, 12, OUTLINE)
        img.set(x, 13, stone)
        img.set(x, 14, OUTLINE)
    for k in range(4):
        img.set(7, 2 + k, OUTLINE)
        img.set(8, 3 + k, dark)
        img.set(11, 2 + k, OUTLINE)
        img.set(12, 3 + k, dark)
    img.set(8, 10, c['y'])
    for x in range(7, 14):
        img.set(x, 17, c['y'] if x % 2 else c['Y'])
    return img


def scarab(i):
    """A gold scarab crawling along the floor, 12 x 8, its legs in two steps."""
    c = LOOKS["Pyramid"]
    img = Image(12, 8)
    for y in range(1, 7):
        for x in range(1, 11):
            d = ((x - 5.5) / 4.5) ** 2 + ((y - 4) / 3) ** 2
            if d < 1:
                img.set(x, y, OUTLINE if d > 0.7 else (rgb("3ea890") if x in (5, 6) else rgb("2a7a6a")))
    img.set(5, 2, c['y'])
    img.set(6, 2, c['y'])
    for k, x in enumerate((2, 5, 8)):
        dx = (k + i) % 2
        img.set(x + dx, 7, OUTLINE)
    img.set(0, 3, OUTLINE)
    img.set(11, 3, OUTLINE)
    return img


def hanging_censer(i):
    """A bronze censer hanging from the ceiling, 20 x 40: a wide, shallow bowl on three cords that
    meet at a hook, smoke curling up from it (a bowl on cords, not a ball on a chain)."""
    bronze, dark, light = rgb("b07a3c"), rgb("6e4620"), rgb("d8a860")
    img = Image(T, 2 * T)
    # the hook, then the three cords spreading to the bowl's rim
    for y in range(0, 3):
        img.set(10, y, dark)
    for y in range(3, 24):
        spread = (y - 3) * 6 // 20
        for x in (10 - spread, 10, 10 + spread):
            img.set(x, y, dark)
    # the bowl: a rim 15 wide, a body narrowing to a foot
    for x in range(3, 18):
        img.set(x, 24, OUTLINE)
        img.set(x, 25, light if x < 11 else bronze)
    for y, (left, right) in ((26, (4, 16)), (27, (5, 15)), (28, (7, 13))):
        for x in range(left, right + 1):
            img.set(x, y, OUTLINE if x in (left, right) or y == 28 else bronze if x < 11 else dark)
    smoke = [rgb("d8d0c8"), rgb("b0a8a0")]
    for k in range(3):
        y = 22 - ((k * 7 + i * 2) % 18)
        x = 13 + int(round(2 * math.sin((y + i) / 3)))
        img.set(x, y, smoke[k % 2])
        img.set(x + 1, y, smoke[(k + 1) % 2])
    return img


def desert_bat(i):
    """A bat hanging about under the ceiling, 20 x 12, wings up or down."""
    return bat(i, rgb("4a3040"), rgb("6a4a58"), LOOKS["Pyramid"]['y'])


def bat(i, body, wing, eye):
    img = Image(T, 12)
    disc(img, 10, 6, 3, body)
    img.set(8, 2, OUTLINE)
    img.set(12, 2, OUTLINE)
    img.set(9, 5, eye)
    img.set(11, 5, eye)
    for side in (-1, 1):
        for k in range(7):
            x = 10 + side * (4 + k)
            y = (5 - k // 2) if i % 2 == 0 else (6 + k // 2)
            img.set(x, y, OUTLINE)
            img.set(x, y + 1, wing)
            if k % 3 == 2:
                img.set(x, y + 2, OUTLINE)
    return img


# ---------------------------------------------------------------- Atlantis

def kelp(i):
    """Kelp growing from the floor, 20 x 40, swaying in front of the explorer."""
    c = LOOKS["Atlantis"]
    img = Image(T, 2 * T)
    for k, (x, top) in enumerate(((4, 8), (9, 0), (14, 12))):
        frond(img, x, top, 40, k * 2.1, i, c['t0'], c['t1'])
    return img


def coral():
    """A branching coral on the floor, 20 x 20."""
    c = LOOKS["Atlantis"]
    img = Image(T, T)
    pink, deep = c['t2'], rgb("b04a6a")

    def branch(x, y, dx, length):
        for k in range(length):
            img.set(x - 1, y - k, OUTLINE)
            img.set(x, y - k, pink if k % 3 else deep)
            img.set(x + 1, y - k, OUTLINE)
            if k and k % 3 == 0:
                x += dx
        disc(img, x, y - length, 1.6, pink)

    branch(10, 19, 0, 14)
    branch(8, 16, -1, 9)
    branch(12, 17, 1, 10)
    branch(5, 19, -1, 6)
    branch(15, 19, 1, 7)
    for x in range(3, 18):
        img.set(x, 19, OUTLINE)
    return img


def pufferfish(i):
    """A round fish bobbing in the water, 14 x 12, its fins beating."""
    c = LOOKS["Atlantis"]
    img = Image(14, 12)
    disc(img, 7, 6, 5, rgb("f0c050"))
    for y in range(7, 10):
        for x in range(4, 11):
            if math.hypot(x + 0.5 - 7, y + 0.5 - 6) < 4:
                img.set(x, y, rgb("f8e8b0"))
    for x, y in ((2, 3), (11, 3), (1, 7), (12, 7), (7, 0)):
        img.set(x, y, OUTLINE)
    img.set(5, 5, OUTLINE)
    img.set(9, 5, OUTLINE)
    img.set(7, 8, c['Y'])
    fin = (0, 1)[i % 2]
    img.set(0, 5 + fin, c['f'])
    img.set(13, 5 + fin, c['f'])
    return img


def broken_column():
    """The stump of a fluted marble column, 20 x 40, its top broken off."""
    c = LOOKS["Atlantis"]
    img = Image(T, 2 * T)
    block(img, 2, 34, 16, 6, c['l'], c['h'], c['m'])
    rng = random.Random(860)
    tops = [14 + rng.randint(0, 6) for _ in range(12)]
    for k, x in enumerate(range(4, 16)):
        for y in range(tops[k], 34):
            col = c['h'] if x < 7 else c['l'] if x < 12 else c['m']
            if x in (4, 15) or y == tops[k]:
                col = OUTLINE
            elif x in (7, 10, 13):
                col = c['m']
            img.set(x, y, col)
    for x in range(3, 17):
        img.set(x, 31, OUTLINE)
        img.set(x, 32, c['y'])
    return img


def bubble_stream(i):
    """Bubbles rising from a clam on the floor, 20 x 40."""
    c = LOOKS["Atlantis"]
    img = Image(T, 2 * T)
    for k, (x, y0, r) in enumerate(((9, 4, 2.2), (11, 14, 1.6), (8, 22, 1.8), (10, 31, 1.2), (12, 6, 1.2))):
        y = y0 - i * 3
        if y < 2:
            y += 34
        disc(img, x, y, r, c['F'], c['f'])
        img.set(int(x - r / 2), int(y - r / 2), c['w'])
    for y in range(35, 40):
        for x in range(4, 16):
            d = ((x - 9.5) / 6) ** 2 + ((y - 39) / 5) ** 2
            if d < 1:
                img.set(x, y, OUTLINE if d > 0.7 or y == 39 else c['m'] if x % 3 else c['l'])
    return img


def hanging_seaweed(i):
    """Seaweed trailing from the ceiling, 20 x 40, drawn in front of the explorer."""
    c = LOOKS["Atlantis"]
    img = Image(T, 2 * T)
    for k, (x, length) in enumerate(((5, 26), (10, 36), (15, 20))):
        frond(img, x, 0, length, k * 1.7 + 0.5, i, c['t0'], c['t1'], step=2)
    for x in range(T):
        img.set(x, 0, c['t0'])
    return img


def sea_grass(i):
    """Short sea grass on the floor, 20 x 20, in front of the explorer."""
    c = LOOKS["Atlantis"]
    img = Image(T, T)
    for k, x in enumerate(range(2, 19, 3)):
        top = 6 + (k * 5) % 8
        lean = (1 if (k + i) % 2 else -1)
        for y in range(top, 20):
            t = (20 - y) / (20 - top)
            xx = x + int(round(lean * t * t * 2))
            img.set(xx, y, c['t1'] if y > top + 2 else c['t2'] if k % 2 else c['t1'])
            img.set(xx + 1, y, c['t0'])
    return img


def jellyfish(i):
    """A jellyfish drifting up and down, 16 x 20, its bell pulsing."""
    c = LOOKS["Atlantis"]
    img = Image(16, 20)
    squeeze = i % 2
    for y in range(1, 9):
        for x in range(1, 15):
            d = ((x + 0.5 - 8) / (7 - squeeze)) ** 2 + ((y + 0.5 - 8) / 7) ** 2
            if d < 1 and y <= 8:
                img.set(x, y, OUTLINE if d > 0.75 else (c['F'] if y < 5 else c['f']))
    for x in range(2 + squeeze, 14 - squeeze):
        img.set(x, 8, OUTLINE)
    for k, x in enumerate(range(4, 13, 2)):
        for y in range(9, 17 + (k % 2) * 2):
            img.set(x + ((y + i + k) // 3) % 2, y, rgb("f0a0c0") if y % 2 else c['f'])
    img.set(6, 4, c['w'])
    return img


# ---------------------------------------------------------------- Volcano

def lava_pool(i):
    """A pool of lava filling a pit's cell, 20 x 20, its surface rolling under a dark rim."""
    c = warning.WARNING["Volcano"]
    img = Image(T, T)
    for x in range(T):
        surface = 8 + int(round(1.2 * math.sin((x + i * 5) * math.pi / 5)))
        img.set(x, surface - 1, OUTLINE)
        for y in range(surface, T):
            depth = y - surface
            col = c['w'] if depth == 0 else c['F'] if depth < 3 else c['f'] if depth < 8 else c['Y']
            img.set(x, y, col)
        if (x + i * 3) % 7 == 0:
            img.set(x, surface - 3, c['f'])
            img.set(x, surface - 2, OUTLINE)
    return img


def ash_fall(i):
    """Grit and ash pouring down behind the walls and floors, 20 x 160 (from under the ceiling to
    the room's bottom row: the floors in front of it hide where it ends), in broken streaks of
    cooled rock's dull greys and browns: scenery, nothing like the lava that kills."""
    c = LOOKS["Volcano"]
    dull, dim, dark = warning.SCENERY["Volcano"]['glow']
    rng = random.Random(1047)
    streaks = [(x, rng.randrange(12), rng.choice((dim, dark, c['l'], c['m']))) for x in range(6, 14)]
    img = Image(T, 160)
    for y in range(160):
        for x, phase, col in streaks:
            # four frames of three pixels each: the streaks fall one period of 12 and start over
            if (y - i * 3 + phase) % 12 < 7:
                img.set(x, y, col)
        if (y + i * 3) % 9 == 0:
            img.set(5 + (y // 9) % 10, y, dull)
    return img


def embers(i):
    """Sparks rising from the heat, 20 x 40."""
    c = LOOKS["Volcano"]
    img = Image(T, 2 * T)
    rng = random.Random(1025)
    for _ in range(14):
        x, y0, speed = rng.randint(2, 17), rng.randint(0, 39), rng.randint(2, 4)
        y = (y0 - i * speed) % 40
        drift = int(round(math.sin((y + x) / 5)))
        img.set(x + drift, y, c['F'] if y < 20 else c['f'])
        if y % 3 == 0:
            img.set(x + drift, y + 1, c['Y'])
    return img


def steam_vent(i):
    """A crack in the floor breathing steam, 20 x 40."""
    c = LOOKS["Volcano"]
    img = Image(T, 2 * T)
    grey = [rgb("c8c0c0"), rgb("a09898"), rgb("7a7070")]
    for k in range(4):
        phase = (k * 10 + i * 5) % 40
        y = 36 - phase
        r = 2 + phase / 10
        shade = grey[min(2, phase // 14)]
        disc(img, 10 + int(round(2 * math.sin(phase / 6))), y, r, shade, None)
    for x in range(4, 16):
        img.set(x, 39, OUTLINE)
        img.set(x, 38, c['s'])
    for x in range(8, 13):
        img.set(x, 38, c['f'] if (x + i) % 2 else c['F'])
    return img


def hanging_chain(i=0):
    """An iron chain with a hook hanging from the ceiling, 20 x 60, in front of the explorer."""
    c = LOOKS["Volcano"]
    img = Image(T, 3 * T)
    iron, light = rgb("5a5058"), rgb("8a8088")
    for k, y in enumerate(range(0, 50, 5)):
        if k % 2 == 0:
            for dy in range(6):
                img.set(9, y + dy, OUTLINE)
                img.set(11, y + dy, OUTLINE)
                if dy in (0, 5):
                    img.set(10, y + dy, light)
        else:
            for dx in range(-1, 2):
                img.set(10 + dx, y + 1, light)
                img.set(10 + dx, y + 3, OUTLINE)
            img.set(10, y + 2, iron)
    for y in range(50, 58):
        img.set(10, y, iron)
        img.set(11, y, OUTLINE)
    for x in range(6, 11):
        img.set(x, 58, iron)
        img.set(x, 59, OUTLINE)
    img.set(6, 57, iron)
    img.set(6, 56, c['Y'])
    return img


# ---------------------------------------------------------------- Crystal

def crystal_lantern(lit, i=0):
    """A crystal in a stone cup on the floor, 20 x 20: dim, or glowing with a pulse."""
    c = LOOKS["Crystal"]
    img = Image(T, T)
    block(img, 5, 14, 10, 6, c['m'], c['l'], c['s'])
    for y in range(2, 14):
        half = min(3, (y - 1) // 2, (14 - y) + 1)
        for dx in range(-half, half + 1):
            if lit:
                col = c['w'] if dx < 0 else c['y'] if dx == 0 else c['Y']
            else:
                col = c['l'] if dx < 0 else c['m'] if dx == 0 else c['s']
            if abs(dx) == half:
                col = OUTLINE
            img.set(10 + dx, y, col)
    if lit:
        r = 7.5 + (0, 0.7, 1.2, 0.7)[i % 4]
        for y in range(T):
            for x in range(T):
                d = math.hypot(x + 0.5 - 10, y + 0.5 - 8)
                if r < d < r + 1 and (x + y + i) % 2 == 0 and not img.get(x, y)[3]:
                    img.set(x, y, c['y'])
    return img


def crystal_shards():
    """Broken crystals on the floor, 20 x 20, in front of the explorer: blunt stumps with rounded
    caps, leaning apart, nothing like the spikes' points."""
    c = LOOKS["Crystal"]
    img = Image(T, T)
    for cx, w, h in ((4, 6, 7), (16, 6, 9), (10, 8, 12)):
        crystal.blunt_crystal(img, cx, 19, w, h, c['t2'], c['t1'], c['t0'])
    return img


def glow_moth(i):
    """A moth with glowing wings, 12 x 12, fluttering."""
    c = LOOKS["Crystal"]
    img = Image(12, 12)
    open_ = i % 2 == 0
    for side in (-1, 1):
        for y in range(2 if open_ else 4, 10 if open_ else 9):
            span = (4 if open_ else 2) - abs(y - 5) // 2
            for k in range(1, span + 1):
                img.set(6 + side * k - (1 if side < 0 else 0), y, c['y'] if k < span else c['Y'])
    for y in range(3, 10):
        img.set(5, y, OUTLINE)
        img.set(6, y, OUTLINE)
    img.set(4, 2, OUTLINE)
    img.set(7, 2, OUTLINE)
    return img


def floating_crystal(i):
    """A crystal floating in the air, 20 x 20, turning its bright face."""
    c = LOOKS["Crystal"]
    img = Image(T, T)
    for y in range(2, 18):
        half = 5 - abs(y - 8) * 5 // 9 if y < 8 else 5 - (y - 8) * 5 // 10
        for dx in range(-half, half + 1):
            light = (dx < 0) != (i % 2 == 1)
            col = c['w'] if light and abs(dx) < 2 else c['y'] if light else c['Y']
            if abs(dx) == half:
                col = OUTLINE
            img.set(10 + dx, y, col)
    # glints to either side, none under its point (nothing falls from it)
    for k, x in enumerate((3 + (i % 2), 16 - (i % 2))):
        img.set(x, 19 - 2 * k, c['y'] if k % 2 else c['Y'])
    return img


def crystal_drip(i):
    """Water gathering on a crystal under the ceiling and dripping down, 20 x 40: a rounded crystal
    with a blunt foot 4 px wide, where the drop gathers."""
    c = LOOKS["Crystal"]
    img = Image(T, 2 * T)
    for y in range(0, 8):
        left, right = (7, 12) if y < 5 else (8, 11)
        for x in range(left, right + 1):
            col = c['w'] if x < 10 else c['y'] if x == 10 else c['Y']
            if x in (left, right) or y == 7:
                col = OUTLINE
            img.set(x, y, col)
    drop = (8, 14, 24, 34)[i % 4]
    img.set(10, drop, c['w'])
    img.set(10, drop + 1, c['y'])
    if i % 4 == 0:
        img.set(10, 8, c['y'])
    if i % 4 == 3:
        for x in (8, 12):
            img.set(x, 38, c['y'])
        img.set(9, 37, c['w'])
        img.set(11, 37, c['w'])
    return img


def shimmer(i):
    """A twinkle of light in the crystal air, 20 x 20."""
    c = LOOKS["Crystal"]
    img = Image(T, T)
    spots = ((6, 6), (14, 9), (9, 15))
    for k, (x, y) in enumerate(spots):
        size = (0, 1, 2, 1)[(i + k) % 4]
        img.set(x, y, c['w'])
        for d in range(1, size + 1):
            for dx, dy in ((d, 0), (-d, 0), (0, d), (0, -d)):
                img.set(x + dx, y + dy, c['y'] if d < 2 else c['Y'])
    return img


def cave_bat(i):
    """A crystal-cave bat, 20 x 12, wings up or down."""
    c = LOOKS["Crystal"]
    return bat(i, c['l'], c['h'], c['y'])


# ---------------------------------------------------------------- output

def frames(fn, count=4):
    return strip([fn(i) for i in range(count)])


def images():
    """Every prop image by file name."""
    out = {
        "prop-incan-torch.png": frames(incan_torch),
        "prop-switch-lamp-1.png": switch_lamp(False),
        "prop-switch-lamp-2.png": frames(lambda i: switch_lamp(True, i)),
        "prop-hanging-vines.png": frames(hanging_vines, 2),
        "prop-sun-stele.png": sun_stele(),
        "prop-jackal-statue.png": jackal_statue(),
        "prop-scarab.png": frames(scarab, 2),
        "prop-hanging-censer.png": frames(hanging_censer),
        "prop-desert-bat.png": frames(desert_bat, 2),
        "prop-kelp.png": frames(kelp, 4),
        "prop-coral.png": coral(),
        "prop-pufferfish.png": frames(pufferfish, 2),
        "prop-broken-column.png": broken_column(),
        "prop-bubble-stream.png": frames(bubble_stream),
        "prop-hanging-seaweed.png": frames(hanging_seaweed, 4),
        "prop-sea-grass.png": frames(sea_grass, 2),
        "prop-jellyfish.png": frames(jellyfish, 2),
        "prop-lava-pool.png": frames(lava_pool),
    }
    for look, calmed in (("Volcano", {
        "prop-ash-fall.png": frames(ash_fall),
        "prop-embers.png": frames(embers),
        "prop-steam-vent.png": frames(steam_vent),
        "prop-hanging-chain.png": hanging_chain(),
    }), ("Crystal", {
        "prop-crystal-lantern-1.png": crystal_lantern(False),
        "prop-crystal-lantern-2.png": frames(lambda i: crystal_lantern(True, i)),
        "prop-crystal-shards.png": crystal_shards(),
        "prop-glow-moth.png": frames(glow_moth, 2),
        "prop-floating-crystal.png": frames(floating_crystal, 2),
        "prop-crystal-drip.png": frames(crystal_drip),
        "prop-shimmer.png": frames(shimmer),
        "prop-cave-bat.png": frames(cave_bat, 2),
    })):
        out.update({name: warning.calm(img, look) for name, img in calmed.items()})
    return out


# Every prop's file name.
NAMES = list(images())

# The props of the two temples with a warning look, by temple (warning.check holds them to it).
CALMED = {
    "Volcano": ["prop-ash-fall.png", "prop-embers.png", "prop-steam-vent.png", "prop-hanging-chain.png"],
    "Crystal": ["prop-crystal-lantern-1.png", "prop-crystal-lantern-2.png", "prop-crystal-shards.png",
                "prop-glow-moth.png", "prop-floating-crystal.png", "prop-crystal-drip.png", "prop-shimmer.png",
                "prop-cave-bat.png"],
}


def write(save):
    for name, img in images().items():
        save("sprites", name, img)


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
