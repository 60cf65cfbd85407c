"""The ore wagon that the explorer pushes along the volcano's tunnels (the temples' level-select
boards are drawn by looks.py). make_art.py calls write()."""

import warning
from palette import PALETTE
from pixpng import Image

P = PALETTE

WAGON_W, WAGON_H = 72, 16


def wagon():
    """A long ore wagon: a plank body with iron bands, a load of dull ore and three wheels, and
    between the wheels the spikes of its underside, where it kills, in the volcano's warning hue."""
    img = Image(WAGON_W, WAGON_H)
    img.fill_rect(0, 3, WAGON_W, 9, P['k'])
    img.fill_rect(1, 4, WAGON_W - 2, 7, P['n'])
    for x in range(6, WAGON_W - 2, 12):
        img.fill_rect(x, 4, 2, 7, P['N'])
    img.fill_rect(1, 6, WAGON_W - 2, 1, P['Y'])
    ore = warning.SCENERY["Volcano"]['glow']
    for x in range(3, WAGON_W - 3, 5):
        img.fill_rect(x, 1, 3, 2, ore[1] if x % 2 else ore[0])
        img.set(x + 1, 0, ore[1])
    for cx in (10, 36, 62):
        for dy in range(-3, 4):
            for dx in range(-3, 4):
                d = dx * dx + dy * dy
                if d <= 10:
                    img.set(cx + dx, 12 + dy, P['k'] if d > 4 else P['m'])
        img.set(cx, 12, P['l'])
    hot = warning.WARNING["Volcano"]
    for x0 in list(range(17, 31, 4)) + list(range(43, 57, 4)):
        for dy, half in ((0, 2), (1, 1), (2, 1), (3, 0)):
            for dx in range(-half - 1, half + 2):
                edge = abs(dx) == half + 1 or dy == 3
                img.set(x0 + dx, 12 + dy, P['k'] if edge else hot['F'] if dx <= 0 else hot['f'])
    return img


def write(save):
    """save(kind, file name, image) for the wagon."""
    save("sprites", "levels-wagon.png", wagon())
