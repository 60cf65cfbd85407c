"""The ore wagon that the explorer pushes along the volcano's tunnels (the temples' level-select
boards are drawn by looks.py). make_art.py calls write()."""

import warning
from palette import PALETTE
from pixpng import Image

P = PALETTE

WAGON_W, WAGON_H = 72, 14


def wagon():
    """A long ore wagon, pushed and ridden: a plank body with iron bands, a heaped load of dull
    ore, three wheels and between them a row of iron teeth pointing down. It kills what it lands
    on (its underside carries two spike traps), so the teeth are drawn in the volcano's warning
    hue inside the outline; what is above them harms no one and wears none of it, and its load is
    rounded lumps, not a row of points. The wheels' lowest row is the picture's last: the spike traps
    hang from its 15th row down, under the floor the wagon stands on, so that only what it falls on
    meets them, not an explorer beside it on that floor."""
    img = Image(WAGON_W, WAGON_H)
    iron_light = P['m']
    img.fill_rect(0, 3, WAGON_W, 7, P['k'])
    img.fill_rect(1, 4, WAGON_W - 2, 5, P['n'])
    for x in range(6, WAGON_W - 2, 12):
        img.fill_rect(x, 4, 2, 5, P['N'])
    img.fill_rect(1, 6, WAGON_W - 2, 1, iron_light)
    # the load: a heap of dull rock over the rim, its top a row of low rounded lumps
    dull, dim, dark = warning.SCENERY["Volcano"]['glow']
    img.fill_rect(2, 2, WAGON_W - 4, 1, dark)
    for x0 in range(3, WAGON_W - 8, 9):
        img.fill_rect(x0, 1, 7, 1, dim)
        img.fill_rect(x0 + 1, 0, 5, 1, dull)
        img.set(x0 + 5, 1, dark)
    for cx in (10, 36, 62):
        for dy in range(-3, 4):
            for dx in range(-3, 4):
                d = dx * dx + dy * dy
                if d <= 10:
                    img.set(cx + dx, 10 + dy, P['k'] if d > 4 else P['m'])
        img.set(cx, 10, P['l'])
    # the chassis: between the wheels, under the body, a row of iron teeth pointing down to the
    # wheels' lowest row
    hot = warning.WARNING["Volcano"]
    for x0 in (15, 23, 41, 49):
        for k in range(4):
            for dx in range(k, 7 - k):
                edge = dx in (k, 6 - k) and k < 3
                img.set(x0 + dx, 10 + k, P['k'] if edge else hot['F'] if k < 2 else hot['f'])
    return img


def write(save):
    """save(kind, file name, image) for the wagon."""
    save("sprites", "levels-wagon.png", wagon())


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
