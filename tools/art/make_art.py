#!/usr/bin/env python3
"""Draws every image of the sample game at 1x and writes the PNGs.

    python3 tools/art/make_art.py --out content/sample [--preview DIR]
    python3 tools/art/make_art.py --check [DIR]     # the warning look of the committed pictures
    python3 tools/art/make_art.py --self-test       # the warning look's rule refuses what breaks it

Writes into the kind folders (sprites/, tilesets/, backgrounds/) of the folder --out names: the
sample game's description folder for the committed pictures, beside the descriptions that use
them (the packer enlarges them to the other asset scales). With --preview, also writes enlarged contact sheets into DIR for looking
at the art. Standard library only; the build does not run this script: its
output is committed.
"""

import argparse
import os
import random
import sys

# The sibling modules are imported from the source tree: no compiled copies are left beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from toolargs import out_folder, parse_args  # noqa: E402
import crystal  # noqa: E402
import cutscenes  # noqa: E402
import explorer  # noqa: E402
import platforms  # noqa: E402
import props  # noqa: E402
import mechanics  # noqa: E402
import options  # noqa: E402
import timetrial  # noqa: E402
import frontend  # noqa: E402
import lab  # noqa: E402
import levels  # noqa: E402
import looks  # noqa: E402
import objects  # noqa: E402
import warning  # noqa: E402
from palette import GOLDEN, PALETTE  # noqa: E402
from pixpng import Image, from_grid, strip, write_png  # noqa: E402

P = PALETTE
TILE = 20
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "sample")


def grid(rows):
    return from_grid(rows, P)


# ---------------------------------------------------------------- explorer

def place_figure(rows):
    """A 32 x 32 frame holding a 16 x 22 figure with its feet on row 28."""
    fig = grid(rows)
    if fig.width > 16 or fig.height != 22:
        raise ValueError(f"figure is {fig.width} x {fig.height}, not 16 x 22")
    img = Image(32, 32)
    img.blit(fig, explorer.FIGURE_X, explorer.FIGURE_Y)
    return img


def explorer_animations():
    """{name: [frames]} for the character: every pose in R, L, RG and LG forms."""
    poses = {
        "Idle": explorer.IDLE,
        "Run": explorer.RUN,
        "Fall": explorer.FALL,
        "Dash": explorer.DASH,
        "Dash Up": explorer.DASH_UP,
        "Swim": explorer.SWIM,
    }
    anims = {}
    for pose, frames in poses.items():
        right = [place_figure(f) for f in frames]
        anims[pose + " R"] = right
        anims[pose + " L"] = [f.mirrored() for f in right]
        anims[pose + " RG"] = [f.recoloured(GOLDEN) for f in right]
        anims[pose + " LG"] = [f.recoloured(GOLDEN).mirrored() for f in right]
    return anims


def body_animations():
    right = place_figure(explorer.BODY)
    return {
        "R": [right],
        "L": [right.mirrored()],
        "RG": [right.recoloured(GOLDEN)],
        "LG": [right.recoloured(GOLDEN).mirrored()],
    }


# ---------------------------------------------------------------- temple stone
# The stone pieces the level objects are cut from (slide box, falling spikes) and
# the lit doorway that each temple look recolours (looks.py draws the tilesets themselves).

def bricks(img, x0, y0, w, h, face, top, bottom, mortar, seed):
    """Running-bond bricks 10 x 5 aligned to the sheet, with speckles."""
    rng = random.Random(seed)
    for y in range(h):
        for x in range(w):
            row = y // 5
            in_row = y % 5
            shift = 5 if row % 2 else 0
            col_pos = (x + shift) % 10
            if in_row == 4 or col_pos == 9:
                c = mortar
            elif in_row == 0:
                c = top
            elif in_row == 3:
                c = bottom
            else:
                c = face
                if rng.random() < 0.07:
                    c = bottom
            img.set(x0 + x, y0 + y, P[c])


def moss_top(img, x0, y0, seed, left=False, right=False):
    """Outline on the top row, then moss with a ragged lower edge and drips."""
    rng = random.Random(seed)
    for x in range(TILE):
        img.set(x0 + x, y0, P['k'])
        depth = 3 + (1 if rng.random() < 0.4 else 0)
        if (left and x < 2) or (right and x > 17):
            depth = 2
        for y in range(1, depth + 1):
            img.set(x0 + x, y0 + y, P['G'] if y < depth else P['g'])
        if rng.random() < 0.25:
            img.set(x0 + x, y0 + 1, P['L'])
        if rng.random() < 0.12 and not (left and x < 2) and not (right and x > 17):
            for y in range(depth + 1, depth + 1 + rng.randint(1, 3)):
                img.set(x0 + x, y0 + y, P['g'])


def edge(img, x0, y0, side):
    """Outline and shading on one exposed side of a ground tile."""
    for i in range(TILE):
        if side == 'left':
            img.set(x0, y0 + i, P['k'])
            if img.get(x0 + 1, y0 + i) not in (P['G'], P['g'], P['L'], P['k']):
                img.set(x0 + 1, y0 + i, P['l'])
        elif side == 'right':
            img.set(x0 + TILE - 1, y0 + i, P['k'])
            if img.get(x0 + TILE - 2, y0 + i) not in (P['G'], P['g'], P['L'], P['k']):
                img.set(x0 + TILE - 2, y0 + i, P['s'])
        elif side == 'bottom':
            img.set(x0 + i, y0 + TILE - 1, P['k'])
            img.set(x0 + i, y0 + TILE - 2, P['a'])


def ground_tile(img, x0, y0, top, left, right, bottom, seed, inner=False):
    if inner:
        bricks(img, x0, y0, TILE, TILE, 's', 'm', 'a', 'a', seed)
    else:
        bricks(img, x0, y0, TILE, TILE, 'm', 'l', 's', 'a', seed)
    if top:
        moss_top(img, x0, y0, seed + 1, left, right)
    if left:
        edge(img, x0, y0, 'left')
    if right:
        edge(img, x0, y0, 'right')
    if bottom:
        edge(img, x0, y0, 'bottom')
    # round the outer corners off
    if top and left:
        img.set(x0, y0, (0, 0, 0, 0))
        img.set(x0 + 1, y0 + 1, P['k'])
    if top and right:
        img.set(x0 + TILE - 1, y0, (0, 0, 0, 0))
        img.set(x0 + TILE - 2, y0 + 1, P['k'])
    if bottom and left:
        img.set(x0, y0 + TILE - 1, (0, 0, 0, 0))
        img.set(x0 + 1, y0 + TILE - 2, P['k'])
    if bottom and right:
        img.set(x0 + TILE - 1, y0 + TILE - 1, (0, 0, 0, 0))
        img.set(x0 + TILE - 2, y0 + TILE - 2, P['k'])


# One spike outline serves every look.
SPIKES = looks.SPIKE


def spikes_image():
    img = Image(TILE, TILE)
    one = grid(SPIKES)
    for i in range(2):
        img.blit(one, i * 10, 10)
    # a shared base strip so the row reads as one trap
    for x in range(TILE):
        img.set(x, TILE - 1, P['k'])
        img.set(x, TILE - 2, P['a'])
    return img


def door_tiles():
    """An arched doorway two cells high, golden light inside: the way out."""
    rows = [
        "....kkkkkkkkkkkk....",
        "..kkyyyyyyyyyyyykk..",
        ".kyyYkkkkkkkkkkYyyk.",
        ".kyYkFFFFFFFFFFkYyk.",
        "kyYkFFFwwwwwwFFFkYyk",
        "kyYkFFwwwwwwwwFFkYyk",
        "kyYkFFwwwwwwwwFFkYyk",
        "kyYkFFFwwwwwwFFFkYyk",
        "kyYkFFFFwwwwFFFFkYyk",
        "kyYkyFFFFFFFFFFykYyk",
        "kyYkyFFFFFFFFFFykYyk",
        "kyYkyyFFFFFFFFyykYyk",
        "kyYkyyFFFFFFFFyykYyk",
        "kyYkYyyFFFFFFyyYkYyk",
        "kyYkYyyFFFFFFyyYkYyk",
        "kyYkYYyyFFFFyyYYkYyk",
        "kyYkYYyyFFFFyyYYkYyk",
        "kyYkYYYyyyyyyYYYkYyk",
        "kyYkYYYyyyyyyYYYkYyk",
        "kyYkYYYYyyyyYYYYkYyk",
    ]
    top = grid(rows)
    bottom_rows = [
        "kyYkYYYYyyyyYYYYkYyk",
        "kyYkYYYYYyyYYYYYkYyk",
        "kyYkYYYYYyyYYYYYkYyk",
        "kyYkYYYYYYYYYYYYkYyk",
        "kyYkYYYYYYYYYYYYkYyk",
        "kyYkNYYYYYYYYYYNkYyk",
        "kyYkNYYYYYYYYYYNkYyk",
        "kyYkNNYYYYYYYYNNkYyk",
        "kyYkNNYYYYYYYYNNkYyk",
        "kyYkNNNYYYYYYNNNkYyk",
        "kyYkNNNYYYYYYNNNkYyk",
        "kyYkNNNNNNNNNNNNkYyk",
        "kyYkNNNNNNNNNNNNkYyk",
        "kyYkkkkkkkkkkkkkkYyk",
        "kyyyyyyyyyyyyyyyyyyk",
        "kYYYYYYYYYYYYYYYYYYk",
        "khhhhhhhhhhhhhhhhhhk",
        "klllllllllllllllllll",
        "kmmmmmmmmmmmmmmmmmmk",
        "kkkkkkkkkkkkkkkkkkkk",
    ]
    return top, grid(bottom_rows)


CARVED_GLYPH = [
    "......kkkkkkk.......",
    ".....kyyyyyyyk......",
    "....kyYkkkkkYyk.....",
    "....kyk.yyy.kyk.....",
    "....kyk.ykk.kyk.....",
    "....kyk.yyy.kyk.....",
    "....kyYkkkkkYyk.....",
    ".....kyyyyyyyk......",
    "......kkkkkkk.......",
]


def carved_block(img, x0, y0):
    ground_tile(img, x0, y0, False, True, True, True, 99)
    for y in range(1, TILE - 1):
        img.set(x0 + 1, y0 + y, P['k'])
        img.set(x0 + TILE - 2, y0 + y, P['k'])
    for x in range(TILE):
        img.set(x0 + x, y0, P['k'])
    for y in range(2, TILE - 2):
        for x in range(2, TILE - 2):
            img.set(x0 + x, y0 + y, P['s'] if (x + y) % 7 else P['a'])
    img.blit(grid(CARVED_GLYPH), x0 + 1, y0 + 5)


# ---------------------------------------------------------------- small sprites

DUST = [
    [
        "........",
        "........",
        "...cC...",
        "..cCCc..",
        "..cCCc..",
        "...cc...",
        "........",
        "........",
    ],
    [
        "........",
        "..cC....",
        ".cCCc.C.",
        ".cCwCcc.",
        "..cCCc..",
        "...cc.c.",
        ".c......",
        "........",
    ],
    [
        ".c....c.",
        "..cCc...",
        ".cCwwCc.",
        "cCwwCCc.",
        ".cCCCc..",
        "..ccc.c.",
        "c.....c.",
        "........",
    ],
]

SPARKLE = [
    [
        "........",
        "........",
        "...y....",
        "..yFy...",
        "...y....",
        "........",
        "........",
        "........",
    ],
    [
        "...y....",
        "...y....",
        "..yFy...",
        "yyFwFyy.",
        "..yFy...",
        "...y....",
        "...y....",
        "........",
    ],
    [
        "y.....y.",
        ".y.F.y..",
        "...F....",
        ".FFwFF..",
        "...F....",
        ".y.F.y..",
        "y.....y.",
        "........",
    ],
]

IDOL = [
    "....................",
    "........kkkk........",
    ".......kyyyyk.......",
    "......kyFyyyYk......",
    "......kykyykYk......",
    "......kyyyyyYk......",
    ".......kYyyYk.......",
    "......kkyyyykk......",
    ".....kyyFyyyyYk.....",
    "....kyykyyyykYyk....",
    "....kyk.kyyk.kYk....",
    "....kk..kyyk..kk....",
    "........kyyk........",
    ".......kyyyYk.......",
    "......kyYkkYyk......",
    ".....kkkkkkkkkk.....",
    ".....khhhhhhhhk.....",
    ".....kllllllllk.....",
    ".....kmmmmmmmmk.....",
    ".....kkkkkkkkkk.....",
]


def cover():
    return Image(32, 24, (0, 0, 0, 255))


# ---------------------------------------------------------------- water

WATER_W, WATER_H = 60, 40


def water_frames():
    """A pool of still water in three frames: a light rippling surface line
    over a translucent body with a few drifting glints. The tiles behind show
    through, so the basin stays readable."""
    body = P["B"][:3] + (185,)
    deep = P["b"][:3] + (205,)
    crest = P['C'][:3] + (230,)
    foam = P['w'][:3] + (230,)
    glint = P['c'][:3] + (190,)
    frames = []
    for f in range(3):
        img = Image(WATER_W, WATER_H)
        for y in range(WATER_H):
            for x in range(WATER_W):
                img.set(x, y, deep if y > WATER_H - 8 else body)
        for x in range(WATER_W):
            # a wave of period 12 that moves 4 pixels per frame
            phase = (x + 4 * f) % 12
            top = 0 if phase < 6 else 1
            img.set(x, top, crest)
            if phase in (2, 3):
                img.set(x, 0, foam)
            for y in range(top):
                img.set(x, y, (0, 0, 0, 0))
        rng = random.Random(40 + f)
        for _ in range(7):
            gx, gy = rng.randrange(2, WATER_W - 4), rng.randrange(5, WATER_H - 10)
            img.set(gx, gy, glint)
            img.set(gx + 1, gy, glint)
        frames.append(img)
    return frames


def water_edge():
    """The water's hidden companion: a thin strip just under the surface (it is
    never drawn in play; the colour only shows it in previews)."""
    return Image(WATER_W, 4, P['C'][:3] + (120,))


# ---------------------------------------------------------------- timer plates

HOURGLASS = [
    "kkkkkkk",
    "khhhhhk",
    ".kyyyk.",
    "..kyk..",
    ".kFykk.",
    "kyyyyyk",
    "kkkkkkk",
]

SKULL = [
    ".kkkkk.",
    "kwwwwwk",
    "kwkwkwk",
    "kwwwwwk",
    ".kwkwk.",
    "..kkk..",
    ".......",
]


def plate(width, height, icon, top=0):
    """A dark stone tab with a light rim and an icon in its left margin, open on
    the screen's left edge; the timer writes its text from x 14. `top` clear rows
    stand above the tab (the picture is `top` + `height` tall)."""
    img = Image(width, top + height)
    face, rim, shade = P['a'][:3] + (220,), P['m'], P['k']
    img.fill_rect(0, top, width, height, face)
    for x in range(width - 1):
        img.set(x, top + height - 1, shade)
        img.set(x, top + height - 2, rim)
    for y in range(top, top + height - 1):
        img.set(width - 1, y, shade)
        img.set(width - 2, y, rim)
    img.set(width - 1, top + height - 1, (0, 0, 0, 0))
    img.set(width - 2, top + height - 2, shade)
    img.blit(grid(icon), 4, top + (height - 1 - len(icon)) // 2)
    return img


def timer_plates():
    """{file name: image} for the time plate (631) and the deaths plate (633),
    each in three widths: one, two or three digits of minutes or deaths.

    The timer puts the time plate at the screen's top (0, 0) with its text at y 4,
    the deaths plate 12 px lower with its text at y 16 (each text 8 rows with its
    shadow). The time plate takes rows 0-13; the deaths plate's tab starts 3 rows
    into its picture, on row 15, one clear row under the time plate, and holds its
    text with a row to spare above and below."""
    out = {}
    for i, digits in enumerate((1, 2, 3), start=1):
        # time text: minutes, ":", two digits, ":", two digits at 6 pixels a glyph
        out[f"time-plate-{i}.png"] = plate(14 + 6 * (digits + 6) + 4, 14, HOURGLASS)
        out[f"deaths-plate-{i}.png"] = plate(14 + 6 * digits + 4, 12, SKULL, top=3)
    return out


# ---------------------------------------------------------------- other hazards and objects

LAVA_ROCK = [
    "....kkkk....",
    "..kkfFFfkk..",
    ".kfFwFffYfk.",
    ".kfFFffYffk.",
    "kfFffYfffYfk",
    "kffYfFwFffYk",
    "kfffFFFfffYk",
    "kYfffffffYYk",
    ".kYffYffYYk.",
    ".kYYfffYYYk.",
    "..kkYYYYkk..",
    "....kkkk....",
]


def falling_spikes():
    """A stone weight with a row of spikes under it (it drops onto the player)."""
    img = Image(TILE, TILE)
    body = Image(TILE, TILE)
    carved_block(body, 0, 0)
    for y in range(11):
        for x in range(TILE):
            img.set(x, y, body.get(x, y + 2) if y < 10 else P['k'])
    spikes = spikes_image()
    flipped = Image(TILE, TILE)
    flipped.px = list(reversed(spikes.px))
    for y in range(11, TILE):
        for x in range(TILE):
            c = flipped.get(x, y - 9)
            if c[3]:
                img.set(x, y, c)
    return img


def slide_box():
    """A heavy stone crate with gold-capped corners, pushed along the floor."""
    img = Image(TILE, TILE)
    ground_tile(img, 0, 0, False, True, True, True, 31)
    for i in range(TILE):
        img.set(i, 0, P['k'])
        img.set(0, i, P['k'])
        img.set(TILE - 1, i, P['k'])
    for i in range(3, TILE - 3):
        img.set(i, i, P['Y'])
        img.set(TILE - 1 - i, i, P['Y'])
    for x, y in ((1, 1), (TILE - 4, 1), (1, TILE - 4), (TILE - 4, TILE - 4)):
        img.fill_rect(x, y, 3, 3, P['y'])
    return img


def stuck_box():
    """The slide box wedged in its slot: the same crate a shade darker, split by a crack."""
    darker = {P['h']: P['l'], P['l']: P['m'], P['m']: P['s'], P['s']: P['a']}
    img = slide_box().recoloured(darker)
    for i in range(14):
        img.set(3 + i, 3 + (i * 3) // 4, P['k'])
    return img


def lava_rock():
    """A rolling lump of molten rock, in the volcano's warning hue."""
    return warning.hot(grid(LAVA_ROCK), "Volcano")


# ---------------------------------------------------------------- output

def write_all(root):
    """Writes every image beside the description that uses it; returns them by name."""
    written = {}

    def save(kind, name, img):
        folder = os.path.join(root, kind)
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, name), img)
        written[name] = img

    for name, frames in explorer_animations().items():
        save("sprites", f"explorer-{name.replace(' ', '-').lower()}.png", strip(frames))
    for name, frames in body_animations().items():
        save("sprites", f"body-{name.lower()}.png", strip(frames))
    # particles: "1" plays the three sizes in turn, "2" and "3" hold one size each
    for kind, grids in (("dust", DUST), ("sparkle", SPARKLE)):
        save("sprites", f"{kind}.png", strip([grid(rows) for rows in grids]))
        for i in (2, 3):
            save("sprites", f"{kind}-{i}.png", grid(grids[i - 1]))
    save("sprites", "goal.png", grid(IDOL))
    save("sprites", "cover.png", cover())
    save("sprites", "water.png", strip(water_frames()))
    save("sprites", "water-edge.png", water_edge())
    # the falling spikes stand in the Incan temple only
    save("sprites", "falling-spikes.png", falling_spikes().recoloured(looks.restone("Incan")))
    save("sprites", "slide-box.png", slide_box())
    save("sprites", "slide-box-stuck.png", stuck_box())
    save("sprites", "lava-rock.png", lava_rock())
    for name, img in timer_plates().items():
        save("sprites", name, img)
    for name, img in mechanics.images().items():
        save("sprites", name, img)
    platforms.write(save)
    options.write_all(save)
    timetrial.write(save)
    cutscenes.write(save, place_figure)
    frontend.write(save)
    levels.write(save)
    crystal.write(save)
    props.write(save)
    lab.write(save)
    looks.write(save, door_tiles)
    objects.write(save)
    check_warning_looks(written)
    return written


# What kills in the volcano and the crystal caves (the fire jets while they burn), their scenery
# (props, decoration tiles and the wall light, the harmless clusters, the jets off and shut, debris;
# the backdrop is checked on its own) and the objects in play there that harm no one, by picture;
# tiles are (sheet, cell). The ore wagon, pushed and ridden but deadly under, is KILLS_BELOW's.
WARNING_LOOKS = {
    "Volcano": (["prop-lava-pool.png", "lava-blob.png", "lava-rock.png", "minecart.png", "minecart-rolling.png",
                 "volcano-spikes.png", ("volcano.png", 12), "fire-jet-start.png", "fire-jet-lit.png"],
                props.CALMED["Volcano"] + ["fire-jet-off.png", "fire-jet-shut.png", "ceiling-debris.png",
                                           "volcano-light.png", "crystal-cluster.png"],
                ["volcano-cart-stop.png", "volcano-pusher-left.png", "volcano-pusher-right.png"]),
    "Crystal": (["crystal-stone.png", "ceiling-trap-1.png", "ceiling-trap-2.png", "spike-block.png",
                 "spike-block-fall.png", "crystal-spikes.png", ("crystal.png", 12)],
                props.CALMED["Crystal"] + ["crystal-cluster.png", "crystal-light.png"],
                ["crystal-quake-switch-1.png", "crystal-quake-switch-2.png"]),
}
DECORATION_CELLS = (13, 14, 15, 24, 25, 26, 27)
# What stands on the floors of every temple, where the spikes stand: the floor tufts and the floor
# decoration.
FLOOR_CELLS = (14, 25)
# What hangs from the ceilings of every temple: the hanging plants and the ceiling decoration.
CEILING_CELLS = (13, 24)
# The objects with teeth that rest on a floor (the teeth on top), by look.
RESTING = {"Crystal": ["spike-block.png", "spike-block-fall.png"]}
# The objects harmless on top that kill what they land on (teeth in the warning hue underneath).
KILLS_BELOW = {"Volcano": ["levels-wagon.png"]}
# The props of the temples without a warning look (every one is held to the hanging shapes).
OTHER_PROPS = sorted(set(props.NAMES) - {n for names in props.CALMED.values() for n in names})


def check_warning_looks(written):
    """Raises when a picture of the volcano or the crystal caves breaks their warning look, a
    floor tile of any temple is shaped like what kills, or a ceiling tile or prop of the other
    temples hangs in the shape of what kills (warning.check_hanging)."""
    def picture(item):
        return looks.cell_of(written[item[0]], item[1]) if isinstance(item, tuple) else written[item]
    for look, (hazards, scenery, harmless) in WARNING_LOOKS.items():
        sheet = f"{looks.LOOKS[look]['file']}.png"
        scenery = scenery + [(sheet, i) for i in DECORATION_CELLS]
        backdrop = f"{looks.LOOKS[look]['file']}-backdrop.png"
        warning.check(look, {str(h): picture(h) for h in hazards}, {str(s): picture(s) for s in scenery},
                      {str(h): picture(h) for h in harmless}, {backdrop: written[backdrop]},
                      {r: picture(r) for r in RESTING.get(look, [])}, {k: picture(k) for k in KILLS_BELOW.get(look, [])})
    for look in looks.LOOKS:
        if look in WARNING_LOOKS:
            continue
        sheet = f"{looks.LOOKS[look]['file']}.png"
        for i in FLOOR_CELLS:
            warning.check_shape(f"{look} {(sheet, i)}", picture((sheet, i)))
        for i in CEILING_CELLS:
            warning.check_hanging(f"{look} {(sheet, i)}", picture((sheet, i)))
    for name in OTHER_PROPS:
        warning.check_hanging(name, picture(name))


def check_committed(root):
    """The warning look (check_warning_looks) of the pictures in a game description folder, as
    they were written and committed."""
    from preview_scene import read_png
    wanted = {f"{c['file']}.png" for c in looks.LOOKS.values()}
    wanted |= {f"{looks.LOOKS[look]['file']}-backdrop.png" for look in WARNING_LOOKS}
    for hazards, scenery, harmless in WARNING_LOOKS.values():
        wanted |= {item[0] if isinstance(item, tuple) else item for item in hazards + scenery + harmless}
    wanted |= {name for names in KILLS_BELOW.values() for name in names}
    wanted |= set(OTHER_PROPS)
    if not os.path.isdir(root):
        raise ValueError(f"{root}: {'not a folder' if os.path.exists(root) else 'no such folder'} "
                         "(a game description folder, content/sample)")
    found = {}
    for kind in ("sprites", "tilesets", "backgrounds"):
        for name in wanted:
            path = os.path.join(root, kind, name)
            if os.path.exists(path):
                found[name] = read_png(path)
    missing = sorted(wanted - set(found))
    if missing:
        raise ValueError(f"{root}: no picture {', '.join(missing)}")
    check_warning_looks(found)


# Two light yellow-greens as near the volcano's white-hot in RGB as its own ramp, one just inside the
# hue window (27 degrees round the wheel from it) and one just outside (32 degrees): a window
# narrowed or widened by a few degrees tells them apart no more.
EDGE_IN = (225, 255, 150, 255)
EDGE_OUT = (215, 255, 150, 255)


def self_test():
    """The rule refuses a harmless picture shaped like a row of spikes, a stalactite shedding
    embers or a ball on a chain, a spike block resting on its teeth, a harmless object in play
    with the warning hue's ore (also ore just inside the hue window), scenery with the outline,
    and each picture the rooms once showed that broke it (tests/art/refused), and lets blunt, dull
    pictures by (and ore just outside the window)."""
    hot = warning.WARNING["Volcano"]
    dull = warning.SCENERY["Volcano"]['glow']

    def teeth_row(colour):
        img = Image(20, 20)
        for x0 in (4, 10, 16):
            for dy in range(5):
                for dx in range(-(4 - dy) // 2, (4 - dy) // 2 + 1):
                    img.set(x0 + dx, 19 - dy, colour)
        return img

    def pebbles(colour):
        img = Image(20, 20)
        for cx, w, h in ((5, 7, 3), (13, 9, 4)):
            for y in range(h):
                half = w // 2 - (1 if y == h - 1 else 0)
                for dx in range(-half, half + 1):
                    img.set(cx + dx, 19 - y, colour)
        return img

    def wagon(ore):
        img = Image(24, 10)
        img.fill_rect(0, 3, 24, 7, PALETTE['k'])
        img.fill_rect(1, 4, 22, 5, PALETTE['n'])
        img.fill_rect(2, 1, 20, 2, ore)
        return img

    def stalactite(colour, embers, rounded):
        """Hanging from the top: a point 12 rows long (or, rounded, a lump narrowing in steps to a
        foot 4 px wide), with or without embers falling a few rows under it."""
        img = Image(20, 20)
        for y in range(12):
            if rounded:
                left, right = 6 + min(2, y // 4), 13 - min(2, y // 4)
            else:
                half = max(0, 4 - y * 4 // 11)
                left, right = 10 - half, 10 + half
            for x in range(left, right + 1):
                img.set(x, y, colour)
        for y in ((14, 17) if embers else ()):
            img.set(10, y, colour)
        return img

    def spike_block(teeth_up):
        """A block outlined, in the crystal's red, with four teeth along its top or its underside
        (their tips 2 px wide, on the picture's edge)."""
        red = warning.WARNING["Crystal"]
        img = Image(32, 16)
        body = 4 if teeth_up else 0
        img.fill_rect(0, body, 32, 12, PALETTE['k'])
        img.fill_rect(1, body + 1, 30, 10, red['Y'])
        for x0 in range(0, 32, 8):
            for k in range(4):
                for dx in range(k, 8 - k):
                    img.set(x0 + dx, 3 - k if teeth_up else 12 + k, PALETTE['k'] if dx in (k, 7 - k) else red['f'])
        return img

    def hanging(colour, ball):
        """From the top down the middle, a chain 2 px wide; at its end a ball 10 across, or a
        shallow bowl 14 wide and 4 deep on three cords."""
        img = Image(20, 40)
        if ball:
            for y in range(24):
                img.set(9, y, colour)
                img.set(10, y, colour)
            for y in range(24, 34):
                for x in range(5, 15):
                    if (x - 9.5) ** 2 + (y - 28.5) ** 2 < 25:
                        img.set(x, y, colour)
        else:
            for y in range(3):
                img.set(10, y, colour)
            for y in range(3, 24):
                for x in (10 - (y - 3) * 6 // 21, 10, 10 + (y - 3) * 6 // 21):
                    img.set(x, y, colour)
            img.fill_rect(3, 24, 15, 2, colour)
            img.fill_rect(5, 26, 11, 2, colour)
        return img

    refused = [
        ("a row of teeth as scenery", lambda: warning.check("Volcano", {}, {"teeth": teeth_row(dull[0])})),
        ("a stalactite with embers falling under it as scenery",
         lambda: warning.check("Volcano", {}, {"stalactite": stalactite(dull[2], True, False)})),
        ("a ball on a chain as a prop", lambda: warning.check_hanging("censer", hanging(PALETTE['m'], True))),
        ("a ball on a chain as scenery", lambda: warning.check("Crystal", {}, {"censer": hanging(dull[1], True)})),
        ("a spike block resting on its teeth",
         lambda: warning.check("Crystal", {}, {}, resting={"block": spike_block(False)})),
        ("a row of teeth as a tile", lambda: warning.check_shape("teeth", teeth_row(PALETTE['m']))),
        ("glowing ore on a harmless wagon",
         lambda: warning.check("Volcano", {}, {}, {"wagon": wagon(hot['F'])})),
        ("gold ore (near the warning hue) on a harmless wagon",
         lambda: warning.check("Volcano", {}, {}, {"wagon": wagon(PALETTE['y'])})),
        ("scenery with the outline", lambda: warning.check("Volcano", {}, {"wagon": wagon(dull[0])})),
        ("ore just inside the hue window (27 degrees from the white-hot)",
         lambda: warning.check("Volcano", {}, {}, {"wagon": wagon(EDGE_IN)})),
    ]
    # the pictures the rooms once showed, each refused where it stood: the pointed lantern on a
    # chain and the lumps on cords as ceiling tiles, the crystal icicles, the geode and the rune ring
    # as the crystal caves' scenery, the ore wagon with nothing under it that shows it kills
    from preview_scene import read_png
    old = os.path.join(ROOT, "tests", "art", "refused")

    def was(name):
        return read_png(os.path.join(old, name))
    refused += [
        ("the pointed lantern on a chain", lambda: warning.check_hanging("lantern", was("pyramid-lantern-on-a-chain.png"))),
        ("the lumps on cords", lambda: warning.check_hanging("lumps", was("atlantis-lumps-on-cords.png"))),
        ("the crystal icicles", lambda: warning.check("Crystal", {}, {"icicles": was("crystal-icicles.png")})),
        ("the cluster of crystal icicles",
         lambda: warning.check("Crystal", {}, {"cluster": was("crystal-icicle-cluster.png")})),
        ("the geode", lambda: warning.check("Crystal", {}, {"geode": was("crystal-geode.png")})),
        ("the rune ring", lambda: warning.check("Crystal", {}, {"ring": was("crystal-rune-ring.png")})),
        ("the ore wagon drawn harmless underneath",
         lambda: warning.check("Volcano", {}, {}, kills_below={"wagon": was("ore-wagon-harmless-underside.png")})),
    ]
    for what, run in refused:
        try:
            run()
        except ValueError:
            continue
        raise SystemExit(f"self-test: the warning look let {what} by")
    warning.check("Volcano", {}, {"pebbles": pebbles(dull[0])}, {"wagon": wagon(dull[0])})
    # the same shapes made harmless pass: the stalactite rounded, or with no embers under its
    # point; the bowl on cords; the spike block with its teeth on top
    block = spike_block(True)
    warning.check("Volcano", {}, {"rounded": stalactite(dull[2], True, True),
                                  "bare": stalactite(dull[2], False, False)})
    warning.check("Crystal", {"block": block}, {"bowl": hanging(warning.SCENERY["Crystal"]['glow'][1], False)},
                  resting={"block": block})
    warning.check_hanging("bowl", hanging(PALETTE['m'], False))
    try:
        warning.check("Volcano", {}, {}, {"wagon": wagon(EDGE_OUT)})
    except ValueError:
        raise SystemExit("self-test: the warning look refused ore just outside its hue window")
    warning.check_shape("pebbles", pebbles(PALETTE['m']))
    if not warning.spike_shaped(teeth_row(PALETTE['m'])) or warning.spike_shaped(pebbles(PALETTE['m'])):
        raise SystemExit("self-test: the spike shape is not told from pebbles")


def contact_sheet(images, scale, columns_width=960):
    """Every image enlarged, laid out in rows over a mid-grey ground."""
    pad = 6
    x = y = pad
    row_h = 0
    placed = []
    for name in sorted(images):
        img = images[name].scaled(scale)
        if x + img.width + pad > columns_width and x > pad:
            x = pad
            y += row_h + pad
            row_h = 0
        placed.append((img, x, y))
        x += img.width + pad
        row_h = max(row_h, img.height)
    sheet = Image(columns_width, y + row_h + pad, (90, 90, 100, 255))
    for img, px, py in placed:
        sheet.blit(img, px, py)
    return sheet


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", metavar="DIR",
                        help="the description folder that receives the pictures (content/sample)")
    parser.add_argument("--preview", help="folder for enlarged contact sheets")
    parser.add_argument("--check", nargs="?", const=OUT, metavar="DIR",
                        help="only check the warning look of the pictures in DIR (by default the sample game)")
    parser.add_argument("--self-test", action="store_true", help="only check that the warning look's rule refuses")
    args = parse_args(parser)
    if args.self_test:
        self_test()
        return
    if args.check:
        try:
            check_committed(args.check)
        except ValueError as e:
            raise SystemExit(f"warning look: {e}")
        return
    if args.out is None:
        parser.error("--out DIR is needed to draw the pictures (content/sample for the committed ones)")
    out_folder("make_art.py", args.out)
    if args.preview:
        out_folder("make_art.py", args.preview)
    images = write_all(args.out)
    if args.preview:
        chars = {k: v for k, v in images.items() if k.startswith(("explorer", "body"))}
        write_png(os.path.join(args.preview, "characters.png"), contact_sheet(chars, 3, 1800))
        small = {k: v for k, v in images.items() if not k.startswith(("explorer", "body"))}
        write_png(os.path.join(args.preview, "tiles.png"), contact_sheet(small, 4, 1200))
        backdrops = {k: v for k, v in images.items() if k.endswith("-backdrop.png")}
        write_png(os.path.join(args.preview, "backdrops.png"), contact_sheet(backdrops, 2, 1320))


if __name__ == "__main__":
    main()
