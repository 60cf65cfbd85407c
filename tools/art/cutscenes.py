"""The cut-scenes' pictures: the hero's story poses, the dialog panels with their text in the
game's font, the continue prompt, the crumbling ceiling and its debris (looks.py saves them in each
temple's stone, with each temple's hall and treasury), the rolling boulder, the credits' night sky
and the credits text.

make_art.py calls write(save, place_figure, grid); everything is drawn from the one palette.
"""

import random

import explorer
from font import CELL_W, FACE, SHADOW, shape_of
from palette import GOLDEN, PALETTE
from pixpng import Image, strip

P = PALETTE

# The story, in the order the scenes show it: (dialog type, text). A "|" starts a new line.
DIALOGS = [
    # temple 1, the Incan temple: the intro, then the ending
    (601, "At last, the Incan temple! Somewhere inside lies its golden idol."),
    (603, "The walls are shaking! This place is coming down. Time to dash!"),
    (621, "The golden idol! Every trap in the temple was worth it."),
    (623, "Rocks are falling again... Do these temples ever stay up?"),
    # temple 2, the pyramid
    (764, "A pyramid in the desert. Its doors have not opened for an age."),
    (766, "Sand is pouring from the ceiling! Into the dark, quickly!"),
    (768, "The pharaoh's treasure! Heavy, but it was worth the climb."),
    (770, "Uh oh. The pyramid is sinking into the sand. Run!"),
    # temple 3, Atlantis
    (930, "Atlantis, deep under the sea. I had better hold my breath."),
    (934, "The sea is coming in! I have to find the way down, fast!"),
    (936, "The pearl of Atlantis, glowing in my hands!"),
    (938, "The whole city is flooding. Swim for it!"),
    # temple 4, the volcano
    (1013, "A temple inside a volcano. It is hot enough to cook an egg."),
    (1015, "The mountain is waking up! Lava everywhere! Go, go, go!"),
    (1145, "The fire gem! It burns, but it is mine."),
    (1147, "The volcano is erupting! No time to cool down!"),
    # temple 5, the crystal temple
    (1352, "The last temple, made of crystal. Its light is blinding."),
    (1354, "The crystals are cracking! One more run, the last one!"),
    (1356, "The heart of crystal. Five temples, five treasures!"),
    (1358, "Everything is shattering! Let's get out of here!"),
]

CREDITS = [
    ["VOSK", "AND THE FIVE TEMPLES"],
    ["A GAME ABOUT DASHING", "THROUGH ANCIENT TRAPS"],
    ["DESIGN AND CODE", "THE VOSK TEAM"],
    ["PICTURES", "DRAWN PIXEL BY PIXEL"],
    ["MUSIC AND SOUNDS", "MADE FROM PLAIN WAVES"],
    ["THANKS FOR PLAYING!"],
]

PANEL_W, PANEL_H = 168, 46
LINE_H = 9
WRAP = 26  # characters of one panel line


def wrap(text, width):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    if line:
        lines.append(line)
    return lines


def draw_text(img, x0, y0, text):
    """Text in the game's font: a light face over a dark shadow one pixel down and right."""
    for colour, dx in ((SHADOW, 1), (FACE, 0)):
        for i, ch in enumerate(text):
            for y, row in enumerate(shape_of(ch)):
                for x, p in enumerate(row):
                    if p == "#":
                        img.set(x0 + i * CELL_W + x + dx, y0 + y + dx, colour)


def dialog_panel(text):
    """A carved stone panel with the lines centred inside."""
    img = Image(PANEL_W, PANEL_H, P['k'])
    img.fill_rect(1, 1, PANEL_W - 2, PANEL_H - 2, P['m'])
    img.fill_rect(1, 1, PANEL_W - 2, 1, P['l'])
    img.fill_rect(3, 3, PANEL_W - 6, PANEL_H - 6, P['k'])
    img.fill_rect(4, 4, PANEL_W - 8, PANEL_H - 8, P['a'])
    for x in (2, PANEL_W - 3):
        for y in (2, PANEL_H - 3):
            img.set(x, y, P['y'])
    lines = wrap(text, WRAP)
    if len(lines) > 4:
        raise ValueError(f"dialog text too long: {text!r}")
    top = (PANEL_H - len(lines) * LINE_H) // 2 + 1
    for i, line in enumerate(lines):
        draw_text(img, (PANEL_W - len(line) * CELL_W) // 2, top + i * LINE_H, line)
    return img


def credits_block(lines):
    width = max(len(line) for line in lines) * CELL_W + 2
    img = Image(width, len(lines) * (LINE_H + 3))
    for i, line in enumerate(lines):
        draw_text(img, (width - len(line) * CELL_W) // 2, i * (LINE_H + 3), line)
    return img


def prompt():
    """The continue prompt: a small gold arrow pointing down, in a dark chip."""
    img = Image(12, 10, P['k'])
    img.fill_rect(1, 1, 10, 8, P['a'])
    for y, (a, b) in enumerate(((3, 8), (4, 7), (5, 6))):
        img.fill_rect(a, 3 + y, b - a + 1, 1, P['y'])
    return img


def ceiling(cracked, seed, width):
    """A slab of the ceiling, 12 px high; cracked, it shows dark splits and loose grit."""
    rng = random.Random(seed)
    img = Image(width, 12, P['k'])
    img.fill_rect(0, 0, width, 10, P['s'])
    img.fill_rect(0, 8, width, 2, P['m'])
    for x in range(0, width, 10):
        img.fill_rect(x, 0, 1, 8, P['a'])
    if cracked:
        x = rng.randrange(4, width - 4)
        for y in range(10):
            x = max(1, min(width - 2, x + rng.choice((-1, 0, 1))))
            img.set(x, y, P['k'])
            img.set(x + 1, y, P['a'])
        for _ in range(6):
            img.set(rng.randrange(width), 11, P['l'])
    else:
        img.fill_rect(0, 10, width, 2, TRANSPARENT_ROW)
    return img


TRANSPARENT_ROW = (0, 0, 0, 0)


def stone(size, seed):
    rng = random.Random(seed)
    img = Image(8, 8)
    r = size / 2
    for y in range(8):
        for x in range(8):
            d = ((x - 3.5) ** 2 + (y - 3.5) ** 2) ** 0.5 + rng.random() * 0.8
            if d < r - 1:
                img.set(x, y, P['m'] if y < 4 else P['s'])
            elif d < r:
                img.set(x, y, P['k'])
    return img


def boulder():
    """A round stone 40 px across with a carved ring."""
    img = Image(40, 40)
    for y in range(40):
        for x in range(40):
            d = ((x - 19.5) ** 2 + (y - 19.5) ** 2) ** 0.5
            if d < 18:
                shade = 'l' if x + y < 30 else 'm' if x + y < 50 else 's'
                img.set(x, y, P[shade])
                if 11 < d < 13:
                    img.set(x, y, P['a'])
            elif d < 20:
                img.set(x, y, P['k'])
    return img


def night():
    """The credits' sky: dark blue with scattered stars."""
    rng = random.Random(48)
    img = Image(320, 180, P['b'])
    for _ in range(90):
        img.set(rng.randrange(320), rng.randrange(180), P['C'] if rng.random() < 0.7 else P['w'])
    img.fill_rect(0, 150, 320, 30, P['B'])
    for x in range(320):
        h = int(8 + 6 * abs(((x * 7) % 64) - 32) / 32)
        img.fill_rect(x, 150 - h, 1, h, P['B'])
    return img


# ---------------------------------------------------------------- the hero

def with_marks(base, marks, dy=0):
    """A copy of a frame moved down by dy, with (x, y, key) pixels drawn over it."""
    out = Image(base.width, base.height)
    out.blit(base, 0, dy)
    for x, y, key in marks:
        out.set(x, y, P[key])
    return out


def hero_animations(place_figure):
    x0, y0 = explorer.FIGURE_X, explorer.FIGURE_Y
    idle = place_figure(explorer.IDLE[0])
    run = [place_figure(f) for f in explorer.RUN]
    # fists raised above the shoulders
    fists = [(x0 + dx, y0 + dy, k) for dx, dy, k in
             ((1, 9, 'k'), (2, 9, 'o'), (1, 10, 'o'), (1, 11, 'k'), (14, 9, 'k'), (13, 9, 'o'), (14, 10, 'o'),
              (14, 11, 'k'), (0, 12, 'k'), (15, 12, 'k'))]
    # an arm pushed forward against the wall
    push = [(x0 + 15 + i, y0 + 13, 'o') for i in range(3)] + [(x0 + 15 + i, y0 + 14, 'k') for i in range(3)]
    # the fright: a jump and a mark over the head
    fright = [(x0 + 8, y0 - 6 + i, 'w') for i in range(4)] + [(x0 + 8, y0 - 1, 'w')]
    sack = [(x, y, 'N' if (x + y) % 4 else 'n') for x in range(x0 - 5, x0 + 1) for y in range(y0 + 10, y0 + 18)]
    sack += [(x0 - 3, y0 + 9, 'y'), (x0 - 2, y0 + 9, 'y'), (x0 - 4, y0 + 10, 'Y')]
    right = {
        "Idle": [place_figure(f) for f in explorer.IDLE],
        "Run": run,
        "Dash": [place_figure(f) for f in explorer.DASH],
        "Fall": [place_figure(f) for f in explorer.FALL],
        "Shock": [with_marks(idle, fright, -2)],
    }
    anims = {}
    for pose, frames in right.items():
        anims[pose + " R"] = frames
        anims[pose + " L"] = [f.mirrored() for f in frames]
    anims["Flex"] = [with_marks(idle, fists), idle]
    anims["Press"] = [with_marks(idle, push, 1)]
    # the sack rides on his back while he runs to the left
    anims["Run Sack"] = [with_marks(f, sack).mirrored() for f in run]
    golden = {}
    for name, frames in anims.items():
        gold = name + ("G" if name.endswith((" R", " L")) else " G")
        if name.startswith("Fall"):
            continue
        golden[gold] = [f.recoloured(GOLDEN) for f in frames]
    anims.update(golden)
    return anims


def write(save, place_figure):
    for name, frames in hero_animations(place_figure).items():
        save("sprites", f"cutscene-hero-{name.replace(' ', '-').lower()}.png", strip(frames))
    for type_id, text in DIALOGS:
        save("sprites", f"cutscene-dialog-{type_id}.png", dialog_panel(text))
    save("sprites", "cutscene-prompt.png", prompt())
    save("sprites", "cutscene-boulder.png", boulder())
    for i, lines in enumerate(CREDITS):
        save("sprites", f"cutscene-credits-{i + 1}.png", credits_block(lines))
    save("backgrounds", "cutscene-night.png", night())


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
