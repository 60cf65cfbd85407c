"""The front end's pictures: boot, loading and logo screens, the title with its buttons, the
temple-select hub and the board of level numbers that each temple's level select shows (looks.py
lays it on the temple's own stone).
Drawn from the shared palette and the pixel font's glyph shapes; make_art.py calls write()."""

import math
import random

from font import shape_of
from palette import PALETTE
from pixpng import Image

P = PALETTE
W, H = 320, 180


def text(img, x, y, s, colour=None, shadow=None, scale=1):
    """Writes s with the font's 5 x 7 glyphs, 6 px apart (times scale), top-left at (x, y)."""
    colour = colour or P['w']
    shadow = shadow or P['k']
    for layer, (dx, c) in enumerate(((scale, shadow), (0, colour))):
        cx = x
        for ch in s:
            for gy, line in enumerate(shape_of(ch)):
                for gx, p in enumerate(line):
                    if p == "#":
                        img.fill_rect(cx + gx * scale + dx, y + gy * scale + dx, scale, scale, c)
            cx += 6 * scale
    return img


def text_width(s, scale=1):
    return len(s) * 6 * scale - scale


def centred(img, y, s, colour=None, scale=1):
    text(img, (img.width - text_width(s, scale)) // 2, y, s, colour, None, scale)


def frame(w, h, edge, fill, light=None):
    """A bevelled stone plate: outline, a lit top-left edge, `fill` inside (None: hollow)."""
    img = Image(w, h)
    for y in range(h):
        for x in range(w):
            border = x in (0, w - 1) or y in (0, h - 1)
            inner = x in (1, w - 2) or y in (1, h - 2)
            if border:
                img.set(x, y, P['k'])
            elif inner:
                img.set(x, y, (light or edge) if (x == 1 or y == 1) else edge)
            elif fill is not None:
                img.set(x, y, fill)
    return img


def starry_sky(seed, w=W, h=H):
    img = Image(w, h, P['b'])
    rng = random.Random(seed)
    for _ in range(90):
        img.set(rng.randrange(w), rng.randrange(h), P['C'] if rng.random() < 0.7 else P['w'])
    return img


def temple_shape(img, cx, base, steps, colour, light):
    y = base
    for half, height in steps:
        img.fill_rect(cx - half, y - height, half * 2, height, colour)
        img.fill_rect(cx - half, y - height, half * 2, 1, light)
        y -= height


# ---------------------------------------------------------------- screens

def boot_screen():
    img = Image(W, H, P['k'])
    centred(img, 84, "VIRELON", P['c'])
    return img


def loading_screen():
    img = Image(W, H, P['k'])
    centred(img, 80, "LOADING", P['l'])
    for i in range(5):
        img.fill_rect(136 + i * 10, 96, 6, 6, P['y'] if i % 2 == 0 else P['Y'])
    return img


def logo_screen():
    img = Image(W, H, P['a'])
    # a golden sun disc over a stepped temple: the studio's mark
    for y in range(40, 100):
        for x in range(120, 200):
            if math.hypot(x - 160, y - 70) <= 26:
                img.set(x, y, P['y'] if (x + y) % 7 else P['F'])
    temple_shape(img, 160, 112, [(40, 8), (30, 8), (20, 8), (10, 6)], P['s'], P['m'])
    centred(img, 124, "STONE LANTERN GAMES", P['h'])
    return img


def title_screen():
    img = starry_sky(45)
    for x in range(W):
        top = int(120 + 10 * math.sin(x / 23.0) + 5 * math.sin(x / 9.0))
        img.fill_rect(x, top, 1, H - top, P['B'])
    temple_shape(img, 160, 150, [(70, 12), (56, 12), (42, 12), (28, 12), (14, 14)], P['s'], P['l'])
    img.fill_rect(0, 150, W, 30, P['g'])
    for x in range(0, W, 3):
        img.set(x, 150, P['G'])
    text(img, 160 - text_width("VOSK", 4) // 2, 22, "VOSK", P['y'], P['k'], 4)
    centred(img, 56, "AND THE FIVE TEMPLES", P['h'])
    return img


def hub_screen():
    img = starry_sky(46)
    centred(img, 10, "CHOOSE A TEMPLE", P['y'])
    img.fill_rect(0, 150, W, 30, P['a'])
    return img


# The cursor places of the level select, level k at index k. The level buttons stand 2 px right of
# and below them; they are LEVEL_BUTTON px square, so that the bottom row (places at y 158) ends on
# the screen's lower edge.
LEVEL_BUTTON = 20
LEVEL_PLACES = [(276, 36), (84, 36), (116, 36), (148, 36), (180, 36)] + \
    [(84 + 32 * i, 66) for i in range(7)] + [(84 + 32 * i, 96) for i in range(7)] + \
    [(84 + 32 * i, 128) for i in range(7)] + [(148 + 32 * i, 158) for i in range(5)]


def level_select_screen(title):
    img = Image(W, H, P['a'])
    rng = random.Random(49)
    for y in range(0, H, 10):
        off = 0 if (y // 10) % 2 == 0 else 10
        for x in range(-off, W, 20):
            c = P['s'] if rng.random() < 0.8 else P['m']
            img.fill_rect(x + 1, y + 1, 18, 8, c)
    text(img, 8, 8, title, P['y'])
    # the level numbers, seen through the hollow level buttons (LEVEL_BUTTON square, its top-left
    # corner 2 px right of and below the cursor's place)
    for k in range(1, 31):
        x, y = LEVEL_PLACES[k]
        img.fill_rect(x + 4, y + 4, LEVEL_BUTTON - 4, LEVEL_BUTTON - 4, P['k'])
        label = str(k)
        text(img, x + 2 + LEVEL_BUTTON // 2 - text_width(label) // 2, y + 2 + (LEVEL_BUTTON - 7) // 2, label, P['h'])
    return img


# ---------------------------------------------------------------- sprites

def arrow(direction):
    rows = ["....##......", "....###.....", "....####....", "##########..", "###########.",
            "############", "###########.", "##########..", "....####....", "....###.....", "....##......", "............"]
    img = Image(12, 12)
    for y, line in enumerate(rows):
        for x, p in enumerate(line):
            if p == "#":
                edge = x == 0 or y in (3, 7) or line[min(x + 1, 11)] != "#"
                img.set(x, y, P['Y'] if edge else P['y'])
    if direction == "left":
        return img.mirrored()
    if direction in ("down", "up"):
        out = Image(12, 12)
        for y in range(12):
            for x in range(12):
                out.set(11 - y, x if direction == "down" else 11 - x, img.get(x, y))
        return out
    return img


def level_button(look):
    """Hollow, so the board's number shows: "1" normal, "2" pressed, "3" locked (padlock)."""
    n = LEVEL_BUTTON
    if look == "3":
        img = frame(n, n, P['s'], P['a'])
        img.fill_rect(6, 9, 8, 7, P['Y'])
        img.fill_rect(7, 4, 6, 1, P['l'])
        img.fill_rect(6, 5, 1, 4, P['l'])
        img.fill_rect(13, 5, 1, 4, P['l'])
        img.set(10, 12, P['k'])
        return img
    return frame(n, n, P['y'] if look == "2" else P['l'], None, P['h'] if look == "1" else P['F'])


def icon_button(draw, pressed):
    img = frame(24, 24, P['m'] if not pressed else P['s'], P['s'] if not pressed else P['a'], P['h'])
    draw(img, 1 if pressed else 0)
    return img


def gear(img, d):
    for a in range(0, 360, 45):
        x = 12 + d + round(7 * math.cos(math.radians(a)))
        y = 12 + d + round(7 * math.sin(math.radians(a)))
        img.fill_rect(x - 1, y - 1, 3, 3, P['h'])
    for y in range(24):
        for x in range(24):
            r = math.hypot(x - 12 - d, y - 12 - d)
            if 3 <= r <= 6:
                img.set(x, y, P['h'])


def glyph(ch):
    def draw(img, d):
        text(img, 10 + d, 8 + d, ch, P['h'])
    return draw


def door(img, d):
    img.fill_rect(8 + d, 5 + d, 8, 14, P['k'])
    img.fill_rect(9 + d, 6 + d, 6, 13, P['n'])
    img.set(13 + d, 12 + d, P['y'])


def hourglass(img, d):
    for y in range(5, 19):
        half = abs(y - 12)
        img.fill_rect(12 - half // 1 + d - 1, y + d, half * 2 + 2 if half else 2, 1, P['y'] if y > 12 else P['l'])
    img.fill_rect(6 + d, 4 + d, 12, 1, P['h'])
    img.fill_rect(6 + d, 19 + d, 12, 1, P['h'])


def left_arrow_icon(img, d):
    img.blit(arrow("left"), 6 + d, 6 + d)


def plate(label, pressed, w):
    img = frame(w, 16, P['s'] if pressed else P['m'], P['a'] if pressed else P['s'], P['h'])
    text(img, w // 2 - text_width(label) // 2 + (1 if pressed else 0), 4 + (1 if pressed else 0), label, P['h'])
    return img


def play_button(pressed):
    img = frame(64, 20, P['Y'] if pressed else P['y'], P['n'] if pressed else P['Y'], P['F'])
    text(img, 32 - text_width("PLAY") // 2 + (1 if pressed else 0), 7 + (1 if pressed else 0), "PLAY", P['w'])
    return img


def temple_button(colour, light, number, locked=False):
    """The temple's entry on the temple select; locked: dark, its temple in shadow behind a
    padlock, so that a temple not yet open does not look like one that is."""
    if locked:
        img = frame(48, 56, P['s'], P['a'], P['m'])
        temple_shape(img, 24, 50, [(18, 8), (13, 8), (8, 8), (4, 7)], P['s'], P['m'])
        text(img, 3, 3, str(number), P['m'])
        img.fill_rect(17, 22, 14, 12, P['k'])
        img.fill_rect(18, 23, 12, 10, P['Y'])
        img.fill_rect(19, 14, 10, 2, P['l'])
        img.fill_rect(18, 15, 2, 8, P['l'])
        img.fill_rect(28, 15, 2, 8, P['l'])
        img.fill_rect(23, 26, 2, 4, P['k'])
        return img
    img = frame(48, 56, P['m'], P['b'], P['h'])
    temple_shape(img, 24, 50, [(18, 8), (13, 8), (8, 8), (4, 7)], colour, light)
    text(img, 3, 3, str(number), P['h'])
    return img


def milestone():
    img = Image(16, 16)
    temple_shape(img, 8, 15, [(7, 4), (5, 4), (3, 4), (1, 3)], P['y'], P['F'])
    return img


def write(save):
    """save(kind, file name, image) for every picture of the front end."""
    save("backgrounds", "frontend-boot.png", boot_screen())
    save("backgrounds", "frontend-loading.png", loading_screen())
    save("backgrounds", "frontend-logo.png", logo_screen())
    save("backgrounds", "frontend-title.png", title_screen())
    save("backgrounds", "frontend-hub.png", hub_screen())
    for look in ("1", "2", "3"):
        save("sprites", f"frontend-level-button-{look}.png", level_button(look))
    icons = {"options": gear, "credits": glyph("?"), "social-a": glyph("+"),
             "social-b": glyph("#"), "exit": door, "time": hourglass, "back": left_arrow_icon}
    for name, draw in icons.items():
        for pressed in (False, True):
            save("sprites", f"frontend-{name}-{2 if pressed else 1}.png", icon_button(draw, pressed))
    for pressed in (False, True):
        save("sprites", f"frontend-play-{2 if pressed else 1}.png", play_button(pressed))
        save("sprites", f"frontend-time-plate-{2 if pressed else 1}.png", plate("TIME", pressed, 48))
    save("sprites", "frontend-back-plate.png", plate("BACK", False, 40))
    temples = [(P['l'], P['h']), (P['y'], P['F']), (P['c'], P['C']), (P['f'], P['F']), (P['C'], P['w'])]
    for i, (c, l) in enumerate(temples, start=1):
        save("sprites", f"frontend-temple-{i}.png", temple_button(c, l, i))
        if i > 1:  # the first temple is always open
            save("sprites", f"frontend-temple-{i}-locked.png", temple_button(c, l, i, True))
    save("sprites", "frontend-milestone.png", milestone())


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
