"""The pieces of the level rooms with scripted events: the crystal temple's ceiling traps, the
stones they drop, the sliding spike block, the crystal clusters; the lava room's fire jets and
debris; the water temple's falling platform.

    crystal.write(save)    # save(kind, file name, image), as make_art.write_all gives it
"""

from palette import PALETTE as P
from pixpng import Image, strip

CLEAR = (0, 0, 0, 0)
ICE = (150, 220, 240, 255)
ICE_DARK = (70, 130, 190, 255)
ICE_LIGHT = (225, 250, 255, 255)


def outlined_box(img, x0, y0, w, h, face, light, dark):
    for x in range(w):
        for y in range(h):
            if x in (0, w - 1) or y in (0, h - 1):
                c = P['k']
            elif y == 1:
                c = light
            elif y == h - 2:
                c = dark
            else:
                c = face
            img.set(x0 + x, y0 + y, c)


def crystal_shard(img, cx, base, height, half):
    """A pointed crystal standing on row `base`, `half` pixels to each side at its foot."""
    for dy in range(height):
        y = base - dy
        w = max(0, half - (dy * half) // height)
        for dx in range(-w, w + 1):
            c = ICE_LIGHT if dx < 0 else ICE if dx == 0 else ICE_DARK
            if abs(dx) == w:
                c = P['k']
            img.set(cx + dx, y, c)


def cluster():
    """Crystals on the floor, 20 x 20."""
    img = Image(20, 20)
    crystal_shard(img, 5, 19, 12, 3)
    crystal_shard(img, 11, 19, 18, 4)
    crystal_shard(img, 16, 19, 9, 3)
    return img


def ceiling_trap(stage):
    """The trap hanging from the ceiling, 16 x 16: closed, opening, open (its stone gone)."""
    img = Image(16, 16)
    outlined_box(img, 0, 0, 16, 6, P['m'], P['h'], P['s'])
    if stage < 3:
        for x in range(4, 12):
            for y in range(6, 6 + (4 if stage == 1 else 2)):
                img.set(x, y, ICE if (x + y) % 3 else ICE_LIGHT)
    if stage >= 2:
        img.set(3, 6, P['k'])
        img.set(12, 6, P['k'])
    return img


def stone():
    """The stone a trap drops, 12 x 12: a sharp crystal point downwards."""
    img = Image(12, 12)
    for y in range(12):
        w = max(0, 5 - (y * 5) // 11)
        for dx in range(-w, w + 1):
            c = P['k'] if abs(dx) == w else ICE_LIGHT if dx < 0 else ICE_DARK
            img.set(6 + dx, y, c)
    return img


def spike_block(falling):
    """The sliding spike block, 32 x 16; falling, it shows its alarm gems lit."""
    img = Image(32, 16)
    outlined_box(img, 0, 0, 32, 16, P['s'], P['m'], P['a'])
    for x in (8, 16, 24):
        img.set(x, 7, P['r'] if falling else P['Y'])
        img.set(x, 8, P['r'] if falling else P['Y'])
    return img


def jet(stage):
    """A fire jet, 16 x 32: its nozzle at the bottom; off, starting, lit, shut."""
    img = Image(16, 32)
    outlined_box(img, 2, 26, 12, 6, P['m'], P['h'], P['s'])
    height = {"Off": 0, "Start": 6, "Lit": 26, "Shut": 2}[stage]
    for dy in range(height):
        y = 25 - dy
        w = 4 - (dy * 3) // max(1, height)
        for dx in range(-w, w + 1):
            c = P['F'] if abs(dx) <= w // 2 else P['f']
            if (y + dx) % 7 == 0:
                c = P['r']
            img.set(8 + dx, y, c)
    return img


def debris():
    """A fallen lump of the ceiling, 16 x 16."""
    img = Image(16, 16)
    for y in range(4, 16):
        for x in range(1, 15):
            edge = y == 4 or x in (1, 14) or y == 15
            img.set(x, y, P['k'] if edge else P['l'] if (x * 3 + y) % 5 else P['m'])
    for x in (1, 2, 13, 14):
        img.set(x, 4, CLEAR)
    return img


def platform():
    """The falling platform, 40 x 10: a grey slab with blue-grey trim."""
    img = Image(40, 10)
    outlined_box(img, 0, 0, 40, 10, P['m'], P['h'], P['s'])
    for x in range(2, 38, 4):
        img.set(x, 5, P['c'])
    return img


def write(save):
    save("sprites", "crystal-cluster.png", cluster())
    for s in (1, 2, 3):
        save("sprites", f"ceiling-trap-{s}.png", ceiling_trap(s))
    save("sprites", "crystal-stone.png", stone())
    for s in ("Off", "Start", "Lit", "Shut"):
        save("sprites", f"fire-jet-{s.lower()}.png", jet(s))
    save("sprites", "ceiling-debris.png", debris())
    save("sprites", "falling-platform.png", platform())
