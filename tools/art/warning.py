"""The warning look of the volcano and crystal temples: everything there that kills is drawn in one
warning hue inside the dark outline (molten white-hot to orange in the volcano, red crystal in the
crystal caves) and moves where it has frames; the scenery (props, decoration tiles, the harmless
crystal clusters, the fire jets while they are out, the backdrop) keeps to muted tones with no
dark outline, and the objects in play that harm no one (the ore wagon, the cart stop, the
pushers) may keep their outline but wear no colour near the warning hue, so that nothing harmless
looks like what kills. Nor is
anything harmless shaped like what kills: no row of sharp upward teeth in its silhouette (the
spikes), no two sharp points hanging side by side (ceiling spikes), no sharp point hanging with
embers or drops falling under it (a falling spike), no round lump hanging on a thin line from
above (a hanging spike ball), nor lumps or pointed weights at the ends of thin cords, and, in the
warning looks, no round bright disc or ring on a wall (a thing to pick up). An object that rests on a
floor with teeth (the spike block) has them on top, never in the floor under it; one that kills
what it lands on (the ore wagon) shows teeth in the warning hue on its underside, and no warning
hue above them.

    hot(img, look)      # a picture drawn in fire colours, in the look's warning hue
    calm(img, look)     # a picture with its outline and bright colours muted
    check(look, hazards, scenery, harmless)   # raises when a picture breaks the rule
    check_shape(name, img)                    # raises when a harmless picture is shaped like what kills
    check_hanging(name, img)                  # ... or hangs in the shape of what kills
    check_resting(name, img)                  # raises when a resting object stands on its teeth
    check_kills_below(look, name, img)        # ... when one that kills below does not show it
    check_pickup(look, name, img)             # ... when scenery is shaped like a thing to pick up
"""

from palette import PALETTE as P
from palette import rgb
from pixpng import Image

OUTLINE = P['k']


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)) + (255,)


# The warning ramp, light to dark: w (white-hot), F, f, Y.
WARNING = {
    "Volcano": dict(w=rgb("fff0a0"), F=rgb("ffc040"), f=rgb("ff5a1a"), Y=rgb("c0401a")),
    "Crystal": dict(w=rgb("ffd0d8"), F=rgb("ff6a84"), f=rgb("e8203e"), Y=rgb("900c2a")),
}

# The scenery's own tones: its rim (in place of the outline), and a dull glow, light to dark.
SCENERY = {
    "Volcano": dict(rim=rgb("4a3a3c"), glow=(rgb("9a8074"), rgb("7e5a4e"), rgb("5e4240"))),
    "Crystal": dict(rim=rgb("4e4284"), glow=(rgb("c8c0ec"), rgb("9c90d0"), rgb("6e62a8"))),
}


def hot(img, look):
    """The fire colours of the game palette (flame, core, white, gold) in the look's warning ramp."""
    w = WARNING[look]
    return img.recoloured({P['w']: w['w'], P['F']: w['F'], P['f']: w['f'], P['y']: w['F'], P['Y']: w['Y']})


def _bright(c):
    """Whether an opaque colour is bright and saturated enough to read as a glow."""
    hi, lo = max(c[:3]), min(c[:3])
    return hi >= 150 and hi - lo >= 70


def calm(img, look, outline=True):
    """The picture with its dark outline turned to the scenery's rim (unless outline is False: the
    walls and floors, and objects in play that harm no one, keep theirs), every colour of the
    warning ramp (and any other bright, saturated glow) to the scenery's dull glow, by lightness."""
    s = SCENERY[look]
    warn = set(WARNING[look].values())
    out = img.recoloured({})
    for y in range(img.height):
        for x in range(img.width):
            c = img.get(x, y)
            if not c[3]:
                continue
            if c[:3] == OUTLINE[:3]:
                if not outline:
                    continue
                out.set(x, y, s['rim'][:3] + (c[3],))
            elif c in warn or _bright(c):
                light = sum(c[:3]) / 3
                tone = s['glow'][0] if light > 170 else s['glow'][1] if light > 110 else s['glow'][2]
                out.set(x, y, tone[:3] + (c[3],))
    return out


def _colours(img):
    return {img.get(x, y)[:3] for y in range(img.height) for x in range(img.width) if img.get(x, y)[3]}


# How near a vivid colour (its channels at least VIVID apart) may come to one of the warning ramp's
# before it reads as it: within NEAR in RGB and HUE degrees round the colour wheel. The palette's
# gold and flame are that near to the volcano's ramp, its scarf to the red crystal's; the scenery's
# dull glows are farther, the stone's greys and beiges, however light, are not vivid, and the
# crystal's pale lilac is another hue than its pale red.
NEAR = 64
VIVID = 60
HUE = 30


def _hue(c):
    r, g, b = c[:3]
    hi, lo = max(c[:3]), min(c[:3])
    if hi == lo:
        return 0.0
    if hi == r:
        h = (g - b) / (hi - lo)
    elif hi == g:
        h = 2 + (b - r) / (hi - lo)
    else:
        h = 4 + (r - g) / (hi - lo)
    return (h * 60) % 360


def warning_like(look, colours):
    """The colours among `colours` (RGB triples) that read as the look's warning hue."""
    ramp = [c[:3] for c in WARNING[look].values()]

    def near(c, r):
        turn = abs(_hue(c) - _hue(r)) % 360
        return sum((c[i] - r[i]) ** 2 for i in range(3)) < NEAR * NEAR and min(turn, 360 - turn) <= HUE
    return {c for c in colours if max(c) - min(c) >= VIVID and any(near(c, r) for r in ramp)}


def teeth(img):
    """The sharp upward teeth of a picture's silhouette, as (x, y, width, height) of each tip: a
    top no wider than 3 px (a run of columns whose first opaque pixel is on one row, with both
    neighbouring columns starting lower) that the outline leaves on both sides at 45 degrees or
    steeper, falling at least one row a column down a solid side, for a height of at least 3 px
    and more than the tip's own width. A top on the picture's first row is cut by its edge, not a tip. A top 4 px
    wide or more, or one the outline leaves gently (a dome, a pebble), is blunt."""
    tops = [next((y for y in range(img.height) if img.get(x, y)[3]), None) for x in range(img.width)]

    def fall(t, start, step):
        height, prev, x, k = 0, t, start, 0
        while 0 <= x < img.width and tops[x] is not None and tops[x] >= prev:
            # the outline runs on only down a solid side (dots of a glow are no slope)
            if any(not img.get(x - step, y)[3] for y in range(prev, tops[x])):
                break
            k += 1
            if tops[x] - t < k:
                break
            height, prev = tops[x] - t, tops[x]
            x += step
        return height

    found = []
    x = 0
    while x < img.width:
        t = tops[x]
        if t is None:
            x += 1
            continue
        a = x
        while x < img.width and tops[x] == t:
            x += 1
        width = x - a
        if t == 0 or width > 3:
            continue
        height = min(fall(t, a - 1, -1), fall(t, x, 1))
        if height >= 3 and height > width:
            found.append((a, t, width, height))
    return found


def spike_shaped(img):
    """Two sharp upward teeth side by side (tips at most 12 px apart and 6 rows from level), as the
    spikes are drawn, or None."""
    found = teeth(img)
    for i, (x, y, _, _) in enumerate(found):
        for (x2, y2, _, _) in found[i + 1:]:
            if abs(x2 - x) <= 12 and abs(y2 - y) <= 6:
                return (x, y), (x2, y2)
    return None


def _parts(img):
    """The picture's pieces: the sets of opaque pixels that touch each other (sides or corners)."""
    seen = set()
    out = []
    for y in range(img.height):
        for x in range(img.width):
            if (x, y) in seen or not img.get(x, y)[3]:
                continue
            part, todo = set(), [(x, y)]
            seen.add((x, y))
            while todo:
                px, py = todo.pop()
                part.add((px, py))
                for nx in (px - 1, px, px + 1):
                    for ny in (py - 1, py, py + 1):
                        if 0 <= nx < img.width and 0 <= ny < img.height and (nx, ny) not in seen \
                                and img.get(nx, ny)[3]:
                            seen.add((nx, ny))
                            todo.append((nx, ny))
            out.append(part)
    return out


# Pieces of at most this many pixels are specks (embers, drops, motes, smoke), not part of a shape.
SPECK = 3


def _underside(img):
    """The picture upside down without its specks, over one clear row (so that a point on its
    bottom edge is a tip, not cut by the edge): its underside is the silhouette that teeth() reads.
    Row y of it is row height - y of the picture."""
    out = Image(img.width, img.height + 1)
    for part in _parts(img):
        if len(part) > SPECK:
            for x, y in part:
                out.set(x, img.height - y, img.get(x, y))
    return out


def hanging_points(img):
    """The sharp points on the picture's underside (a stalactite, an icicle), specks left out, as
    (x, y) of each tip: points at least 5 px below what they hang from. A rounded or flat
    underside has none."""
    return [(x, img.height - y) for (x, y, w, h) in teeth(_underside(img)) if h >= 5]


def dripping_point(img):
    """A sharp point hanging with specks falling under it (a stalactite shedding embers or drops:
    what the ceiling's falling spikes look like), as (x, y) of its tip, or None. The specks count
    within 2 columns of the tip and 8 rows under it."""
    specks = [part for part in _parts(img) if len(part) <= SPECK]
    for tx, ty in hanging_points(img):
        for part in specks:
            if any(abs(x - tx) <= 2 and ty < y <= ty + 8 for x, y in part):
                return (tx, ty)
    return None


def ball_on_chain(img):
    """A round lump hanging at the end of a thin line from the picture's top (what a hanging
    spike ball looks like), as the lump's (x, y, width, height), or None. Read piece by piece, so a
    strip of frames is read frame by frame: the piece reaches up to the first two rows; from its top
    at least 5 rows at most 4 px wide (the line); then, from the first of three rows in a row that
    are 5 px wide or more, a lump at least twice as wide as the line whose height is between 0.6 and
    1.6 of its width and which is solid (at least 0.7 of the span of its rows filled: cords
    spreading to a bowl are no lump), with at most two rows under it (a finial)."""
    for part in _parts(img):
        if len(part) <= SPECK or min(y for _, y in part) > 1:
            continue
        rows, filled = {}, {}
        for x, y in part:
            lo, hi = rows.get(y, (x, x))
            rows[y] = (min(lo, x), max(hi, x))
            filled[y] = filled.get(y, 0) + 1
        ys = range(min(rows), max(rows) + 1)
        widths = [rows[y][1] - rows[y][0] + 1 if y in rows else 0 for y in ys]
        # (a piece is connected: each of its rows has pixels)
        line = 0
        while line < len(widths) and (widths[line] <= 4 or min(widths[line:line + 3]) < 5):
            line += 1
        if line < 5 or line >= len(widths):
            continue
        end = line
        while end < len(widths) and widths[end] >= 5:
            end += 1
        w, h = max(widths[line:end]), end - line
        solid = sum(filled[y] for y in ys[line:end]) / sum(widths[line:end])
        if len(widths) - end <= 2 and w >= 2 * max(widths[:line]) and 0.6 <= h / w <= 1.6 and solid >= 0.7:
            x0 = min(rows[y][0] for y in ys[line:end])
            return (x0, ys[line], w, h)
    return None


def ceiling_spikes(img):
    """Two sharp points hanging side by side (tips at most 12 px apart and 6 rows from level, each
    at least 5 px below what it hangs from), as the ceiling's spikes and icicles are drawn, or None."""
    found = hanging_points(img)
    for i, (x, y) in enumerate(found):
        for (x2, y2) in found[i + 1:]:
            if abs(x2 - x) <= 12 and abs(y2 - y) <= 6:
                return (x, y), (x2, y2)
    return None


def pendant(img):
    """A weight at the end of a thin cord (a lump or a pointed lantern on a chain, what a hanging
    spike ball looks like), as (x, y) of the weight's top, or None: down some column, from one of
    the first three rows (under a rod, if one is drawn on the first two), at least 3 rows of a run
    at most 2 px wide (the cord), then 2 to 7 rows of one at least 3 px wide, at least half as tall
    as it is wide and at most twice (the weight: a flat bowl is none), then at most 3 rows at most
    2 px wide (a finial, a point) and nothing more under it in its columns."""
    def run(x, y):
        if not img.get(x, y)[3]:
            return None
        a = b = x
        while img.get(a - 1, y)[3]:
            a -= 1
        while img.get(b + 1, y)[3]:
            b += 1
        return a, b
    for x in range(img.width):
        for y in range(3):
            if run(x, y) and run(x, y)[1] - run(x, y)[0] < 2:
                break
        else:
            continue
        cord = 0
        while y < img.height and run(x, y) and run(x, y)[1] - run(x, y)[0] < 2:
            cord += 1
            y += 1
        if cord >= 3:
            top, lo, hi = y, img.width, -1
            while y < img.height and run(x, y) and run(x, y)[1] - run(x, y)[0] >= 2:
                a, b = run(x, y)
                lo, hi = min(lo, a), max(hi, b)
                y += 1
            h, w = y - top, hi - lo + 1
            if not (2 <= h <= 7 and w >= 3 and w <= 2 * h <= 4 * w):
                continue
            tail = 0
            while y < img.height and run(x, y) and run(x, y)[1] - run(x, y)[0] < 2 and tail <= 3:
                tail += 1
                y += 1
            if tail <= 3 and not any(img.get(xx, yy)[3] for yy in range(y, img.height) for xx in range(lo, hi + 1)):
                return (lo, top)
    return None


def _filled(part):
    """The part with its holes filled: every pixel of its box that the outside cannot reach."""
    xs = [x for x, _ in part]
    ys = [y for _, y in part]
    x0, x1, y0, y1 = min(xs) - 1, max(xs) + 1, min(ys) - 1, max(ys) + 1
    outside, todo = {(x0, y0)}, [(x0, y0)]
    while todo:
        x, y = todo.pop()
        for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if x0 <= n[0] <= x1 and y0 <= n[1] <= y1 and n not in outside and n not in part:
                outside.add(n)
                todo.append(n)
    return (x1 - x0 + 1) * (y1 - y0 + 1) - len(outside), (x1 - x0 - 1, y1 - y0 - 1)


def pickup_shape(img):
    """A round disc or ring 9 px across or more (a piece as wide as it is tall within a tenth, which with its holes filled covers 0.65 to 0.9 of its box, as a circle does)
    with a pale glint
    in it (a pixel whose every channel is 190 or more): what a thing to pick up looks like. Its
    (x, y, width, height), or None."""
    for part in _parts(img):
        if len(part) < 20:
            continue
        area, (w, h) = _filled(part)
        if min(w, h) < 9 or not 0.9 <= w / h <= 1.1 or not 0.65 <= area / (w * h) <= 0.9:
            continue
        if any(min(img.get(x, y)[:3]) >= 190 for x, y in part):
            return (min(x for x, _ in part), min(y for _, y in part), w, h)
    return None


def check_pickup(look, name, img):
    """Raises ValueError when scenery of a warning look is shaped like a thing to pick up."""
    found = pickup_shape(img)
    if found:
        raise ValueError(f"{look} scenery {name} is shaped like a thing to pick up: a round bright piece "
                         f"{found[2]} x {found[3]} at {found[:2]}")


def check_kills_below(look, name, img):
    """Raises ValueError when a picture of an object that kills what it lands on (harmless on its
    top and sides) does not show it: teeth on its underside, drawn in the look's warning hue, and no
    colour near the hue above its lowest 4 rows."""
    pair = spike_shaped(_underside(img))
    low = Image(img.width, 4)
    high = Image(img.width, img.height - 4)
    for y in range(img.height):
        for x in range(img.width):
            (low.set(x, y - img.height + 4, img.get(x, y)) if y >= img.height - 4 else high.set(x, y, img.get(x, y)))
    warn = {c[:3] for c in WARNING[look].values()}
    if not pair or not _colours(low) & warn:
        raise ValueError(f"{look} {name} kills what it lands on but shows no teeth in the warning hue under it")
    near = warning_like(look, _colours(high))
    if near:
        raise ValueError(f"{look} {name} is harmless above its teeth but drawn in the warning hue there: "
                         + ", ".join("#%02x%02x%02x" % c for c in sorted(near)))


def check_shape(name, img):
    """Raises ValueError when a harmless picture is shaped like what kills: the spikes, or what
    hangs and kills (check_hanging)."""
    pair = spike_shaped(img)
    if pair:
        raise ValueError(f"harmless {name} is shaped like spikes: sharp teeth at {pair[0]} and {pair[1]}")
    check_hanging(name, img)


def check_hanging(name, img):
    """Raises ValueError when a harmless picture hangs in the shape of what kills: a sharp point
    shedding embers or drops, a ball on a chain."""
    pair = ceiling_spikes(img)
    if pair:
        raise ValueError(f"harmless {name} is shaped like ceiling spikes: sharp points hanging at {pair[0]} "
                         f"and {pair[1]}")
    weight = pendant(img)
    if weight:
        raise ValueError(f"harmless {name} is shaped like a weight on a cord: at {weight}")
    point = dripping_point(img)
    if point:
        raise ValueError(f"harmless {name} is shaped like a falling spike: a sharp point hanging at {point} "
                         "with specks falling under it")
    ball = ball_on_chain(img)
    if ball:
        raise ValueError(f"harmless {name} is shaped like a ball on a chain: a round lump at {ball[:2]}")


def check_resting(name, img):
    """Raises ValueError when a picture of an object that rests on a floor (the spike block) has
    its teeth on its underside: they would stand in the floor it rests on."""
    pair = spike_shaped(_underside(img))
    if pair:
        raise ValueError(f"{name} rests on its teeth: sharp teeth on its underside at "
                         f"{(pair[0][0], img.height - pair[0][1])} and {(pair[1][0], img.height - pair[1][1])}")


def check(look, hazards, scenery, harmless=None, backdrops=None, resting=None, kills_below=None):
    """Raises ValueError naming a hazard picture without the outline or the warning hue, a scenery
    picture with either (or a colour near the hue), an object in play that harms no one with a
    colour near the warning hue, a harmless picture (scenery or object) shaped like what kills
    (check_shape), a backdrop with the outline or the hue's own colours (its sky may be as red as
    the hue's darkest shade: a field behind the rooms, not a thing in them), or a picture of an
    object that rests on a floor with its teeth on its underside (check_resting), scenery shaped like
    a thing to pick up (check_pickup), or an object that kills what it lands on without showing it
    (check_kills_below). The arguments map names to pictures."""
    warn = {c[:3] for c in WARNING[look].values()}
    for name, img in (backdrops or {}).items():
        used = _colours(img)
        if OUTLINE[:3] in used or used & warn:
            raise ValueError(f"{look} backdrop {name} uses the outline or the warning hue")
    for name, img in hazards.items():
        used = _colours(img)
        if OUTLINE[:3] not in used or not used & warn:
            raise ValueError(f"{look} hazard {name} lacks the outline or the warning hue")
    for name, img in scenery.items():
        used = _colours(img)
        if OUTLINE[:3] in used or warning_like(look, used):
            raise ValueError(f"{look} scenery {name} uses the outline or the warning hue")
    for name, img in (harmless or {}).items():
        near = warning_like(look, _colours(img))
        if near:
            raise ValueError(f"{look} harmless {name} is drawn in the warning hue: "
                             + ", ".join("#%02x%02x%02x" % c for c in sorted(near)))
    for name, img in list(scenery.items()) + list((harmless or {}).items()):
        check_shape(f"{look} {name}", img)
    for name, img in (resting or {}).items():
        check_resting(f"{look} {name}", img)
    for name, img in scenery.items():
        check_pickup(look, name, img)
    for name, img in (kills_below or {}).items():
        check_kills_below(look, name, img)


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
