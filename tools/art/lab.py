"""The lab and the gallery: the two rooms behind the credits. The lab is a stone test hall for the
platformer kit's character and the scene-switch buttons (one plate per transition style); the
gallery is a plain hall of numbered plinths. Both are reached from two plates in the credits.
make_art.py calls write()."""

from frontend import frame, text, text_width
from palette import PALETTE
from pixpng import Image

P = PALETTE
W, H = 320, 180

# The transition styles of the scene-switch buttons, with the label each plate carries.
STYLES = [("Fade", "FADE"), ("Blinds", "BLINDS"), ("Bubbles", "BUBBLES"), ("Spotlight", "SPOT"),
          ("Blur", "BLUR"), ("Box", "BOX"), ("Crossfade", "CROSS"), ("Slide Up", "UP"),
          ("Slide Down", "DOWN"), ("Slide Left", "LEFT"), ("Slide Right", "RIGHT")]
PLATE_W, PLATE_H = 44, 14

# The solid boxes (x, y, w, h) of the two rooms, as tools/rooms/make_rooms.py lays them: the
# halls draw them, so that what the character stands on and bumps into is seen.
LAB_SOLIDS = [(0, 160, 320, 20), (0, 60, 6, 100), (314, 60, 6, 100), (200, 112, 60, 8), (272, 60, 14, 100)]
GALLERY_SOLIDS = [(0, 174, 320, 6)]


def plate(label, look, w=None, h=PLATE_H):
    """A small labelled plate: "1" at rest, "2" pressed (sunk by a pixel), "3" lit under the mouse.
    44 px wide, or wider where the label needs it (3 px clear on each side)."""
    if w is None:
        w = max(PLATE_W, text_width(label) + 8)
    pressed = look == "2"
    edge = {"1": P['m'], "2": P['s'], "3": P['Y']}[look]
    fill = {"1": P['s'], "2": P['a'], "3": P['n']}[look]
    img = frame(w, h, edge, fill, P['h'])
    d = 1 if pressed else 0
    text(img, w // 2 - text_width(label) // 2 + d, (h - 7) // 2 + d, label, P['y'] if look == "3" else P['h'])
    return img


def solid(img, x, y, w, h):
    """A block of pale dressed stone, lit along its top, outlined dark."""
    img.fill_rect(x, y, w, h, P['k'])
    img.fill_rect(x + 1, y + 1, w - 2, h - 2, P['l'])
    img.fill_rect(x + 1, y + 1, w - 2, 1, P['h'])
    for bx in range(x + 2, x + w - 2, 16):  # joints between the blocks
        img.fill_rect(bx, y + 3, 1, max(1, h - 4), P['m'])


def hall(title, seed, solids=()):
    """A hall of dark stone courses with the room's name at the top and its solid boxes."""
    img = Image(W, H, P['a'])
    for y in range(0, H, 10):
        off = 0 if (y // 10) % 2 == 0 else 10
        for x in range(-off, W, 20):
            c = P['s'] if (x * 7 + y * 3 + seed) % 11 else P['m']
            img.fill_rect(x + 1, y + 1, 18, 8, c)
    img.fill_rect(0, 0, W, 16, P['k'])
    text(img, 6, 5, title, P['y'])
    for box in solids:
        solid(img, *box)
    return img


def write(save):
    save("backgrounds", "lab-hall.png", hall("LAB", 13, LAB_SOLIDS))
    save("backgrounds", "gallery-hall.png", hall("GALLERY", 47, GALLERY_SOLIDS))
    for look in ("1", "2", "3"):
        for _style, label in STYLES:
            save("sprites", f"lab-style-{label.lower()}-{look}.png", plate(label, look))
        save("sprites", f"lab-plate-lab-{look}.png", plate("LAB", look))
        save("sprites", f"lab-plate-gallery-{look}.png", plate("GALLERY", look))
        save("sprites", f"lab-plate-back-{look}.png", plate("BACK", look))
    write_plinths(save)


def plinth(look):
    """A 10 x 10 plinth of the gallery: a stone block with a coloured cap, one colour per look."""
    cap = {"1": P['y'], "2": P['c'], "3": P['G'], "4": P['f']}[look]
    img = frame(10, 10, P['m'], P['s'], P['h'])
    img.fill_rect(2, 2, 6, 2, cap)
    return img


def write_plinths(save):
    for look in ("1", "2", "3", "4"):
        save("sprites", f"gallery-plinth-{look}.png", plinth(look))


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
