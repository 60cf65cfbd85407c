"""The level objects that stand in one temple only, each drawn in that temple's look: the floor
switches (Incan, Pyramid, Atlantis, Crystal), the breaking and timed blocks, the pushers of
Atlantis and the volcano, the volcano's cart stop, the crystal caves' hidden marker, the
pyramid's doors and moving slabs, the crystal caves' spike block, plus the glint the spike traps show over their temple's spike tiles.

    objects.write(save)    # save(kind, file name, image), as make_art.write_all gives it

Each picture keeps the frame size of the object it replaced (20 x 20 for switches, pushers and
markers, 20 x 40 for blocks and doors, 40 x 10 for slabs), since the bodies' outlines are written against those frames.
"""

import crystal
import looks
import mechanics
import platforms
import warning
from palette import PALETTE
from pixpng import Image, from_grid, strip

CLEAR = (0, 0, 0, 0)

TILE = 20


def colours(look, **extra):
    """The look's colour keys as a grid palette: outline k, stone a s m l h, accent y Y, light
    f F w, top dressing t0 t1 t2 (as 1 2 3), plus any extra keys."""
    c = looks.LOOKS[look]
    pal = {'k': looks.OUTLINE}
    for key in "asmlhyYfFw":
        pal[key] = c[key]
    pal['1'], pal['2'], pal['3'] = c['t0'], c['t1'], c['t2']
    pal.update(extra)
    return pal


# ---------------------------------------------------------------- floor switches
# A button on a low plinth of the temple's stone; the body is the 12 x 8 box from (4, 12), so the
# plinth and the raised button fill rows 12 to 19. "1" is armed, "2" pressed flush and lit.

PLINTH = [
    "..kkkkkkkkkkkkkkkk..",
    ".khlllllllllllllllk.",
    "kasmmmmmmmmmmmmmmsak",
    "kkkkkkkkkkkkkkkkkkkk",
]

# Button faces, 10 wide and 3 high: B button light, b button dark, G glyph. The glyph rows say
# where each temple's emblem is cut into the button.
BUTTONS = {
    # a gold sun disc
    "sun": ["kBBGGGGBBk", "kBGBBBBGbk", "kbbGGGGbbk"],
    # the door switches: an arrow up (raise the doors) or down (lower them)
    "up": ["kBBBBGBBBk", "kBBBGGGBbk", "kbbGbGbGbk"],
    "down": ["kBbGbGbGBk", "kBBBGGGBbk", "kbbbbGbbbk"],
    # a ripple of water
    "wave": ["kBBBBBBBBk", "kBGGBBGGbk", "kGbbGGbbGk"],
    # a split crystal
    "crack": ["kBBBGBBBBk", "kBBGBBBBbk", "kbbbGGbbbk"],
}


def switch_frames(look, emblem, button, dark, glyph, lit):
    pal = colours(look, B=button, b=dark, G=glyph, L=lit)
    face = BUTTONS[emblem]
    empty = "." * 20
    up = from_grid([empty] * 12 + ["......kkkkkkkk......"] + ["....." + row + "....." for row in face] + PLINTH,
                   pal)
    # pressed: the button sunk into the plinth, only its lit face left above it
    flush = "....." + face[0].replace('B', 'L').replace('b', 'L') + "....."
    down = from_grid([empty] * 15 + [flush] + PLINTH, pal)
    return up, down


def switches():
    """{file stem: (armed, pressed)} of the four temples' floor switches."""
    inc = looks.LOOKS["Incan"]
    pyr = looks.LOOKS["Pyramid"]
    atl = looks.LOOKS["Atlantis"]
    cry = looks.LOOKS["Crystal"]
    return {
        "incan-floor-switch": switch_frames("Incan", "sun", inc['y'], inc['Y'], inc['f'], inc['F']),
        "pyramid-switch-up": switch_frames("Pyramid", "up", pyr['y'], pyr['Y'], pyr['F'], pyr['F']),
        "pyramid-switch-down": switch_frames("Pyramid", "down", pyr['y'], pyr['Y'], pyr['F'], pyr['F']),
        "water-switch": switch_frames("Atlantis", "wave", atl['f'], atl['s'], atl['w'], atl['F']),
        "crystal-quake-switch": switch_frames("Crystal", "crack", cry['y'], cry['Y'], cry['w'], cry['F']),
    }


# ---------------------------------------------------------------- pushers and markers

CHEVRON = [
    "..k....k..",
    ".kFk..kFk.",
    "kFfk.kFfk.",
    "kffkkffk..",
    "kFfk.kFfk.",
    ".kFk..kFk.",
    "..k....k..",
]


def stone_block(look, seed):
    """A lone block of the look's stone with its outline on every side."""
    img = Image(TILE, TILE)
    looks.ground_tile(img, 0, 0, look, False, True, True, True, seed)
    for i in range(TILE):
        img.set(i, 0, looks.OUTLINE)
    return img


def pusher(look, seed):
    """A block that shoves the explorer to the left: a dark vent in its face blowing the look's
    light as two chevrons (the right pusher is its mirror image)."""
    c = looks.LOOKS[look]
    img = stone_block(look, seed)
    img.fill_rect(3, 5, 14, 10, c['a'])
    for x in range(3, 17):
        img.set(x, 4, looks.OUTLINE)
        img.set(x, 15, c['h'])
    for y in range(5, 15):
        img.set(2, y, looks.OUTLINE)
        img.set(17, y, c['h'])
    img.blit(from_grid(CHEVRON, colours(look)), 5, 6)
    if look in warning.WARNING:
        # it harms no one: no warning glow in its chevrons
        img = warning.calm(img, look, outline=False)
    return img


def cart_stop():
    """The volcano's buffer stop at the end of the rails: an iron frame on the basalt with a
    striped beam facing the track, its stripes pale ash on iron: it harms no one, so nothing of it
    wears the warning hue (no red stripes, no embers)."""
    pal = colours("Volcano", i=(74, 74, 86, 255), I=(120, 122, 136, 255), r=(176, 168, 160, 255))
    rows = [
        "....................",
        "....................",
        "....................",
        "....................",
        "kkkkkkkkkkkkkkkkkkkk",
        "kIIrrIIrrIIrrIIrrIIk",
        "kiirriirriirriirriik",
        "kkkkkkkkkkkkkkkkkkkk",
        "...kIk........kIk...",
        "...kik........kik...",
        "...kik...kk...kik...",
        "...kikkkkIIkkkkik...",
        "...kiiiiiiiiiiiiik..",
        "...kikkkkkkkkkkik...",
        "...kik........kik...",
        "..kkikk......kkikk..",
        ".kIiiiik....kIiiiik.",
        "kssmmmmsk..kssmmmmsk",
        "kaassssak..kaassssak",
        "kkkkkkkkkkkkkkkkkkkk",
    ]
    return from_grid(rows, pal)


def hidden_marker():
    """The crystal caves' hidden marker: a small crystal stake in a dotted frame (the game never
    shows it; only the gallery and previews do)."""
    c = looks.LOOKS["Crystal"]
    img = Image(TILE, TILE)
    for i in range(0, TILE, 3):
        for x, y in ((i, 0), (i, TILE - 1), (0, i), (TILE - 1, i)):
            img.set(x, y, c['l'])
    gem = [
        ".......k.......",
        "......kwk......",
        ".....kw3Fk.....",
        "....kw33Ffk....",
        "....kw3Fffk....",
        "....k3FffYk....",
        "....k3FfYYk....",
        "....kFffYYk....",
        "....kffYY2k....",
        ".....kfY2k.....",
        "......k2k......",
        ".......k.......",
    ]
    img.blit(from_grid(gem, colours("Crystal")), 3, 4)
    return img


# ---------------------------------------------------------------- the pyramid's slabs

def pyramid_slab(seed):
    c = looks.LOOKS["Pyramid"]
    img = Image(platforms.WIDTH, 10)
    platforms.slab(img, 0, c['m'], c['h'], c['y'], seed)
    # the stone's own shadow row and pits, in sandstone instead of the grey
    for y in range(10):
        for x in range(platforms.WIDTH):
            if img.get(x, y) == platforms.P['s']:
                img.set(x, y, c['s'])
            elif img.get(x, y) == platforms.P['Y']:
                img.set(x, y, c['Y'])
    return img


def slab_mover(direction, chevrons):
    """A slab that drifts along by itself: painted chevrons on its face point its way, one for
    the slowest, three for the fastest."""
    c = looks.LOOKS["Pyramid"]
    img = pyramid_slab(5 + chevrons)
    arrow = [(0, 2), (1, 3), (2, 4), (2, 5), (1, 6), (0, 7)]
    start = 20 - 3 * chevrons
    for n in range(chevrons):
        for dx, y in arrow:
            x = start + 6 * n + dx
            if direction < 0:
                x = platforms.WIDTH - 1 - x
            img.set(x, y, looks.OUTLINE)
            img.set(x + (-1 if direction > 0 else 1), y, c['F'])
    return img


def path_mover():
    """The slab that follows a path: a blue cartouche with gold rings at its ends."""
    c = looks.LOOKS["Pyramid"]
    img = pyramid_slab(11)
    for x in range(12, 28):
        for y in (3, 6):
            img.set(x, y, looks.OUTLINE)
        for y in (4, 5):
            img.set(x, y, c['y'] if x % 4 else c['Y'])
    for cx in (5, 34):
        for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
            img.set(cx + dx, 4 + dy + (1 if dy > 0 else 0), looks.OUTLINE)
        img.set(cx, 4, c['F'])
        img.set(cx, 5, c['F'])
    return img


def drifting_slab():
    """The slab that drifts and wraps round the room: a band of painted waves."""
    c = looks.LOOKS["Pyramid"]
    img = pyramid_slab(17)
    for x in range(2, platforms.WIDTH - 2):
        y = 4 if (x // 3) % 2 == 0 else 5
        img.set(x, y, c['y'])
        img.set(x, 9 - y, c['Y'])
    return img


# ---------------------------------------------------------------- the pyramid's doors

EYE = [
    "..kkkkk..",
    ".kwwBwwk.",
    "kwwBBBwwk",
    ".kkkkkkk.",
    "....kBk..",
    "....kk...",
]


def pyramid_door(stage):
    """The pyramid's door, 20 x 40, standing on a floor: a doorway of two blue posts under a
    gold lintel, and in it a sandstone slab with a painted eye and a gold-shod foot. "Closed" and
    "Down" fill the doorway ("Down", lowered again, shows the seam of its two leaves); "Up" has
    the slab raised into the lintel, its foot alone showing, the way under it open."""
    c = looks.LOOKS["Pyramid"]
    img = Image(TILE, 2 * TILE)
    slab = Image(TILE, 2 * TILE)
    for y in range(4, 2 * TILE):
        for x in range(2, TILE - 2):
            if y == 35 or x in (2, TILE - 3):
                col = looks.OUTLINE
            elif y > 35:
                col = PALETTE['y'] if y < 38 else PALETTE['Y']
            elif y % 9 == 8:
                col = c['s']
            else:
                col = c['l'] if x == 3 else c['s'] if x == TILE - 4 else c['m']
            slab.set(x, y, col)
    slab.blit(from_grid(EYE, colours("Pyramid", B=c['y'])), 5, 14)
    if stage == "Up":
        for y in range(4, 12):
            for x in range(TILE):
                img.set(x, y, slab.get(x, y + 28))
    else:
        img.blit(slab, 0, 0)
        if stage == "Down":
            for x in range(3, TILE - 3):
                img.set(x, 22, looks.OUTLINE)
    for y in range(2 * TILE):
        for x, col in ((0, looks.OUTLINE), (1, c['y']), (TILE - 2, c['Y']), (TILE - 1, looks.OUTLINE)):
            img.set(x, y, col)
    for x in range(TILE):
        for y, col in ((0, looks.OUTLINE), (1, PALETTE['y']), (2, PALETTE['Y']), (3, looks.OUTLINE)):
            img.set(x, y, col)
    return img


# ---------------------------------------------------------------- blocks

def blocks():
    """{file stem: (intact, broken)}: the pillars that break at a touch, in the Incan stone
    (516, 522, 536) and the Atlantis marble (534, 538), and Atlantis's timed blocks, darker."""
    out = {}
    for stem, look, face, crack in (("block", "Incan", 'l', 'k'), ("atlantis-block", "Atlantis", 'l', 'k'),
                                    ("block-timed", "Atlantis", 'm', 'a')):
        out[stem] = tuple(f.recoloured(looks.restone(look)) for f in mechanics.block_frames(face, crack))
    return out


TOOTH = [
    "...kkk...",
    "..k322k..",
    ".k33222k.",
    "k3332222k",
    "kkkkkkkkk",
]

# The spike block's frame: its stone, 32 x 20, stands at (4, 20) in a 40 x 40 frame, and its four
# teeth on the stone's top fill the strip from (2, 15) to (38, 20), which is where the block's
# killing companion lies (it is glued to the frame's top-left corner, and its box is that strip).
# The stone is a cell high, higher than the explorer, so that his head stays under the teeth
# while he walks into either side.
SPIKE_BLOCK_FRAME = (40, 40)
SPIKE_BLOCK_BODY = (4, 20, 32, 20)
SPIKE_BLOCK_TEETH = (2, 15, 36, 5)


def spike_block(falling):
    """The crystal caves' sliding spike block in the caves' stone: four red crystal teeth along its
    top, pointing up, and its flat stone underside resting on the floor; the frame's rows above
    the teeth are clear."""
    body = crystal.spike_block(falling, SPIKE_BLOCK_BODY[3]).recoloured(looks.restone("Crystal"))
    img = Image(*SPIKE_BLOCK_FRAME)
    img.blit(body, SPIKE_BLOCK_BODY[0], SPIKE_BLOCK_BODY[1])
    red = warning.WARNING["Crystal"]
    tooth = from_grid(TOOTH, colours("Crystal", **{'3': red['F'], '2': red['f']}))
    x, y, w, _ = SPIKE_BLOCK_TEETH
    for x0 in range(x, x + w, len(TOOTH[0])):
        img.blit(tooth, x0, y)
    return img


# ---------------------------------------------------------------- spike traps

def spike_glint():
    """The spike trap's own frames: nothing at rest, then a glint running up the points. The
    spikes themselves are the tile under the trap, in its temple's look; every look shares the
    spikes' outline, so the glint sits on the points' lit flank in each."""
    white = looks.LOOKS["Incan"]['w']
    frames = [Image(TILE, TILE)]
    for glint in (((2, 16), (2, 17)), ((4, 12), (4, 13))):
        f = Image(TILE, TILE)
        for x0 in (0, 10):
            for x, y in glint:
                f.set(x0 + x, y, white)
        frames.append(f)
    return frames


def write(save):
    for stem, (armed, pressed) in switches().items():
        save("sprites", f"{stem}-1.png", armed)
        save("sprites", f"{stem}-2.png", pressed)
    for stem, (intact, broken) in blocks().items():
        save("sprites", f"{stem}-1.png", intact)
        save("sprites", f"{stem}-2.png", broken)
    for look, stem, seed in (("Atlantis", "atlantis-pusher", 844), ("Volcano", "volcano-pusher", 856)):
        left = pusher(look, seed)
        save("sprites", f"{stem}-left.png", left)
        save("sprites", f"{stem}-right.png", left.mirrored())
    save("sprites", "volcano-cart-stop.png", cart_stop())
    save("sprites", "crystal-hidden-marker.png", hidden_marker())
    for stage in ("Closed", "Up", "Down"):
        save("sprites", f"temple-door-{stage.lower()}.png", pyramid_door(stage))
    save("sprites", "temple2-mover.png", pyramid_slab(3))
    save("sprites", "temple2-path-mover.png", path_mover())
    save("sprites", "temple2-drifting-slab.png", drifting_slab())
    save("sprites", "temple2-slab-mover-left.png", slab_mover(-1, 3))
    for name, count in (("crawl", 1), ("slow", 2), ("swing", 3)):
        save("sprites", f"temple2-slab-mover-{name}.png", slab_mover(1, count))
    save("sprites", "spike-block.png", spike_block(False))
    save("sprites", "spike-block-fall.png", spike_block(True))
    save("sprites", "hazard.png", strip(spike_glint()))


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
