"""Art of the pause screen, the options and erase screens and the on-screen controls.

Called from make_art.py (write_all): every image goes to content/sample/sprites/ or
content/sample/backgrounds/ beside the descriptions that use it.

- Buttons and toggles are 20 x 20 stone tiles with a gold icon. Buttons have "1" normal and "2"
  pressed (sunk by a pixel, darker); toggles have "1"/"2" on, "3"/"4" off (a red slash).
- The menu cursor has "1" a pip (the pause menu's marker), "2" an arrow pointing right at a row,
  "3" an arrow pointing left (the back row) and "4" an arrow pointing down.
- The options and erase screens are backgrounds with their titles and row labels written in the
  game's pixel font. Beside the options rows stand 14 x 14 buttons to click (the music, sound and
  full-screen switches, "1" on and "2" off, and the way to the erase screen); the erase screen's
  answers are plates with their word.
"""

import font
from palette import PALETTE as P
from pixpng import Image, from_grid

BUTTON = 20
RED = (0xD8, 0x44, 0x3C, 255)


def grid(rows):
    return from_grid(rows, P)


# ---------------------------------------------------------------- text

def text_image(text, scale=1, face=font.FACE, shadow=font.SHADOW):
    """One line of text in the game's pixel font (6 px a glyph), enlarged by `scale`."""
    img = Image(len(text) * font.CELL_W, font.CELL_H)
    for i, ch in enumerate(text):
        if ch == " ":
            continue
        rows = font.shape_of(ch)
        for colour, d in ((shadow, 1), (face, 0)):
            for y, line in enumerate(rows):
                for x, p in enumerate(line):
                    if p == "#":
                        img.set(i * font.CELL_W + x + d, y + d, colour)
    return img.scaled(scale) if scale > 1 else img


def write_text(img, text, x, y, scale=1, centred=False, **colours):
    t = text_image(text, scale, **colours)
    img.blit(t, x - t.width // 2 if centred else x, y)


# ---------------------------------------------------------------- buttons

ICONS = {
    "resume": [
        "..........",
        "..yy......",
        "..yFy.....",
        "..yFFy....",
        "..yFFFy...",
        "..yFFFy...",
        "..yFFy....",
        "..yFy.....",
        "..yy......",
        "..........",
    ],
    "quit": [
        "kkkkkk....",
        "kyyyyk....",
        "ky..yk..y.",
        "ky..yk.yy.",
        "ky..ykyyFy",
        "ky..ykyyFy",
        "ky..yk.yy.",
        "ky..yk..y.",
        "kyyyyk....",
        "kkkkkk....",
    ],
    "retry": [
        "...yyyy...",
        "..yFFFFy..",
        ".yF....Fy.",
        ".yF.....yy",
        ".yF....yFy",
        ".yF.....y.",
        ".yF.......",
        "..yF....y.",
        "...yFFFy..",
        "....yyy...",
    ],
    "music": [
        "....yyyyy.",
        "....yFFFy.",
        "....y...y.",
        "....y...y.",
        "....y...y.",
        "..yyy.yyy.",
        ".yFFy.yFy.",
        ".yFFyyFFy.",
        "..yy..yy..",
        "..........",
    ],
    "sound": [
        "......y...",
        ".....yy...",
        "yyy.yFy.y.",
        "yFyyFFy..y",
        "yFFFFFy.y.",
        "yFFFFFy..y",
        "yFyyFFy.y.",
        "yyy.yFy...",
        ".....yy...",
        "......y...",
    ],
    "counter": [
        ".kkkkkkkk.",
        ".kyyyyyyk.",
        "..kyFFyk..",
        "...kyyk...",
        "....yy....",
        "....yy....",
        "...kFyk...",
        "..kyyyyk..",
        ".kyyyyyyk.",
        ".kkkkkkkk.",
    ],
    "controls": [
        "...kkkk...",
        "...kyyk...",
        "...kyyk...",
        "kkkkyykkkk",
        "kyyyFFyyyk",
        "kyyyFFyyyk",
        "kkkkyykkkk",
        "...kyyk...",
        "...kyyk...",
        "...kkkk...",
    ],
    "skin": [
        "..nnnnnn..",
        ".nnnnnnnn.",
        "NNNNNNNNNN",
        "..oooooo..",
        "..okooko..",
        "..oooooo..",
        "..oOOOOo..",
        "...rrrr...",
        "..tttttt..",
        ".tttttttt.",
    ],
    "screen": [
        "yy......yy",
        "y.kkkkkk.y",
        "..kCCCCk..",
        "..kCwCCk..",
        "..kCCCCk..",
        "..kkkkkk..",
        "....kk....",
        "...kyyk...",
        "y........y",
        "yy......yy",
    ],
    "erase": [
        "...kkkk...",
        "kkkyyyykkk",
        "kyyyyyyyyk",
        "kkkkkkkkkk",
        ".kyFyFyFk.",
        ".kyFyFyFk.",
        ".kyFyFyFk.",
        ".kyFyFyFk.",
        ".kyyyyyyk.",
        "..kkkkkk..",
    ],
    "blank": ["." * 10] * 10,
}

GOLDEN_ICON = {P['n']: P['y'], P['N']: P['Y'], P['t']: P['F']}


def tile(pressed, icon, size=BUTTON):
    """A size x size stone button (20 unless given) with the 10 x 10 icon in its middle."""
    img = Image(size, size)
    face = P['s'] if pressed else P['m']
    img.fill_rect(1, 1, size - 2, size - 2, face)
    for i in range(size):
        for x, y in ((i, 0), (i, size - 1), (0, i), (size - 1, i)):
            img.set(x, y, P['k'])
    if not pressed:
        for i in range(1, size - 1):
            img.set(i, 1, P['h'])
            img.set(i, size - 2, P['a'])
    dy = 1 if pressed else 0
    img.blit(icon, (size - icon.width) // 2, (size - icon.height) // 2 + dy)
    return img


def icon(name, recolour=None):
    img = grid(ICONS[name])
    if recolour:
        img = img.recoloured(recolour)
    return img


def slashed(img):
    out = Image(img.width, img.height)
    out.blit(img, 0, 0)
    for i in range(3, BUTTON - 3):
        out.set(i, BUTTON - 1 - i, RED)
        out.set(i + 1, BUTTON - 1 - i, RED)
    return out


def button_frames(name):
    """"1" normal, "2" pressed."""
    return [tile(False, icon(name)), tile(True, icon(name))]


def toggle_frames(name):
    """"1"/"2" on (normal, pressed), "3"/"4" off."""
    on = button_frames(name)
    return on + [slashed(f) for f in on]


ROW_SWITCH = 14


def row_switch_frames(name):
    """The options screen's switches beside its rows (16 px apart): a 14 x 14 button, "1" on and
    "2" off (the red slash)."""
    on = tile(False, icon(name), ROW_SWITCH)
    off = Image(ROW_SWITCH, ROW_SWITCH)
    off.blit(on, 0, 0)
    for i in range(2, ROW_SWITCH - 2):
        off.set(i, ROW_SWITCH - 1 - i, RED)
        off.set(i + 1, ROW_SWITCH - 1 - i, RED)
    return [on, off]


def answer_plate(text):
    """One answer of the erase screen as a stone plate to click, its word in the middle."""
    width, height = max(28, len(text) * 6 + 10), 14
    plate = Image(width, height)
    plate.fill_rect(1, 1, width - 2, height - 2, P['m'])
    for x in range(width):
        plate.set(x, 0, P['k'])
        plate.set(x, height - 1, P['k'])
    for y in range(height):
        plate.set(0, y, P['k'])
        plate.set(width - 1, y, P['k'])
    for x in range(1, width - 1):
        plate.set(x, 1, P['h'])
        plate.set(x, height - 2, P['a'])
    write_text(plate, text, width // 2, 3, centred=True)
    return plate


def skin_frames():
    """"1"/"2" golden skin, "3"/"4" the normal one."""
    golden = [tile(False, icon("skin", GOLDEN_ICON)), tile(True, icon("skin", GOLDEN_ICON))]
    return golden + button_frames("skin")


# ---------------------------------------------------------------- cursor and pause screen

CURSOR = {
    "1": [
        "...kk...",
        "..kyyk..",
        ".kyFFyk.",
        "kyFwwFyk",
        "kyFwwFyk",
        ".kyFFyk.",
        "..kyyk..",
        "...kk...",
    ],
    "2": [
        "kk......",
        "kykk....",
        "kyFykk..",
        "kyFFFyk.",
        "kyFFFyk.",
        "kyFykk..",
        "kykk....",
        "kk......",
    ],
}


def cursor_frames():
    pip, right = grid(CURSOR["1"]), grid(CURSOR["2"])
    left = right.mirrored()
    down = Image(8, 8)
    for y in range(8):
        for x in range(8):
            down.set(x, y, right.get(y, x))
    return [pip, right, left, down]


def pause_overlay():
    return Image(320, 180, (0, 0, 0, 255))


def stone_panel(width, height):
    img = Image(width, height)
    img.fill_rect(0, 0, width, height, P['a'][:3] + (235,))
    for x in range(width):
        img.set(x, 0, P['k'])
        img.set(x, 1, P['l'])
        img.set(x, height - 2, P['s'])
        img.set(x, height - 1, P['k'])
    for y in range(height):
        img.set(0, y, P['k'])
        img.set(1, y, P['l'])
        img.set(width - 2, y, P['s'])
        img.set(width - 1, y, P['k'])
    for x in range(6, width - 6, 4):  # a band of gold inlay under the top rim
        img.set(x, 5, P['y'])
        img.set(x + 1, 5, P['Y'])
    return img


def pause_panel():
    """The panel in the middle of the pause screen, with its heading."""
    img = stone_panel(160, 96)
    write_text(img, "PAUSED", 80, 14, scale=2, centred=True)
    write_text(img, "ESC TO RESUME", 80, 40, centred=True)
    return img


def pause_mark():
    """The pause screen's piece that stays in the scene (under the dimming): nothing to see."""
    return Image(1, 1)


# ---------------------------------------------------------------- menu screens

def screen_board(title):
    img = Image(320, 180, P['b'])
    for y in range(180):  # a soft night gradient
        if y % 6 == 0:
            for x in range(0, 320, 2):
                img.set(x + (y // 6) % 2, y, P['B'])
    img.blit(stone_panel(280, 150), 20, 16)
    write_text(img, title, 160, 26, scale=2, centred=True)
    return img


def options_board():
    """Labels beside the cursor's rows (cursor at x 108, y 65/81/97/118; back at 28, 158) and
    under the mouse-only toggles of the bottom row."""
    img = screen_board("OPTIONS")
    for text, y in (("MUSIC", 65), ("SOUNDS", 81), ("FULL SCREEN", 97), ("ERASE PROGRESS", 118)):
        write_text(img, text, 122, y)
    write_text(img, "BACK", 40, 158)
    for text, x in (("CONTROLS", 130), ("COUNTER", 190), ("SKIN", 250)):
        write_text(img, text, x + 10, 156, centred=True)
    return img


def erase_board():
    """The question; the two answers are plates of their own (cursor at x 114 / 174, y 115, the
    plates from x 124 / 184, y 112)."""
    img = screen_board("ERASE")
    write_text(img, "ERASE ALL PROGRESS?", 160, 70, centred=True)
    write_text(img, "YOUR LEVELS WILL BE LOCKED AGAIN", 160, 84, centred=True)
    return img


# ---------------------------------------------------------------- on-screen controls

ARROW = [
    "......kk......",
    ".....kyyk.....",
    "....kyFFyk....",
    "...kyFFFFyk...",
    "..kyFFFFFFyk..",
    ".kyyyFFFFyyyk.",
    "kkkkyFFFFykkkk",
    "....kyFFyk....",
    "....kyFFyk....",
    "....kyFFyk....",
    "....kyyyyk....",
    "....kkkkkk....",
]


def control_frames(direction):
    """A translucent round pad with an arrow: "1" idle, "2" pressed, "3" under the pointer."""
    arrow = grid(ARROW)
    turns = {"up": 0, "right": 1, "down": 2, "left": 3}[direction]
    for _ in range(turns):
        rotated = Image(arrow.height, arrow.width)
        for y in range(arrow.height):
            for x in range(arrow.width):
                rotated.set(arrow.height - 1 - y, x, arrow.get(x, y))
        arrow = rotated
    frames = []
    for alpha, ring in ((110, P['l']), (200, P['F']), (150, P['h'])):
        img = Image(32, 32)
        for y in range(32):
            for x in range(32):
                d = (x - 15.5) ** 2 + (y - 15.5) ** 2
                if d < 15 ** 2:
                    img.set(x, y, P['a'][:3] + (alpha,))
                if 14 ** 2 <= d < 15 ** 2:
                    img.set(x, y, ring[:3] + (alpha + 40,))
        img.blit(arrow, (32 - arrow.width) // 2, (32 - arrow.height) // 2)
        frames.append(img)
    return frames


def pause_pad_frames():
    """The top-right pad that pauses the game: two bars."""
    frames = control_frames("up")
    out = []
    for f in frames:
        img = Image(32, 32)
        for y in range(32):
            for x in range(32):
                c = f.get(x, y)
                if c[3] and c[:3] in (P['y'][:3], P['F'][:3], P['k'][:3]):
                    c = f.get(2, 16)  # the pad's own fill where the arrow was
                img.set(x, y, c)
        for bx in (11, 18):
            img.fill_rect(bx, 9, 4, 14, P['k'])
            img.fill_rect(bx + 1, 10, 2, 12, P['y'])
        out.append(img)
    return out


# ---------------------------------------------------------------- output

def write_all(save):
    """Writes every image through save(kind, file name, image); a sprite's animations get one
    file each, named after the animation ("pause-resume-1.png")."""
    def frames(base, images):
        for i, img in enumerate(images, start=1):
            save("sprites", f"{base}-{i}.png", img)

    for name in ("resume", "quit", "retry"):
        frames(f"pause-{name}", button_frames(name))
    for name in ("music", "sound", "counter", "controls"):
        frames(f"toggle-{name}", toggle_frames(name))
    frames("toggle-skin", skin_frames())
    for name in ("music", "sound", "screen"):
        frames(f"row-{name}", row_switch_frames(name))
    save("sprites", "row-erase.png", tile(False, icon("erase"), ROW_SWITCH))
    save("sprites", "answer-no.png", answer_plate("NO"))
    save("sprites", "answer-yes.png", answer_plate("YES"))
    save("sprites", "hidden-button.png", tile(False, icon("blank")))
    frames("menu-cursor", cursor_frames())
    save("sprites", "pause-overlay.png", pause_overlay())
    save("sprites", "pause-panel.png", pause_panel())
    save("sprites", "pause-mark.png", pause_mark())
    for direction in ("left", "right", "up", "down"):
        frames(f"pad-{direction}", control_frames(direction))
    frames("pad-pause", pause_pad_frames())
    save("backgrounds", "options-board.png", options_board())
    save("backgrounds", "erase-board.png", erase_board())


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
