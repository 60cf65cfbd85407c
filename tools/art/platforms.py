"""The platforms of the second temple: the slab the moving ones are drawn on (objects.py), the
one-way plank, the two flipping platforms with their turning frames, the sinking slab, and the
swinging spike ball.

    platforms.write(save)    # save(kind, file name, image), as make_art.write_all gives it

Every platform is 40 x 10 pixels (two tiles wide) except the flipping ones, 40 x 20 with the slab
in the middle rows 5-14 and its spikes above or below it, and the ball, 20 x 20.
"""

import math

import looks
from palette import PALETTE as P
from pixpng import Image, strip

WIDTH = 40
CLEAR = (0, 0, 0, 0)


def slab(img, y0, face, light, trim, seed):
    """A 40 x 10 carved slab with an outline, a lit top, a band of trim and chipped corners."""
    for x in range(WIDTH):
        for y in range(10):
            if y in (0, 9) or x in (0, WIDTH - 1):
                c = P['k']
            elif y == 1:
                c = light
            elif y in (4, 5):
                c = trim if (x + seed) % 6 else P['Y']
            elif y == 8:
                c = P['s']
            else:
                c = face
            img.set(x, y0 + y, c)
    for x, y in ((0, 0), (WIDTH - 1, 0), (0, 9), (WIDTH - 1, 9)):
        img.set(x, y0 + y, CLEAR)
    # a few cracks and pits in the stone
    for i in range(3):
        x = 5 + (seed * 7 + i * 13) % (WIDTH - 10)
        img.set(x, y0 + 2 + i % 2, P['s'])
        img.set(x + 1, y0 + 3, P['s'])


def one_way():
    """The one-way plank: a thin wooden-looking board on two rope lashings."""
    img = Image(WIDTH, 10)
    for x in range(WIDTH):
        for y in range(5):
            c = P['k'] if y in (0, 4) else (P['n'] if y != 1 else P['o'])
            if y == 2 and x % 9 == 4:
                c = P['N']
            img.set(x, y, c)
    for x0 in (6, WIDTH - 9):
        for y in range(5, 10):
            img.set(x0 + (y % 2), y, P['Y'])
            img.set(x0 + 2 - (y % 2), y, P['y'])
    return img


def spikes_row(img, y0, down):
    """A row of small spikes along the slab, pointing down (below it) or up (above it)."""
    for base in range(1, WIDTH - 3, 4):
        for i in range(5):
            y = y0 + (i if down else 4 - i)
            half = (4 - i) // 2
            for dx in range(-half, half + 1):
                edge = abs(dx) == half
                img.set(base + 1 + dx, y, P['k'] if edge else (P['h'] if dx < 0 else P['l']))


def flip_face(face, light, trim, up):
    """A flipping platform at rest: facing up has its spikes underneath, facing down on top."""
    img = Image(WIDTH, 20)
    slab(img, 5, face, light, trim, 5)
    spikes_row(img, 15 if up else 0, up)
    return img


def squashed(src, factor):
    """The picture squeezed toward its middle row by factor (a turn seen edge on)."""
    out = Image(src.width, src.height)
    mid = (src.height - 1) / 2
    for y in range(src.height):
        sy = mid + (y - mid) / max(factor, 0.05)
        iy = int(round(sy))
        if 0 <= iy < src.height:
            out.px[y] = list(src.px[iy])
    return out


def leaning(src, shift):
    """The picture with its rows slid sideways, the top by `shift`, the bottom the other way."""
    out = Image(src.width, src.height)
    for y in range(src.height):
        dx = int(round(shift * (src.height / 2 - y) / (src.height / 2)))
        for x in range(src.width):
            out.set(x + dx, y, src.px[y][x])
    return out


def turn_frames(start, end, lean):
    """Three frames from one face to the other: flattening, edge on, opening the other way."""
    return [leaning(squashed(start, 0.5), lean), leaning(squashed(start, 0.15), 2 * lean),
            leaning(squashed(end, 0.5), lean)]


def flip_sets(prefix, face, light, trim):
    """{file name: image} for one kind of flipping platform: its faces and its turns."""
    up = flip_face(face, light, trim, True)
    down = flip_face(face, light, trim, False)
    out = {f"{prefix}-1.png": up, f"{prefix}-2.png": down}
    out[f"{prefix}-flip1.png"] = strip(turn_frames(up, down, 0))
    out[f"{prefix}-flip2.png"] = strip(turn_frames(down, up, 0))
    # hit on its left side it turns leaning right, hit on its right side leaning left
    out[f"{prefix}-flipright1.png"] = strip(turn_frames(up, down, 2))
    out[f"{prefix}-flipright2.png"] = strip(turn_frames(down, up, 2))
    out[f"{prefix}-flipleft1.png"] = strip(turn_frames(down, up, -2))
    out[f"{prefix}-flipleft2.png"] = strip(turn_frames(up, down, -2))
    return out


def sinking():
    """The sinking slab: sandstone, and when sinking two shaking cracked frames."""
    rest = Image(WIDTH, 10)
    slab(rest, 0, P['l'], P['h'], P['m'], 1)
    frames = []
    for shake in (0, 1):
        img = Image(WIDTH, 10)
        img.blit(rest, shake, 0)
        for i, x in enumerate((9, 10, 11, 26, 27, 28, 29)):
            img.set(x + shake, 2 + (i % 3) * 2, P['k'])
            img.set(x + shake, 3 + (i % 3) * 2, P['a'])
        frames.append(img)
    return rest, strip(frames)


def spike_ball():
    """A round stone ball studded with spikes, 20 x 20."""
    img = Image(20, 20)
    cx = cy = 9.5
    for y in range(20):
        for x in range(20):
            d = math.hypot(x - cx, y - cy)
            if d <= 6.5:
                img.set(x, y, P['k'] if d > 5.6 else (P['l'] if x + y < 17 else P['s']))
    for k in range(8):
        a = k * math.pi / 4
        for r in (7, 8, 9):
            x, y = int(round(cx + r * math.cos(a))), int(round(cy + r * math.sin(a)))
            img.set(x, y, P['h'] if r < 9 else P['k'])
    return img


def write(save):
    save("sprites", "temple2-one-way.png", one_way())
    # the stone platforms stand in the pyramid only: its sandstone
    sand = looks.restone("Pyramid")
    for name, img in flip_sets("temple2-flip", P['m'], P['h'], P['r']).items():
        save("sprites", name, img.recoloured(sand))
    for name, img in flip_sets("temple2-sideflip", P['s'], P['l'], P['y']).items():
        save("sprites", name, img.recoloured(sand))
    rest, sinking_frames = sinking()
    save("sprites", "temple2-sinking-1.png", rest.recoloured(sand))
    save("sprites", "temple2-sinking-2.png", sinking_frames.recoloured(sand))
    save("sprites", "temple2-spike-ball.png", spike_ball().recoloured(sand))
    # the flipping platforms' spike companions are never drawn: one clear picture serves them
    save("sprites", "temple2-spikes-mark.png", Image(WIDTH, 20))


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
