"""The ore wagon that the explorer pushes along the volcano's tunnels (the temples' level-select
boards are drawn by looks.py). make_art.py calls write()."""

from palette import PALETTE
from pixpng import Image

P = PALETTE

WAGON_W, WAGON_H = 72, 16


def wagon():
    """A long ore wagon: a plank body with iron bands, a load of glowing ore and three wheels, its
    spiked underside hidden between the wheels."""
    img = Image(WAGON_W, WAGON_H)
    img.fill_rect(0, 3, WAGON_W, 9, P['k'])
    img.fill_rect(1, 4, WAGON_W - 2, 7, P['n'])
    for x in range(6, WAGON_W - 2, 12):
        img.fill_rect(x, 4, 2, 7, P['N'])
    img.fill_rect(1, 6, WAGON_W - 2, 1, P['Y'])
    for x in range(3, WAGON_W - 3, 5):
        img.fill_rect(x, 1, 3, 2, P['f'] if x % 2 else P['F'])
        img.set(x + 1, 0, P['f'])
    for cx in (10, 36, 62):
        for dy in range(-3, 4):
            for dx in range(-3, 4):
                d = dx * dx + dy * dy
                if d <= 10:
                    img.set(cx + dx, 12 + dy, P['k'] if d > 4 else P['m'])
        img.set(cx, 12, P['l'])
    return img


def write(save):
    """save(kind, file name, image) for the wagon."""
    save("sprites", "levels-wagon.png", wagon())
