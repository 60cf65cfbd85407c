"""The time-trial pictures: the collapse countdown's digits, the collapse plate that buries the
screen, the collapse debris, the confetti, the start button, the results panel, the best-times
plaque, the record badge and the trial screens' backdrop; also the collapse debris of the second
and fifth temples (sand and crystal).

make_art.py calls write(save); each image goes beside the descriptions in content/sample/.
"""

import random

import mechanics
from font import shape_of
from palette import PALETTE as P
from pixpng import Image

WHITE = (0xF4, 0xEE, 0xD8, 255)


def text(img, x0, y0, words, colour=WHITE, shadow=P['k'], scale=1):
    """Writes words in the sample font's 5 x 7 shapes, `scale` pixels a dot."""
    x = x0
    for ch in words:
        rows = shape_of(ch)
        for pass_colour, off in ((shadow, scale), (colour, 0)):
            for y, line in enumerate(rows):
                for dx, p in enumerate(line):
                    if p == "#":
                        img.fill_rect(x + dx * scale + off, y0 + y * scale + off, scale, scale, pass_colour)
        x += 6 * scale
    return x


def tab(width, height, face, rim, shade=P['k']):
    """A stone tab: a face with a light rim and a dark outline."""
    img = Image(width, height)
    img.fill_rect(0, 0, width, height, shade)
    img.fill_rect(1, 1, width - 2, height - 2, rim)
    img.fill_rect(2, 2, width - 4, height - 4, face)
    return img


def countdown_frames():
    """{"10", "9", ... "0"}: a 24 x 24 tab hanging from the top of the screen with its count; the
    lowest 24 pixels are what slides into view. The last three seconds glow red."""
    out = {}
    for n in range(10, -1, -1):
        face = P['r'] if n <= 3 else P['a']
        img = tab(24, 24, face, P['m'])
        label = str(n)
        width = 6 * 2 * len(label) - 2
        text(img, (24 - width) // 2, 5, label, scale=2)
        out[label] = img
    return out


def stone(img, x0, y0, w, h, rng):
    """One fallen block, rimmed and speckled."""
    face = rng.choice(('m', 's', 'l'))
    img.fill_rect(x0, y0, w, h, P['k'])
    img.fill_rect(x0 + 1, y0 + 1, w - 2, h - 2, P[face])
    img.fill_rect(x0 + 1, y0 + 1, w - 2, 1, P['h'] if face == 'l' else P['l'])
    for _ in range(w * h // 12):
        img.set(x0 + 1 + rng.randrange(max(1, w - 2)), y0 + 1 + rng.randrange(max(1, h - 2)), P['a'])


def collapse_plate():
    """320 x 192: the temple's ceiling come down, a wall of tumbled blocks over the screen."""
    rng = random.Random(560)
    img = Image(320, 192, P['a'])
    y = 0
    while y < 192:
        h = rng.randint(10, 18)
        x = -rng.randint(0, 20)
        while x < 320:
            w = rng.randint(16, 34)
            stone(img, x, y, w, h, rng)
            x += w - 1
        y += h - 1
    # a ragged lower edge, so the plate reads as falling rubble while it slides
    for x in range(320):
        for dy in range(rng.randint(0, 6)):
            img.set(x, 191 - dy, (0, 0, 0, 0))
    return img


DEBRIS = [
    ["..kkk...", ".kmmlk..", "kmmmllk.", "kmsmmmk.", "kssmmsk.", ".kssak..", "..kkk...", "........"],
    [".kkk..", "kmlk..", "kmmmk.", "ksmsk.", ".kkk..", "......"],
    ["kk..", "kmk.", "kkk.", "...."],
]


def debris_frames():
    """Three sizes of stone falling from the ceiling when the temple trembles or collapses."""
    return {str(i + 1): grid_image(rows) for i, rows in enumerate(DEBRIS)}


# The collapse debris of the temples without a piece of their own: palette keys and seed.
TEMPLE_DEBRIS = (("sand", "yYn", 736), ("crystal", "wCc", 1249))


def grid_image(rows):
    img = Image(len(rows[0]), len(rows))
    for y, line in enumerate(rows):
        for x, c in enumerate(line):
            if c != ".":
                img.set(x, y, P[c])
    return img


def confetti_frames():
    """Three colours of confetti, 3 x 3."""
    out = {}
    for i, c in enumerate(('y', 'r', 't'), start=1):
        img = Image(3, 3)
        img.fill_rect(0, 0, 3, 3, P[c])
        img.set(2, 2, P['k'])
        out[str(i)] = img
    return out


def start_button(pressed):
    """48 x 20: "GO" and an arrow on a green tab; pressed, it sits one pixel lower and darker."""
    img = Image(48, 20)
    face = P['g'] if pressed else P['G']
    body = tab(48, 19, face, P['L'] if not pressed else P['G'])
    img.blit(body, 0, 1 if pressed else 0)
    top = 5 if pressed else 4
    x = text(img, 8, top, "GO")
    for i in range(5):
        img.fill_rect(x + 4 + i, top + i, 1, 7 - 2 * i if i < 4 else 1, WHITE)
    return img


HOURGLASS = ["kkkkk", ".kyk.", "..k..", ".kyk.", "kkkkk"]
SKULL = [".kkk.", "kwkwk", "kwwwk", ".kwk."]


def results_panel(title, colour):
    """200 x 36: a titled stone panel with an hourglass before the time (drawn from x 106 to 122) and a
    skull before the death count (drawn from x 154 to 170)."""
    img = tab(200, 36, P['a'], colour)
    text(img, 6, 6, title)
    img.blit(icon(HOURGLASS), 96, 7)
    img.blit(icon(SKULL), 144, 27)
    text(img, 6, 25, "DEATHS", colour=P['l'])
    return img


def icon(rows):
    palette = dict(P)
    palette['w'] = WHITE
    img = Image(len(rows[0]), len(rows))
    for y, line in enumerate(rows):
        for x, c in enumerate(line):
            if c != ".":
                img.set(x, y, palette[c])
    return img


def record_badge():
    """56 x 18: a gold "NEW BEST" ribbon."""
    img = tab(56, 18, P['y'], P['h'], P['Y'])
    text(img, 4, 5, "NEW", colour=P['k'], shadow=P['Y'])
    text(img, 28, 5, "BEST", colour=P['k'], shadow=P['Y'])
    return img


def backdrop():
    """320 x 180: the trial screens' night sky over the temple steps."""
    rng = random.Random(165)
    img = Image(320, 180, P['b'])
    for _ in range(60):
        img.set(rng.randrange(320), rng.randrange(110), P['C'] if rng.random() < 0.3 else P['c'])
    for step in range(6):
        y = 110 + step * 12
        inset = 90 - step * 18
        img.fill_rect(inset, y, 320 - 2 * inset, 12, P['s'])
        img.fill_rect(inset, y, 320 - 2 * inset, 2, P['l'])
        img.fill_rect(inset, y + 11, 320 - 2 * inset, 1, P['k'])
    return img


# The name plate each trial screen shows over the steps, by file suffix: (small line, big line).
TRIAL_TITLES = {
    "1": ("TIME TRIAL", "INCAN TEMPLE"),
    "2": ("TIME TRIAL", "PYRAMID TEMPLE"),
    "3": ("TIME TRIAL", "ATLANTIS TEMPLE"),
    "4": ("TIME TRIAL", "VOLCANO TEMPLE"),
    "5": ("TIME TRIAL", "CRYSTAL TEMPLE"),
    "full": ("TIME TRIAL", "FULL GAME"),
    "results": ("TIME TRIAL RESULTS", "FULL GAME"),
}


def trial_title(small, big):
    """320 x 34, clear but for the two centred lines: the trial's kind and its name, in gold."""
    img = Image(320, 34)
    text(img, 160 - (len(small) * 6 - 1) // 2, 4, small, colour=P['h'])
    text(img, 160 - (len(big) * 12 - 2) // 2, 16, big, colour=P['y'], scale=2)
    return img


def write(save):
    for name, img in countdown_frames().items():
        save("sprites", f"countdown-{name}.png", img)
    save("sprites", "collapse-plate.png", collapse_plate())
    for name, img in debris_frames().items():
        save("sprites", f"collapse-debris-{name}.png", img)
    for temple, colours, seed in TEMPLE_DEBRIS:
        for i, img in enumerate(mechanics.pieces(colours, seed), start=1):
            save("sprites", f"debris-{temple}-{i}.png", img)
    for name, img in confetti_frames().items():
        save("sprites", f"confetti-{name}.png", img)
    save("sprites", "start-button-1.png", start_button(False))
    save("sprites", "start-button-2.png", start_button(True))
    save("sprites", "results-panel.png", results_panel("THIS RUN", P['m']))
    save("sprites", "best-times-plaque.png", results_panel("BEST RUN", P['y']))
    save("sprites", "record-badge.png", record_badge())
    save("backgrounds", "time-trial-steps.png", backdrop())
    for name, (small, big) in TRIAL_TITLES.items():
        save("backgrounds", f"time-trial-title-{name}.png", trial_title(small, big))


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
