"""The warning look of the volcano and crystal temples: everything there that kills is drawn in one
warning hue inside the dark outline (molten white-hot to orange in the volcano, red crystal in the
crystal caves) and moves where it has frames; the scenery (props, decoration tiles, the harmless
crystal clusters and steam jets, the backdrop) keeps to muted tones with no dark outline, so that
nothing harmless looks like what kills.

    hot(img, look)      # a picture drawn in fire colours, in the look's warning hue
    calm(img, look)     # a picture with its outline and bright colours muted
    check(look, hazards, scenery)   # raises when a picture breaks the rule
"""

from palette import PALETTE as P
from palette import rgb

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


def check(look, hazards, scenery):
    """Raises ValueError naming a hazard picture without the outline or the warning hue, or a
    scenery picture with either. hazards and scenery map names to pictures."""
    warn = {c[:3] for c in WARNING[look].values()}
    for name, img in hazards.items():
        used = _colours(img)
        if OUTLINE[:3] not in used or not used & warn:
            raise ValueError(f"{look} hazard {name} lacks the outline or the warning hue")
    for name, img in scenery.items():
        used = _colours(img)
        if OUTLINE[:3] in used or used & warn:
            raise ValueError(f"{look} scenery {name} uses the outline or the warning hue")
