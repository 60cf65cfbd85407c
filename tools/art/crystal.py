"""The pieces of the level rooms with scripted events: the crystal temple's ceiling traps, the
stones they drop, the sliding spike block, the crystal clusters; the lava room's fire jets and
debris; the water temple's falling platform.

    crystal.write(save)    # save(kind, file name, image), as make_art.write_all gives it

What kills in the crystal caves (the stone a trap holds and drops) is red crystal inside the dark
outline; the crystal clusters, which harm no one, are calmed (warning.calm). The lava room's jets
burn in the volcano's warning hue (lit they kill; catching, they warn of it) and are bare stone
when off or shut.
"""

import warning
from palette import PALETTE as P
from pixpng import Image, strip

CLEAR = (0, 0, 0, 0)
OUTLINE = P['k']
ICE = (150, 220, 240, 255)
ICE_DARK = (70, 130, 190, 255)
ICE_LIGHT = (225, 250, 255, 255)
RED = warning.WARNING["Crystal"]
STEAM = ((236, 232, 228, 255), (196, 188, 186, 255), (150, 142, 142, 255))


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


def blunt_crystal(img, cx, base, width, height, light, mid, dark, outline=P['k']):
    """A crystal standing on row `base`, centred on cx: a prism `width` pixels wide (6 or more)
    with a rounded cap (its top row at least 4 wide: blunt, never a point), lit on the left, a
    facet line across the cap, in the given tones inside `outline`."""
    left = cx - width // 2
    right = left + width - 1
    top = base - height + 1
    for y in range(top, base + 1):
        inset = 2 if y == top and width >= 8 else 1 if y <= top + (1 if width >= 8 else 0) else 0
        lo, hi = left + inset, right - inset
        for x in range(lo, hi + 1):
            if x in (lo, hi) or y == top:
                c = outline
            elif x - lo <= (hi - lo) // 3:
                c = light
            elif x - lo <= 2 * (hi - lo) // 3:
                c = mid
            else:
                c = dark
            img.set(x, y, c)
    # a facet: the cap's upper face catches the light
    for x in range(left + 2, right - 1):
        img.set(x, top + 2, light if x < cx else mid)


def cluster():
    """Crystals on the floor, 20 x 20, calmed: they harm no one, and their blunt, rounded caps
    stand apart from the pointed spikes."""
    img = Image(20, 20)
    blunt_crystal(img, 4, 19, 7, 9, ICE_LIGHT, ICE, ICE_DARK)
    blunt_crystal(img, 16, 19, 7, 7, ICE_LIGHT, ICE, ICE_DARK)
    blunt_crystal(img, 10, 19, 9, 14, ICE_LIGHT, ICE, ICE_DARK)
    return warning.calm(img, "Crystal")


def ceiling_trap(stage):
    """The trap hanging from the ceiling, 16 x 16: closed, opening (the red stone it holds showing
    more), open (its stone gone)."""
    img = Image(16, 16)
    outlined_box(img, 0, 0, 16, 6, P['m'], P['h'], P['s'])
    if stage < 3:
        depth = 5 if stage == 1 else 3
        for y in range(6, 6 + depth):
            w = max(1, 4 - (y - 6) * 4 // depth)
            for dx in range(-w, w):
                edge = dx in (-w, w - 1) or y == 5 + depth
                img.set(8 + dx, y, P['k'] if edge else RED['F'] if dx < 0 else RED['f'])
    if stage >= 2:
        img.set(3, 6, P['k'])
        img.set(12, 6, P['k'])
    return img


def stone():
    """The stone a trap drops, 12 x 12: a sharp red crystal point downwards."""
    img = Image(12, 12)
    for y in range(12):
        w = max(0, 5 - (y * 5) // 11)
        for dx in range(-w, w + 1):
            c = P['k'] if abs(dx) == w else RED['w'] if dx < -w // 2 else RED['F'] if dx < 0 else RED['f']
            img.set(6 + dx, y, c)
    return img


def spike_block(falling, height=16):
    """The sliding spike block's stone, 32 wide and 16 (or `height`) high; falling, it shows its
    alarm gems lit."""
    img = Image(32, height)
    outlined_box(img, 0, 0, 32, height, P['s'], P['m'], P['a'])
    for x in (8, 16, 24):
        img.set(x, height // 2 - 1, P['r'] if falling else P['Y'])
        img.set(x, height // 2, P['r'] if falling else P['Y'])
    return img


def jet(stage):
    """A fire jet, 16 x 32, its nozzle at the bottom, rimmed in dull stone (the rooms hang it from
    the ceiling, turned over): off, starting, lit, shut. Starting and lit it burns in the volcano's
    warning hue inside the dark outline: a tongue of flame, then a column as wide and as long as
    the lit jet's kill box (4 to 12 across, 2 to 26 down), white-hot along its middle. Off it is the
    bare nozzle, shut a puff of grey smoke over it."""
    img = Image(16, 32)
    rim = warning.SCENERY["Volcano"]['rim']
    for x in range(2, 14):
        for y in range(26, 32):
            edge = x in (2, 13) or y in (26, 31)
            img.set(x, y, rim if edge else P['h'] if y == 27 else P['s'] if y == 30 else P['m'])
    if stage in ("Start", "Lit"):
        hot = warning.WARNING["Volcano"]
        top = 2 if stage == "Lit" else 18
        for y in range(top, 26):
            # the column keeps its width down to the nozzle, its sides licking in and out, and
            # rounds off at its end
            half = 4 if y >= top + 2 else 3 if y == top + 1 else 2
            if stage == "Start":
                half = min(half, 3)
            lick = (y * 2 // 5) % 3
            left, right = 8 - half + (lick == 1 and y > top + 2), 8 + half - 1 - (lick == 2 and y > top + 2)
            for x in range(left, right + 1):
                inner = min(x - left, right - x)
                if inner == 0 or y == top:
                    c = OUTLINE
                elif y < top + 3:
                    c = hot['Y'] if inner == 1 else hot['f']
                elif inner == 1:
                    c = hot['f']
                elif inner == 2:
                    c = hot['F']
                else:
                    c = hot['w']
                img.set(x, y, c)
    elif stage == "Shut":
        # a small puff just out of the nozzle
        for x, y in ((7, 25), (8, 25), (9, 25), (6, 24), (7, 24), (8, 24), (9, 24), (10, 24), (7, 23), (8, 23)):
            img.set(x, y, STEAM[1] if y == 23 or x in (6, 10) else STEAM[2])
    return img


def debris():
    """A fallen lump of the ceiling, 16 x 16 (it harms no one: calmed in the volcano's tones)."""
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
    save("sprites", "ceiling-debris.png", warning.calm(debris(), "Volcano"))
    save("sprites", "falling-platform.png", platform())


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
