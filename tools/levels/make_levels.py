#!/usr/bin/env python3
"""Lays out the 150 level scenes of the sample game: each level its own room of 16 x 9 tiles of
20 px in its temple's look, built from the temple's objects.

    python3 tools/levels/make_levels.py --out content/sample --seeds-out tools/levels/seeds.json [SCENE_ID ...]
    build/default/tools/levels/level-solver --out tables.txt <the ids it names>
    python3 tools/levels/write_tables.py --out content/sample tables.txt

It reads the level scenes and the seeds as committed (content/sample/scenes/, seeds.json beside
this script) and writes the temples' scene files into the scenes/ folder of the description
folder --out names, the seeds it used into the file --seeds-out names (when given), and on
standard output the ids of the scenes laid out anew.

Every level scene keeps what it is (id, name, level behaviour, scene script, its regions and the
actors its scene script names); the script writes its rooms: the walls and floors (tiles and the
matching terrain outlines), the decorations, the character's start, the goal with the exit door
drawn behind it and the level's objects. A room comes from a seed and the level's recipe: the
temple's objects, taught one per level in the first levels of a temple and combined in the later
ones, within floor profiles, pits of spikes, pillars, hanging walls and ledges that grow with the
level's place in its temple.
The rooms of scenes whose scripts need regions and named actors keep those, with the space the
scripts use left open. Last, each room gets props of its temple (things that take no part in
play), placed with a random generator of their own so that the room stays as it was; a table
found for a room is kept when only its props change. Neither the props nor the decorations in
front of the explorer stand on the exit or on the cells his winning table takes him through
(tools/levels/routes.txt, written by level-solver --routes; solve_all.sh renews it), and no prop
or decoration stands over or beside anything that kills, nor at a pit's very edge; no pillar
stands where a solid moves, turns or may be pushed, or where a door stands, and no statue before a
pillar or a door; a room that breaks one of these, whose standing prop has no floor under it or
whose spikes have none, is refused. The slabs that wrap round the room run in a lane of their own
along row 2, through gaps in the side walls; the other movers go to and fro over their pits; the
looping minecart drives along a rail of its own to where stone stops it. What kills starts in
open cells: the spike balls turn in an open square, the hanging spike ball hangs in a slot of its
pool's ceiling. Water lies in a basin of stone (a floor under it, walls beside it), drawn behind
the walls and floors so that a drained pool sinks out of sight; a switch stands on a floor, one
dug away under it by a later object floored again. The crystal rooms whose ceiling traps drop
stones into a region over the floor hang their traps over columns of their own and keep only those
columns and the region open; Levels 124 to 130 among them each take their own start side, start and
exit heights and trap columns (OWN_ROOMS). Given scene ids, only those scenes are laid out again, each with its next
seed (for a room the solver found no table for). Seeds live in tools/levels/seeds.json.
Standard library only.
"""

import argparse
import ast
import copy
import glob
import json
import os
import random
import sys

# The tools' command line helper is imported from the source tree: no compiled copy is left beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolargs import out_folder, parse_args  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(REPO, "content", "sample", "scenes")
SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds.json")
# The cells each level's winning table takes the explorer's figure through (level-solver --routes).
ROUTES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "routes.txt")
COLS, ROWS, T = 16, 9, 20

# ---- the temples: scene ids in play order, look, backdrop
T1 = [14, 15, 16, 17] + list(range(19, 45))
T2 = [56] + list(range(60, 89))
T3 = [57] + list(range(92, 100)) + list(range(101, 122))
T4 = [58] + [i for i in range(127, 159) if i not in (133, 155, 157)]
T5 = [171, 172] + [i for i in range(175, 205) if i not in (193, 201)]
TEMPLES = [
    (1, "Incan", T1, "temple1-levels.json"),
    (2, "Pyramid", T2, "temple2-levels.json"),
    (3, "Atlantis", T3, "temple3-levels.json"),
    (4, "Volcano", T4, "temple4-levels.json"),
    (5, "Crystal", T5, "temple5-levels.json"),
]
COLOURS = {"Incan": "#1e2a4a", "Pyramid": "#3a2a4a", "Atlantis": "#0c2038", "Volcano": "#2a0c0c", "Crystal": "#1a1030"}

# The scene behaviour that applies the mute settings and toggles them on the mute keys.
MUSIC_PLAYER = "Music Player Behavior"

# Actors the scene scripts name or need in place, by type, per scene (kept where they stand).
EVENT_TYPES = {
    65: {706}, 87: {734}, 44: {536, 531}, 119: {1106}, 148: {1104, 487, 510},
    153: {1106}, 154: {1106}, 156: {1106}, 192: {1267}, 198: {1267}, 200: {1267},
}

LEGEND_CHARS = {"7": 0, "8": 1, "9": 2, "4": 3, "5": 4, "6": 5, "1": 6, "2": 7, "3": 8, "[": 9, "=": 10, "]": 11,
                "^": 12, "v": 13, ",": 14, "*": 15, "D": 16, "d": 17, "g": 18, "o": 19, "P": 20, "|": 21,
                "_": 22, "-": 23, "c": 24, "f": 25, "a": 26, "b": 27}


def legend(look):
    return {ch: {"tileset": look, "tile": tile} for ch, tile in LEGEND_CHARS.items()}


def resolve(item):
    """The scenes of one item of a scene file (a scene, or a layout with its stamps)."""
    if "stamps" not in item:
        return [item]
    out = []
    for stamp in item["stamps"]:
        scene = copy.deepcopy(item["layout"])
        for key, value in stamp.items():
            if key != "set":
                scene[key] = value
        for pointer, value in stamp.get("set", {}).items():
            parts = [p.replace("~1", "/").replace("~0", "~") for p in pointer.strip("/").split("/")]
            at = scene
            for p in parts[:-1]:
                at = at[int(p)] if isinstance(at, list) else at[p]
            if isinstance(at, list):
                at[int(parts[-1])] = value
            else:
                at[parts[-1]] = value
        out.append(scene)
    return out


def load_scenes():
    scenes = {}
    for path in sorted(glob.glob(os.path.join(SCENES, "temple*-*levels*.json"))):
        with open(path) as f:
            doc = json.load(f)
        for item in doc if isinstance(doc, list) else [doc]:
            for scene in resolve(item):
                scenes[scene["id"]] = scene
    return scenes


# ---- rooms
class Room:
    def __init__(self, rng, mirror=False):
        self.rng = rng
        self.solid = [[False] * COLS for _ in range(ROWS)]
        self.ledge = [[False] * COLS for _ in range(ROWS)]
        self.keep = [[False] * COLS for _ in range(ROWS)]  # cells the room must leave open
        self.actors = []
        self.lanes = []  # the boxes the room's movers sweep, or "wrap" for the wrap lane
        self.front, self.back = [["."] * COLS for _ in range(ROWS)], [["."] * COLS for _ in range(ROWS)]
        for c in range(COLS):
            self.solid[0][c] = self.solid[ROWS - 1][c] = True
        for r in range(ROWS):
            self.solid[r][0] = self.solid[r][COLS - 1] = True
        self.floor = [7] * COLS  # top row of the floor under each column (8: a pit)
        for c in range(COLS):
            self.solid[7][c] = True

    def set_floor(self, c, top):
        self.floor[c] = top
        for r in range(1, ROWS - 1):
            self.solid[r][c] = r >= top

    def block(self, r0, r1, c0, c1, ledge=False):
        for r in range(max(1, r0), min(ROWS - 1, r1 + 1)):
            for c in range(max(1, c0), min(COLS - 1, c1 + 1)):
                if not self.keep[r][c]:
                    self.solid[r][c] = True
                    self.ledge[r][c] = ledge

    def free(self, r, c):
        return 0 <= r < ROWS and 0 <= c < COLS and not self.solid[r][c]

    def add(self, kind, x, y, **extra):
        actor = {"type": kind, "x": x, "y": y, "layer": "Middle"}
        actor.update(extra)
        self.actors.append(actor)
        return actor

    def keep_box(self, x, y, w, h, up=False):
        for r in range(ROWS):
            for c in range(COLS):
                cx0, cy0 = c * T, r * T
                if cx0 < x + w and cx0 + T > x and (cy0 < y + h) and (cy0 + T > y or (up and cy0 < y)):
                    self.keep[r][c] = True

    # tiles
    def middle_rows(self):
        rows = []
        for r in range(ROWS):
            line = ""
            for c in range(COLS):
                if not self.solid[r][c]:
                    spiked = any(a["type"] == "Spike Trap" and a["x"] == c * T and a["y"] == r * T for a in self.actors)
                    line += "^" if spiked else "."
                    continue
                up = r > 0 and self.solid[r - 1][c]
                down = r < ROWS - 1 and self.solid[r + 1][c]
                left = c > 0 and self.solid[r][c - 1]
                right = c < COLS - 1 and self.solid[r][c + 1]
                if self.ledge[r][c] and not up and not down:
                    line += "-"
                elif not up and not down and not left and not right:
                    line += "o"
                elif not up and (r > 0):
                    line += "7" if not left and c > 0 else "9" if not right and c < COLS - 1 else "8"
                elif not down and r < ROWS - 1:
                    line += "1" if not left and c > 0 else "3" if not right and c < COLS - 1 else "2"
                else:
                    line += "4" if not left and c > 0 else "6" if not right and c < COLS - 1 else "5"
            rows.append(line)
        return rows

    def terrain(self):
        """The solid cells as rectangles: runs of each row, merged down while they repeat."""
        runs = []
        for r in range(ROWS):
            c = 0
            while c < COLS:
                if self.solid[r][c]:
                    c0 = c
                    while c < COLS and self.solid[r][c]:
                        c += 1
                    runs.append([r, r, c0, c - 1])
                else:
                    c += 1
        merged = []
        for run in runs:
            for m in merged:
                if m[1] == run[0] - 1 and m[2] == run[2] and m[3] == run[3]:
                    m[1] = run[0]
                    break
            else:
                merged.append(run)
        out = []
        for r0, r1, c0, c1 in merged:
            x0, y0, x1, y1 = c0 * T, r0 * T, (c1 + 1) * T, (r1 + 1) * T
            out.append({"x": 0, "y": 0, "points": [[x0, y0], [x1, y0], [x1, y1], [x0, y1]]})
        return out

    def decorate(self, clear=frozenset(), no_pillar=frozenset()):
        """Decorations in front (tufts, standing and hanging pieces, wall lights and plaques) and
        pillars behind. A cell in `clear` (the way the explorer goes, the exit) takes no decoration
        in front, and a pillar takes no cell in `no_pillar` (what a solid sweeps or may be pushed
        through, a door); the random sequence is drawn as if they did, so the rest of the room
        stays."""
        rng = self.rng

        def put(r, c, tile):
            if (r, c) not in clear:
                self.front[r][c] = tile
        for c in range(1, COLS - 1):
            top = next((r for r in range(1, ROWS) if self.solid[r][c]), ROWS)
            # floor tufts and standing decorations on open floor tops
            if top < ROWS - 1 and top > 1 and not self.solid[top - 1][c] and rng.random() < 0.3:
                put(top - 1, c, rng.choice([",", ",", "f"]))
            # hanging decorations under the ceiling
            if not self.solid[1][c] and rng.random() < 0.25:
                put(1, c, rng.choice(["v", "c"]))
        for _ in range(rng.randint(1, 3)):
            # a pillar of three cells standing on the floor of its column (the first row drawn
            # is only a choice among the heights kept for the generator's sequence)
            rng.randint(2, 5)
            c = rng.randint(2, COLS - 3)
            r = floor_top(self, c) - 3
            if 1 <= r < ROWS - 4 and all(not self.solid[rr][c] and (rr, c) not in no_pillar for rr in range(r, r + 3)) \
                    and all(self.back[rr][c] == "." for rr in range(r, r + 3)):
                self.back[r][c], self.back[r + 1][c], self.back[r + 2][c] = "P", "|", "_"
        # lights and plaques hang on walls (the back of the room is open sky): in front of a
        # solid cell under another one, with open space beside it; the room's side walls too, but
        # not in the corner of the pause button
        def open_beside(r, c):
            return (c > 0 and not self.solid[r][c - 1]) or (c < COLS - 1 and not self.solid[r][c + 1])
        walls = [(r, c) for r in range(1, 7) for c in range(COLS) if self.solid[r][c] and self.solid[r - 1][c]
                 and open_beside(r, c) and not (c == COLS - 1 and r < 3)]
        for _ in range(rng.randint(1, 3)):
            if walls:
                r, c = rng.choice(walls)
                if self.front[r][c] == ".":
                    put(r, c, rng.choice(["*", "a", "b"]))


def mark_exit(room, goal):
    """The way out shown: the goal itself is never drawn, so the tileset's exit door (an archway
    two cells high) stands on the back layer behind it, its lower cell the goal's. A pillar in
    that column gives way to the door. Drawn after the decorations, it takes nothing from the
    room's random sequence."""
    c, r = int(goal["x"]) // T, int(goal["y"]) // T
    for row in room.back:
        if row[c] in "P|_":
            row[c] = "."
    room.back[r - 1][c], room.back[r][c] = "D", "d"


def stand_y(top_row):
    """The character's y standing on a floor whose top is tile row top_row."""
    return top_row * T - 29


def floor_top(room, c):
    """The top row of the floor under column c: the solid cells standing on the bottom row."""
    r = ROWS - 1
    while r > 1 and room.solid[r - 1][c]:
        r -= 1
    return r


# ---- geometry of a level: floor profile, pits, pillars, hanging walls, ledges
def lay_geometry(room, difficulty, start_cols, goal_cols, event_floor=False, keep_low=False):
    """The room's walls and floors; with keep_low, a floor may rise under cells the room keeps
    open, short of them."""
    rng = room.rng
    # floor profile: steps of 1 between rows 5 and 7
    top = 7
    for c in range(1, COLS - 1):
        if c not in start_cols and c not in goal_cols and rng.random() < 0.25 + 0.03 * difficulty:
            top = max(5, min(7, top + rng.choice([-1, 1])))
        if event_floor and any(room.keep[r][c] for r in range(ROWS)):
            continue
        if not any(room.keep[r][c] for r in range(top if keep_low else 1, ROWS - 1)):
            room.set_floor(c, top)
    # pits with spikes
    pits = rng.randint(0, 1) + difficulty // 3
    inner = [c for c in range(2, COLS - 2) if c not in start_cols and c not in goal_cols]
    for _ in range(pits):
        c0 = rng.choice(inner)
        width = rng.randint(1, 2 + difficulty // 4)
        for c in range(c0, min(COLS - 2, c0 + width)):
            if c in start_cols or c in goal_cols or room.keep[ROWS - 2][c] or room.floor[c] != 7 and any(room.keep[r][c] for r in range(1, ROWS - 1)):
                continue
            room.set_floor(c, 8) if not any(room.keep[r][c] for r in range(1, ROWS - 1)) else room.solid[ROWS - 2].__setitem__(c, False)
            room.floor[c] = 8
    # pillars from the floor and walls from the ceiling
    for _ in range(rng.randint(0, 1 + difficulty // 3)):
        c = rng.choice(inner)
        if room.floor[c] >= 8:
            continue
        height = rng.randint(1, 3)
        room.block(room.floor[c] - height, room.floor[c] - 1, c, c)
    for _ in range(rng.randint(0, 1 + difficulty // 4)):
        c = rng.choice(inner)
        room.block(1, rng.randint(1, 3), c, c + rng.randint(0, 1))
    # floating ledges
    for _ in range(rng.randint(0, 2 + difficulty // 3)):
        r = rng.randint(3, 5)
        c = rng.choice(inner)
        room.block(r, r, c, min(COLS - 2, c + rng.randint(0, 2)), ledge=True)
    # spikes in every pit
    for c in range(1, COLS - 1):
        if room.floor[c] >= 8 and not room.solid[ROWS - 2][c]:
            room.add("Spike Trap", c * T, (ROWS - 2) * T)


def clear_above(room, c, rows):
    for r in rows:
        if not 1 <= r <= ROWS - 2:
            continue
        if not room.keep[r][c]:
            room.solid[r][c] = False
            room.ledge[r][c] = False


# ---- the objects of each temple: each places one object (or a set piece) into a room
def obj_spikes(room, ctx):
    rng = room.rng
    c0 = rng.randint(4, 10)
    for c in range(c0, c0 + rng.randint(2, 3)):
        if c not in ctx["start"] and c not in ctx["goal"]:
            room.set_floor(c, 8)
            room.add("Spike Trap", c * T, (ROWS - 2) * T)


def obj_breakable(kind):
    def place(room, ctx):
        rng = room.rng
        c = rng.randint(5, 10)
        top = floor_top(room, c)
        if top >= 8:
            room.set_floor(c, 7)
            top = 7
        # a corridor under a ledge, the block standing in it
        room.block(top - 3, top - 3, c - 2, c + 2)
        for cc in range(c - 2, c + 3):
            clear_above(room, cc, range(top - 2, top))
        room.add(kind, c * T, (top - 2) * T)
    return place


def obj_falling_spikes(room, ctx):
    c = room.rng.randint(4, 11)
    clear_above(room, c, range(1, 4))
    room.add("Falling Spikes", c * T, T)


def obj_water(room, ctx):
    rng = room.rng
    c0 = rng.randint(4, 9)
    for c in range(c0, c0 + 3):
        room.set_floor(c, 8)
        clear_above(room, c, range(1, 8))
    # level with the floor beside it: the pit is its basin (lay_basins), and the lower half of
    # the water's frame is hidden in the stone under it
    room.add("Water", c0 * T, 7 * T, layer="Back")
    ctx["water"] = True


# The water (60 x 40 px) is drawn behind the walls and floors: a pool the water-level switch lowers
# sinks into its basin's floor and out of sight, never over the stone.
WATER_W, WATER_H = 60, 40


def lay_basins(room, waters):
    """Every pool of `waters` in a basin of stone, drawn behind it: a floor under each of its
    columns and a wall beside it on both sides, over the rows the water shows in (down to the first
    stone), spikes giving way to the stone laid; what the water's frame reaches below that is hidden
    behind the stone."""
    for a in waters:
        a["layer"] = "Back"
        c0, c1 = a["x"] // T, (a["x"] + WATER_W - 1) // T
        r0 = a["y"] // T
        bottom = next((r for r in range(r0, ROWS) if all(room.solid[r][c] for c in range(c0, c1 + 1))), ROWS - 1)
        for c in range(c0, c1 + 1):
            for r in range(r0, bottom):
                room.solid[r][c] = room.ledge[r][c] = False
            room.solid[bottom][c] = True
        for c in (c0 - 1, c1 + 1):
            for r in range(r0, bottom + 1):
                room.solid[r][c], room.ledge[r][c] = True, False
            room.floor[c] = min(room.floor[c], r0)
        # no spikes in the pool or in its walls; what stands in it stands on its far wall
        room.actors = [s for s in room.actors if not (s["type"] == "Spike Trap" and c0 - 1 <= s["x"] // T <= c1 + 1
                                                      and r0 <= s["y"] // T <= bottom)]
        for s in room.actors:
            if s["type"] in STANDING and c0 <= (s["x"] + T // 2) // T <= c1 and r0 - 1 <= s["y"] // T <= bottom:
                s["x"], s["y"] = (c1 + 1) * T, (r0 - 1) * T


def obj_door(room, ctx):
    room.add(734, room.rng.randint(4, 11) * T, 5 * T)


# The movers that wrap around the scene (they cross the whole room, leaving through one side wall
# and coming in again through the other) run in one lane: the third row, open from wall to wall with a
# gap in each side wall, the row above it (where the explorer rides one) and the row below it (so that
# nothing stands there to be shoved along) open too. Nothing else of the room stands in those rows, and
# the side walls keep the rows round the gap, too low for the explorer to pass.
WRAPPING = ("Drifting Slab", "Slab Mover Left", "Slab Mover Slow", "Slab Mover Crawl")
WRAP_ROW = 2
WRAP_Y = WRAP_ROW * T + 5
# The movers that go to and fro over their pit, each within the pit's columns.
TO_AND_FRO = ("Temple Mover", "Path Mover", "Slab Mover Swing")


def mover_motion(kind, x, y, width):
    """The behaviours, with their settings, of a platform of `kind` whose left edge starts at x over a
    pit `width` px wide from there, and the box it sweeps (left, top, right, bottom): its type names
    the behaviours but leaves them still (no speed, no path). Each keeps within the pit's columns: the
    temple mover goes right and back along the pit, the path mover rises over its middle and comes
    down at its far side and back, the swinging slab goes down the pit's diagonal from its upper left
    and back; the drifting slab drifts right without turning along the wrap lane. The other slab
    movers need nothing: their own scripts or types set them going."""
    travel = width - 40
    if kind == "Temple Mover":
        return [{"behavior": "Platform Motion", "attributes": {"Direction": 1, "Speed": 5, "Period": travel / 50,
                                                               "Reverse Starting Direction?": True}}], \
            (x, y, x + width, y + 10)
    if kind == "Path Mover":
        cx, cy = x + 20, y + 5
        nodes = [f"{cx},{cy}", f"{cx + travel // 2},{cy - 30}", f"{cx + travel},{cy}"]
        return [{"behavior": "Follow Path", "attributes": {"Coordinates": nodes, "Loop": True, "Default Speed": 5}}], \
            (x, y - 30, x + width, y + 10)
    if kind == "Slab Mover Swing":
        return [{"behavior": "Platform Motion 2", "attributes": {"Direction": 2, "Speed": 5, "Period": travel / 50,
                                                                 "Reverse Starting Direction?": True}}], \
            (x, y, x + width, y + travel + 10)
    if kind == "Drifting Slab":
        return [{"behavior": "Platform Motion", "attributes": {"Direction": 1, "Speed": 5, "Period": 1000,
                                                               "Reverse Starting Direction?": True}},
                {"behavior": "Wrap Around Scene", "attributes": {"Wrap X": 16, "Wrap Y": 16}}], None
    return None, None


def obj_mover(kind):
    def place(room, ctx):
        rng = room.rng
        c0 = rng.randint(3, 8)
        n = rng.randint(3, 5)
        for c in range(c0, c0 + n):
            if c not in ctx["goal"]:
                room.set_floor(c, 8)
                room.add("Spike Trap", c * T, (ROWS - 2) * T)
        if kind in WRAPPING:
            if any(a["type"] in WRAPPING for a in room.actors):
                return  # one lane, one wrapping mover: the pit stays, to be crossed by a dash
            top = WRAP_Y
        elif kind == "Slab Mover Swing":
            top = 6 * T - (n * T - 40)  # from the pit's upper left down to its far side at the floor's height
        else:
            top = 6 * T
        motion, lane = mover_motion(kind, c0 * T, top, n * T)
        if lane and any(other != "wrap" and lane[0] < other[2] and other[0] < lane[2] and lane[1] < other[3]
                        and other[1] < lane[3] for other in room.lanes):
            return  # one mover to a lane: its pit stays, to be crossed another way
        room.add(kind, c0 * T, top, **({"behaviors": motion} if motion else {}))
        room.lanes.append(lane or "wrap")  # carved once the room is laid out (carve_lanes)
    return place


def open_hazards(room, ctx):
    """What kills starts and moves in open cells, whatever the room laid over it later: the square
    a spike ball turns in and the cell a hanging spike ball hangs in are opened, and a ceiling trap
    whose stones would fall through a spike block hangs over the nearest column clear of it."""
    for a in room.actors:
        c = a["x"] // T
        if a["type"] == "Spike Ball":
            for cc in range(c - 1, c + 3):
                clear_above(room, cc, range(1, 5))
        elif a["type"] == "Hanging Spike Ball":
            clear_above(room, c, range(a["y"] // T, (a["y"] + 15) // T + 1))
    stone = SPIKE_BLOCK_STONE
    blocks = [(b["x"] + stone[0], b["x"] + stone[0] + stone[2]) for b in room.actors if b["type"] == 1267]
    for a in room.actors:
        if a["type"] != 1239 or not any(x0 < a["x"] + 16 and a["x"] < x1 for x0, x1 in blocks):
            continue
        for d in (1, -1, 2, -2, 3, -3, 4, -4):
            c = a["x"] // T + d
            if 3 <= c <= COLS - 4 and c not in ctx["start"] + ctx["goal"] and \
                    not any(x0 < c * T + 16 and c * T < x1 for x0, x1 in blocks):
                a["x"] = c * T
                clear_above(room, c, range(1, 3))
                break


def carve_lanes(room):
    """The movers' lanes opened: every solid cell a to-and-fro mover's box would sweep, and the wrap
    lane's three rows from wall to wall with the side walls' gap. Cells the room must keep stay."""
    for lane in room.lanes:
        if lane == "wrap":
            for r in (WRAP_ROW - 1, WRAP_ROW, WRAP_ROW + 1):
                for c in range(1, COLS - 1):
                    clear_above(room, c, [r])
            room.solid[WRAP_ROW][0] = room.solid[WRAP_ROW][COLS - 1] = False
            continue
        x0, y0, x1, y1 = lane
        for r in range(1, ROWS - 1):
            for c in range(1, COLS - 1):
                if c * T < x1 and c * T + T > x0 and r * T < y1 and r * T + T > y0:
                    clear_above(room, c, [r])


def lane_cells(room):
    """The cells the movers' lanes take (props keep out of them)."""
    cells = set()
    for lane in room.lanes:
        if lane == "wrap":
            cells |= {(r, c) for r in (WRAP_ROW - 1, WRAP_ROW, WRAP_ROW + 1) for c in range(COLS)}
            continue
        x0, y0, x1, y1 = lane
        cells |= {(r, c) for r in range(ROWS) for c in range(COLS)
                  if c * T < x1 and c * T + T > x0 and r * T < y1 and r * T + T > y0}
    return cells


def obj_plank(room, ctx):
    c = room.rng.randint(3, 10)
    room.add("One Way Plank", c * T, room.rng.choice([4, 5]) * T)


def obj_sinking(room, ctx):
    c = room.rng.randint(3, 9)
    for cc in range(c, c + 3):
        clear_above(room, cc, range(1, 7))
    room.add("Sinking Platform", c * T, 4 * T)


def obj_flip(kind):
    def place(room, ctx):
        c = room.rng.randint(5, 10)
        for cc in range(c, c + 2):
            clear_above(room, cc, range(1, 7))
        room.add(kind, c * T, 5 * T)
    return place


def obj_spike_ball(room, ctx):
    # the ball (20 px across) turns round a point 25 px below its centre, a turn in six seconds,
    # from the first open row under the ceiling: the square it turns in is open
    c = room.rng.randint(5, 11)
    x = c * T
    for cc in range(c - 1, c + 3):
        clear_above(room, cc, range(1, 5))
    room.add("Spike Ball", x, T, behaviors=[{"behavior": "Rotate Around Point",
                                             "attributes": {"Center X": x + 10, "Center Y": T + 35, "Speed": 60}}])



def obj_water_switch(room, ctx):
    """A pool sunk in the floor (its basin: lay_basins) under a low ceiling, three rows open
    between them, and the switch that drains it on the start's floor."""
    rng = room.rng
    c0 = rng.randint(6, 9)
    for c in range(c0, c0 + 3):
        clear_above(room, c, range(1, 8))
        room.set_floor(c, 8)
    room.block(1, 2, c0, c0 + 2)
    for c in range(c0, c0 + 3):
        clear_above(room, c, range(3, 8))
    room.add("Water", c0 * T, 6 * T, layer="Back")
    sc = ctx["start"][0]
    room.add("Water Switch", sc * T, (floor_top(room, sc) - 1) * T)
    ctx["water"] = True


def obj_timed(kind):
    return obj_breakable(kind)


def obj_sprouter(kind):
    def place(room, ctx):
        c = room.rng.randint(4, 11)
        clear_above(room, c, range(1, 2))
        room.add(kind, c * T, T)
    return place


def obj_rock_vent(room, ctx):
    c = ctx["goal"][0]
    room.add("Lava Rock Vent", c * T, 2 * T)


def obj_minecart(room, ctx):
    # in the middle of the room, on a floor of its own, clear of the start and the goal
    c = room.rng.randint(7, 10)
    if ctx["start"][0] < COLS // 2:
        # it rolls left: from the far half of the room it meets an explorer waiting at the start
        # no sooner than three seconds in
        c = 11
    for cc in (c - 1, c, c + 1):
        if room.floor[cc] >= 8:
            room.set_floor(cc, 7)
    room.add("Looping Minecart", c * T, (floor_top(room, c) - 1) * T)


def lay_cart_rail(room, ctx):
    """The looping minecart's way: it drives left along its row until stone stops it, so the row
    under it is made a floor (its rail) all along that way, pits filled; an ore wagon in its way
    is raised onto a floor one row higher, which stops the cart short of it; and where its way
    would reach the start or the goal, their floor is raised to the cart's row, so that it stops
    against it, under an explorer waiting there. The way is a lane the props keep off."""
    cart = next((a for a in room.actors if a["type"] == "Looping Minecart"), None)
    if cart is None:
        return
    c, r = cart["x"] // T, cart["y"] // T
    for wagon in [a for a in room.actors if a["type"] == "Ore Wagon"]:
        w0 = wagon["x"] // T
        if wagon["y"] // T == r and w0 < c:
            for cc in range(w0, w0 + 4):
                room.set_floor(cc, r)
            wagon["y"] = r * T - 14
    for cc in ctx["start"] + ctx["goal"]:
        if cc < c and not room.solid[r][cc] and not any(room.solid[r][x] for x in range(cc + 1, c)):
            for k in ctx["start"] if cc in ctx["start"] else ctx["goal"]:
                room.set_floor(k, r)
            break
    stop = c
    while stop - 1 >= 1 and not room.solid[r][stop - 1]:
        stop -= 1
    for cc in range(stop, c + 1):
        if not room.solid[r + 1][cc]:
            room.set_floor(cc, r + 1)
            room.actors = [a for a in room.actors if not (a["type"] == "Spike Trap" and a["x"] == cc * T)]
    room.lanes.append((stop * T, r * T, (c + 1) * T, (r + 1) * T))


def obj_wagon(room, ctx):
    rng = room.rng
    c0 = rng.randint(4, 7)
    top = 7
    for c in range(c0, c0 + 4):
        room.set_floor(c, top)
    for c in range(c0 + 4, min(COLS - 2, c0 + 8)):
        if c not in ctx["goal"]:
            room.set_floor(c, 8)
            room.add("Spike Trap", c * T, (ROWS - 2) * T)
    room.add("Ore Wagon", c0 * T, top * T - 14)
    # pushed on, it stops against the goal's floor, one row higher, short of the exit
    for c in ctx["goal"]:
        room.set_floor(c, top - 1)


def obj_crystal(room, ctx):
    # the cluster is scenery: it is stood with the props, on a floor clear of the room's hazards,
    # start and exit (the column drawn here only keeps the room's random sequence)
    room.rng.randint(2, 13)
    ctx["clusters"] = ctx.get("clusters", 0) + 1


def obj_ceiling_trap(room, ctx):
    c = room.rng.randint(4, 11)
    clear_above(room, c, range(1, 3))
    room.add(1239, c * T, T)


def obj_spike_block(room, ctx):
    c = room.rng.randint(3, 10)
    room.block(4, 4, c, c + 1)
    # its stone in cell (c, 3), resting on the shelf
    room.add(1267, c * T - SPIKE_BLOCK_STONE[0], 3 * T - SPIKE_BLOCK_STONE[1])


# What stands on a floor: the switches, the slide box and the pushers. A pit dug under one by a later
# object of the room is floored again under it (stand_on_floors).
STANDING = ("Floor Switch", "Door Switch Up", "Door Switch Down", "Quake Switch", "Water Switch", "Slide Box",
            "Pusher Left", "Pusher Right", "Pusher Left 2", "Pusher Right 2")


def stand_on_floors(room):
    """The cell under each standing object made stone where a pit was dug under it, its spikes
    gone."""
    for a in room.actors:
        if a["type"] not in STANDING:
            continue
        c, r = (a["x"] + T // 2) // T, a["y"] // T + 1
        if r < ROWS and not room.solid[r][c]:
            room.solid[r][c] = True
            room.floor[c] = min(room.floor[c], r)
            room.actors = [s for s in room.actors if not (s["type"] == "Spike Trap" and s["x"] // T == c and s["y"] // T == r)]


def stand_doors(room):
    """Puts each door of the room (type 734, 20 x 40, solid while shut) on a floor: in its own
    column or the nearest one whose floor is no pit and has two open cells above it, and where no
    other door stands nor a floor switch (a shut door would hide it); a door that finds none is left
    out."""
    switches = {a["x"] // T for a in room.actors if "Switch" in str(a["type"])}
    # (nor where a flipping platform turns: it would be drawn through the door)
    turning = set()
    for a in room.actors:
        if a["type"] in FLIPPERS:
            w, h = SIZES[a["type"]]
            turning |= box_cells(a["x"] - 3, a["y"] - 13, w + 6, h + 26)
    doors = set()
    stood = []
    for a in room.actors:
        if a["type"] != 734:
            stood.append(a)
            continue
        c0 = a["x"] // T
        for c in sorted(range(3, COLS - 3), key=lambda c: (abs(c - c0), c)):
            top = floor_top(room, c)
            if c not in doors and c not in switches and 3 <= top < ROWS - 1 and not room.solid[top - 1][c] \
                    and not room.solid[top - 2][c] and (top - 1, c) not in turning and (top - 2, c) not in turning:
                a["x"], a["y"] = c * T, (top - 2) * T
                doors.add(c)
                stood.append(a)
                break
    room.actors = stood


def obj_switch(kind, doors=0):
    """A floor switch on the start's floor, the cell after the start, where a dash from the start
    along the floor presses it (a second switch of the room stands one cell before the goal);
    doors (type 734) it opens or shuts stand on floors of the room (stand_doors)."""
    def place(room, ctx):
        start = ctx["start"]
        c = start[-1] + 1 if start[0] < COLS // 2 else start[0] - 1
        if any(a["x"] == c * T and "Switch" in str(a["type"]) for a in room.actors):
            c = ctx["goal"][0] if ctx["goal"][0] >= 8 else ctx["goal"][1]
            top = floor_top(room, c)
        else:
            top = floor_top(room, start[0])
            if top >= 8:
                top = 7
            room.set_floor(c, top)
        if top < 8:
            room.add(kind, c * T, (top - 1) * T)
        for _ in range(doors):
            room.add(734, room.rng.randint(4, 11) * T, room.rng.randint(2, 4) * T)
    return place


def obj_on_floor(kind):
    """An object standing on the floor in the way (a slide box, or a pusher whose dash into it ends
    with a shove); a pit under it is filled to make its floor."""
    def place(room, ctx):
        c = room.rng.randint(5, 10)
        top = floor_top(room, c)
        if top >= 8:
            room.set_floor(c, 7)
            top = 7
        room.add(kind, c * T, (top - 1) * T)
    return place


def obj_marker(kind):
    def place(room, ctx):
        c = room.rng.randint(3, 12)
        room.add(kind, c * T, (floor_top(room, c) - 1) * T)
    return place


def obj_wagon_stop(room, ctx):
    obj_wagon(room, ctx)
    wagon = next(a for a in room.actors if a["type"] == "Ore Wagon")
    room.add("Cart Stop", wagon["x"] + 100, wagon["y"] - 3)


def obj_hanging_balls(room, ctx):
    obj_water_switch(room, ctx)
    pool = next(a for a in room.actors if a["type"] == "Water")
    # in a slot of the pool's ceiling: lowered with the water it comes down 80 px, to just over the
    # pool's floor
    c = (pool["x"] + 22) // T
    clear_above(room, c, [2, 3, 4])
    room.add("Hanging Spike Ball", pool["x"] + 22, 2 * T + 4)


LESSONS = {
    1: [("spikes", obj_spikes), ("falling spikes", obj_falling_spikes), ("breakable 516", obj_breakable("Breakable Block 516")),
        ("water", obj_water), ("breakable 536", obj_breakable("Breakable Block 536")), ("breakable 522", obj_breakable("Breakable Block 522")),
        ("floor switch", obj_switch("Floor Switch"))],
    2: [("mover", obj_mover("Temple Mover")), ("plank", obj_plank), ("sinking", obj_sinking),
        ("flip", obj_flip("Flipping Platform")), ("path", obj_mover("Path Mover")), ("side flip", obj_flip("Side Flipping Platform")),
        ("spike ball", obj_spike_ball), ("drift", obj_mover("Drifting Slab")), ("slide box", obj_on_floor("Slide Box")),
        ("slab left", obj_mover("Slab Mover Left")), ("slab slow", obj_mover("Slab Mover Slow")),
        ("slab crawl", obj_mover("Slab Mover Crawl")), ("slab swing", obj_mover("Slab Mover Swing")),
        ("doors up", obj_switch("Door Switch Up", doors=2)), ("doors down", obj_switch("Door Switch Down", doors=2))],
    3: [("water switch", obj_water_switch), ("slide box", obj_on_floor("Slide Box")), ("breakable 534", obj_breakable("Breakable Block 534")),
        ("timed 1041", obj_timed("Timed Block 1041")), ("timed 1055", obj_timed("Timed Block 1055")),
        ("breakable 538", obj_breakable("Breakable Block 538")), ("timed 1053", obj_timed("Timed Block 1053")),
        ("spike balls", obj_hanging_balls), ("pusher left", obj_on_floor("Pusher Left")), ("pusher right", obj_on_floor("Pusher Right"))],
    4: [("sprouter", obj_sprouter("Lava Sprouter")), ("rock vent", obj_rock_vent), ("minecart", obj_minecart),
        ("wagon", obj_wagon), ("late sprouter", obj_sprouter("Lava Sprouter Late")), ("quick sprouter", obj_sprouter("Lava Sprouter Quick")),
        ("cart stop", obj_wagon_stop), ("pusher left", obj_on_floor("Pusher Left 2")), ("pusher right", obj_on_floor("Pusher Right 2"))],
    5: [("crystal", obj_crystal), ("ceiling trap", obj_ceiling_trap), ("spike block", obj_spike_block),
        ("quake switch", obj_switch("Quake Switch")), ("marker", obj_marker("Hidden Marker"))],
}


# ---- the temples' props: things that stand, hang, drift and glow in a room without taking part in
# play (no body, or one that touches nothing). Each level gets two of its temple's, taken in turn,
# so that every prop stands in several levels; the Incan levels with a floor switch get the lamps
# it lights, and a few volcano levels have lava in their pits instead of spikes. Props are placed
# with a random generator of their own, after the room is laid out, so the room stays as it was.
# (name, how it stands, width, height): "floor" on a floor top, "ceiling" hanging from a solid
# cell, "air" in open space with room round it to move, "back" from the ceiling down behind the
# walls and floors.
PROPS = {
    1: [("Incan Torch", "floor", 20, 40), ("Hanging Vines", "ceiling", 20, 40), ("Sun Stele", "floor", 20, 40)],
    2: [("Jackal Statue", "floor", 20, 40), ("Hanging Censer", "ceiling", 20, 40), ("Scarab", "floor", 12, 8),
        ("Desert Bat", "air", 20, 12)],
    3: [("Coral", "floor", 20, 20), ("Kelp", "floor", 20, 40), ("Pufferfish", "air", 14, 12),
        ("Broken Column", "floor", 20, 40), ("Hanging Seaweed", "ceiling", 20, 40), ("Bubble Stream", "floor", 20, 40),
        ("Jellyfish", "air", 16, 20), ("Sea Grass", "floor", 20, 20)],
    4: [("Ash Fall", "back", 20, 160), ("Steam Vent", "floor", 20, 40), ("Hanging Chain", "ceiling", 20, 60),
        ("Embers", "air", 20, 40)],
    5: [("Crystal Lantern", "floor", 20, 20), ("Cave Bat", "air", 20, 12), ("Crystal Drip", "ceiling", 20, 40),
        ("Crystal Shards", "floor", 20, 20), ("Glow Moth", "air", 12, 12), ("Floating Crystal", "air", 20, 20),
        ("Shimmer", "air", 20, 20)],
}
SWITCH_LAMP = ("Switch Lamp", "floor", 20, 20)
# The crystal rooms whose scene script takes the stones their ceiling traps drop out of play in a
# region over the whole floor (or two halves of it), wherever the traps hang.
TRAP_ZONE_ROOMS = range(175, 192)
# Props that draw themselves above the rest of their layer, kept out of the rooms whose scene
# script puts its own actors there (the last Incan level's block and falling spikes).
FOREGROUND = {"Hanging Vines", "Kelp", "Hanging Seaweed", "Sea Grass", "Hanging Chain", "Crystal Shards"}
LAYER_ORDERED = {44}
PROP_NAMES = {name for props in PROPS.values() for name, _, _, _ in props} | {SWITCH_LAMP[0]}
# Volcano levels whose pits hold lava (the pool's look, drawn 28 px above its place, which its
# script moves down, and the heat that kills in the spikes' place).
LAVA_LEVELS = {134, 137}
# the sizes of the objects props keep clear of (default one cell), and the objects that drop or
# throw things straight down their column
SIZES = {734: (20, 40), 1239: (16, 16), 1267: (36, 25), 1104: (16, 32), "Lava Pool": (20, 48), "Water": (60, 40), "Ore Wagon": (72, 14), "Temple Mover": (40, 10), "Slab Mover Left": (40, 10),
         "Slab Mover Slow": (40, 10), "Slab Mover Crawl": (40, 10), "Slab Mover Swing": (40, 10),
         "Drifting Slab": (40, 10), "Path Mover": (40, 10), "Sinking Platform": (60, 20), "One Way Plank": (40, 10),
         "Flipping Platform": (40, 20), "Side Flipping Platform": (40, 20)}
# Where a box of SIZES starts inside its object's frame, when not at the frame's corner: the spike
# block's stone is 32 x 20 at (4, 20) in its 40 x 40 frame, its teeth on top from (2, 15).
BOX_AT = {1267: (2, 15)}
SPIKE_BLOCK_STONE = (4, 20, 32, 20)


def box_origin(a):
    """The top-left corner of the object's box of SIZES, in the room."""
    dx, dy = BOX_AT.get(a["type"], (0, 0))
    return a["x"] + dx, a["y"] + dy


# What kills, or drops, sprays or throws what kills: props and decorations keep out of its box
# and of the cells beside it, so that what is harmless is never read as part of it.
HAZARDS = {"Spike Trap", "Lava Pool", "Lava Heat", 1239, 1267, 1104, "Falling Spikes", "Spike Ball",
           "Hanging Spike Ball", "Lava Sprouter", "Lava Sprouter Late", "Lava Sprouter Quick", "Lava Rock Vent",
           "Looping Minecart", "Ore Wagon", "Flip Spikes", "Side Flip Spikes", "Flipping Platform", "Side Flipping Platform"}
# the platforms whose spikes turn over them, from above to below
FLIPPERS = {"Flipping Platform", "Side Flipping Platform"}
# The Crystal temple's cluster: scenery the rooms stand on a floor behind the walls.
CLUSTER = 1106
DROPPERS = {"Falling Spikes", 1239, "Lava Sprouter", "Lava Sprouter Late", "Lava Sprouter Quick", "Lava Rock Vent",
            "Spike Ball", "Hanging Spike Ball"}


def hazard_cells(actors):
    """The cells a hazard's box takes, with the cells beside it in its rows."""
    cells = set()
    for a in actors:
        if a["type"] not in HAZARDS:
            continue
        w, h = SIZES.get(a["type"], (20, 20))
        x, y = (int(v) for v in box_origin(a))
        if a["type"] in FLIPPERS:
            y, h = y - h, 3 * h
        for r in range(y // T, (y + h - 1) // T + 1):
            for c in range(x // T - 1, (x + w - 1) // T + 2):
                cells.add((r, c))
    return frozenset(cells)


# The solid things a player can push along (a slide box, the pushers, the ore wagon, the spike block)
# and the doors, drawn as frames: nothing stands behind them or where they may be pushed to.
MOVABLE = {"Slide Box", "Pusher Left", "Pusher Right", "Pusher Left 2", "Pusher Right 2", "Ore Wagon", 1267}


def box_cells(x, y, w, h):
    """The cells a box of pixels takes some area of."""
    return {(r, c) for r in range(int(y) // T, int(y + h - 1) // T + 1) for c in range(int(x) // T, int(x + w - 1) // T + 1)}


def no_pillar_cells(room, actors):
    """The cells no pillar may take, so that nothing is drawn through one: the movers' lanes, the
    square a flipping platform turns in, the cells of a thing that can be pushed and the rest of
    its row, and the doors."""
    cells = set(lane_cells(room))
    for a in actors:
        w, h = SIZES.get(a["type"], (20, 20))
        x, y = box_origin(a)
        if a["type"] in FLIPPERS:
            cells |= box_cells(x - 3, y - 13, w + 6, h + 26)
        elif a["type"] in MOVABLE:
            cells |= {(r, c) for r, _ in box_cells(x, y - 2, w, h + 2) for c in range(COLS)}
        elif a["type"] == 734:
            cells |= box_cells(x, y, w, h)
    return frozenset(cells)


def pit_edges(room, actors):
    """The open cells over a floor at a pit's very edge, where a player lands from a dash over it:
    a pit is an open column going down to spikes, lava or the bottom edge."""
    pits = {(int(a["y"]) // T, int(a["x"]) // T) for a in actors if a["type"] in ("Spike Trap", "Lava Heat")}

    def pit(r, c):
        for rr in range(r, ROWS):
            if (rr, c) in pits:
                return True
            if room.solid[rr][c]:
                return False
        return True
    cells = set()
    for c in range(1, COLS - 1):
        for r in range(1, ROWS):
            if room.solid[r][c] and not room.solid[r - 1][c] and any(
                    0 <= c + d < COLS and not room.solid[r][c + d] and pit(r, c + d) for d in (-1, 1)):
                cells.add((r - 1, c))
    return frozenset(cells)


def scenery_faults(room, actors):
    """What is wrong with the room's props: one whose box overlaps a hazard's box or touches it
    from the side, or one that stands on a floor with no floor under it. Empty when nothing is."""
    shapes = {name: (style, w, h) for props in PROPS.values() for name, style, w, h in props}
    shapes[SWITCH_LAMP[0]] = SWITCH_LAMP[1:]
    shapes[CLUSTER] = ("floor", 20, 20)
    boxes = []
    for a in actors:
        if a["type"] in HAZARDS:
            w, h = SIZES.get(a["type"], (20, 20))
            x, y = box_origin(a)
            boxes.append((a["type"], x - 1, y, w + 2, h))
    faults = []
    # nothing drawn through a pillar or a door frame, no statue before one, no spikes over a hole,
    # no prop standing at a pit's very edge
    frames = no_pillar_cells(room, actors)
    pillars = {(r, c) for r in range(ROWS) for c in range(COLS) if room.back[r][c] in "P|_"}
    doors = {(r, c) for r in range(ROWS) for c in range(COLS) if room.back[r][c] in "Dd"}
    for r, c in sorted(pillars & frames):
        faults.append(f"pillar at cell ({c}, {r}) where a solid moves, turns, may be pushed or a door stands")
    edges = pit_edges(room, actors)
    for a in actors:
        if a["type"] in ("Spike Trap", "Lava Heat") and not room.solid[int(a["y"]) // T + 1][int(a["x"]) // T]:
            faults.append(f"{a['type']} at ({a['x']}, {a['y']}) over a hole")
        if a["type"] == "Jackal Statue" and box_cells(a["x"], a["y"], 20, 40) & (pillars | doors):
            faults.append(f"Jackal Statue at ({a['x']}, {a['y']}) against a pillar or a door")
    for a in actors:
        if a["type"] not in shapes:
            continue
        style, w, h = shapes[a["type"]]
        x, y = a["x"], a["y"]
        for kind, hx, hy, hw, hh in boxes:
            if x < hx + hw and hx < x + w and y < hy + hh and hy < y + h:
                faults.append(f"{a['type']} at ({x}, {y}) against {kind} at ({hx + 1}, {hy})")
        if style == "floor":
            c, r = int(x + w / 2) // T, int(y + h) // T
            if (y + h) % T or not (0 <= r < ROWS and room.solid[r][c]):
                faults.append(f"{a['type']} at ({x}, {y}) with no floor under it")
            elif a.get("layer") != "Back" and (r - 1, c) in edges:
                faults.append(f"{a['type']} at ({x}, {y}) at a pit's edge")
    return faults


def lava_pits(room):
    """The spikes of the room's pits become lava: a pool to see and a heat that kills."""
    kept = []
    for a in room.actors:
        if a["type"] == "Spike Trap" and a["y"] == (ROWS - 2) * T:
            kept.append({"type": "Lava Pool", "x": a["x"], "y": a["y"] - 28, "layer": "Middle"})
            kept.append({"type": "Lava Heat", "x": a["x"], "y": a["y"], "layer": "Middle"})
        else:
            kept.append(a)
    room.actors = kept


def place_props(room, sid, temple, place, actors, start, goal, switch, clear=frozenset(), clusters=()):
    """The room's props, clear of its objects and its hazards (and the cells beside them), of its
    start and goal columns and, but for those behind the room, of the cells in `clear` (the way
    the explorer goes, the exit); one that moves in the air keeps a cell more to each side of
    them. The crystal clusters given stand on floors behind the room, where no other prop is; one
    with an id (a scene script's) keeps it, and its place where the room has no floor for it."""
    rng = random.Random(sid * 104729 + 17)
    # busy: cells no prop takes; a prop drawn in front of the explorer also keeps out of the
    # columns things drop down (busy_front)
    busy = [[room.solid[r][c] for c in range(COLS)] for r in range(ROWS)]
    for r, c in lane_cells(room):
        busy[r][c] = True
    busy_front = [row[:] for row in busy]
    for c in start + goal:
        for r in range(ROWS):
            busy[r][c] = busy_front[r][c] = True
    hazards = hazard_cells(actors)
    # every object keeps the cells round its box clear, hazards among them; the spikes and the
    # heat of a pit need nothing more, as no prop reaches a pit's bottom row or stands over a pit
    for a in actors:
        if a["type"] in ("Spike Trap", "Lava Heat") or is_pad(a):
            continue
        w, h = SIZES.get(a["type"], (20, 20))
        x, y = (int(v) for v in box_origin(a))
        c0, c1 = x // T - 1, (x + w - 1) // T + 1
        r0, r1 = y // T - 1, (y + h - 1) // T + 1
        for r in range(ROWS):
            for c in range(max(0, c0), min(COLS, c1 + 1)):
                if r0 <= r <= r1:
                    busy[r][c] = busy_front[r][c] = True
                elif a["type"] in DROPPERS:
                    busy_front[r][c] = True

    # no prop stands at a pit's very edge, and no statue before a pillar or a door
    edges = pit_edges(room, actors)
    framed = {(r, c) for r in range(ROWS) for c in range(COLS) if room.back[r][c] in "P|_Dd"}

    def spot(style, w, h, front, behind=False, statue=False):
        cells = (h + T - 1) // T
        taken = busy_front if front else busy
        columns = list(range(1, COLS - 1))
        rng.shuffle(columns)
        for c in columns:
            if style == "back":
                # drawn down the whole height: never down a hazard's column
                if room.solid[1][c] or any(taken[r][c] for r in range(1, 3)) or any(hc == c for _, hc in hazards):
                    continue
                return c * T, T
            places = []  # (top pixel, the rows it keeps)
            if style == "floor":
                top = floor_top(room, c)
                if top < ROWS - 1 and (top - 1, c) not in edges and \
                        not (statue and any((r, c) in framed for r in range(top - cells, top))):
                    places.append((top * T - h, range(top - cells, top)))
            elif style == "ceiling":
                r = next((r for r in range(1, ROWS - 1) if not room.solid[r][c]), None)
                if r is not None and room.solid[r - 1][c]:
                    places.append((r * T, range(r, r + cells + 1)))
            else:
                heights = [2, 3, 4]
                rng.shuffle(heights)
                places = [(r * T + (T - h) // 2, range(r - 1, r + cells + 1)) for r in heights]
            margin = (c - 1, c, c + 1) if style == "air" else (c,)
            for y, rows in places:
                if all(1 <= r < ROWS - 1 and not taken[r][c] for r in rows) and \
                        (behind or not any((r, cc) in clear for r in rows for cc in margin)):
                    for r in rows:
                        busy[r][c] = busy_front[r][c] = True
                    return c * T + (T - w) // 2, y
        return None

    wanted = []
    if switch:
        wanted += [SWITCH_LAMP, SWITCH_LAMP]
    props = PROPS[temple]
    wanted += [props[(2 * place) % len(props)], props[(2 * place + 1) % len(props)]]
    placed = []
    for name, style, w, h in wanted:
        if name in FOREGROUND and sid in LAYER_ORDERED:
            continue
        at = spot(style, w, h, name in FOREGROUND, statue=name == "Jackal Statue")
        if at is not None:
            placed.append({"type": name, "x": at[0], "y": at[1], "layer": "Middle"})
    for cluster in clusters:
        at = spot("floor", 20, 20, False, behind=True)
        if at is not None:
            placed.append({"type": CLUSTER, "x": at[0], "y": at[1], "layer": "Back"} | ({"id": cluster["id"]} if "id" in cluster else {}))
        elif "id" in cluster:
            placed.append(cluster)
    return placed


def is_pad(actor):
    return isinstance(actor["type"], str) and (actor["type"].startswith("Pad") or actor["type"].startswith("Swim"))


# Levels 124 to 130, crystal rooms whose ceiling traps drop stones into the region over the floor,
# each a room of its own and not one room seven times: the side it starts on (mirror: at the right,
# facing left), the top rows of the start's and the exit's floors, and the columns its three traps
# hang over.
OWN_ROOMS = {
    176: {"mirror": False, "start": 7, "goal": 7, "traps": (5, 8, 11)},
    177: {"mirror": True, "start": 6, "goal": 7, "traps": (4, 7, 9)},
    178: {"mirror": False, "start": 7, "goal": 7, "traps": (4, 9, 11)},
    179: {"mirror": True, "start": 7, "goal": 6, "traps": (4, 7, 11)},
    180: {"mirror": False, "start": 7, "goal": 6, "traps": (4, 6, 10)},
    181: {"mirror": True, "start": 6, "goal": 7, "traps": (5, 8, 10)},
    182: {"mirror": False, "start": 7, "goal": 7, "traps": (7, 9, 11)},
}


# Rooms whose random walls left a move too tight for a person's hand, by scene id: the cells
# opened after the walls and the room's objects are laid (the rest of the room stays as it was).
OPENED = {
    62: [(3, 4), (6, 4)],  # the stone under the wall beside the start, and the one before the platform (WALLED)
    15: [(3, c) for c in (9, 10, 11)],  # a ledge under the ceiling that a second dash had to clear
    # the stone by the start, which sent the first dash up under the ledge and left the block, the
    # lesson of the room, to a dash pressed in a narrow fall: a dash along the floor meets it now
    16: [(6, 3)],
    # the hanging stone over the way to the goal, under which the dash from the rise had a lane of
    # ten steps: now it is taken in the slow fall from the ceiling
    # (and the ledge past the wall now hung from the ceiling to the block under it, WALLED, over the
    # pool the way runs off into)
    32: [(1, 5), (4, 7), (4, 8)],
    44: [(1, 11)],  # the stone hanging over the pool, under which the up dash out of the water stopped
    36: [(3, 12), (3, 13)],  # the stones' top by the goal, over which the dash out of the pool's up dash goes
    # a stone by the start that caught a sideways dash begun low in the rise; the ledge under the
    # sprouter, which caught its lava over the way along the floor
    58: [(6, 4), (5, 9), (5, 10), (5, 11)],
    # the goal's step a row lower: the dash out of the rise under the slabs' lane had 45 px of
    # height to pass between that lane and the step, not 65
    66: [(5, c) for c in range(11, 15)],
    69: [(5, 9)],  # the ledge past the pit, which stopped the dash over it from the raised start (RAISED)
    # the goal's step a row lower: the dash out of the rise between the path mover and the turning
    # spike ball had to clear the step's top, a lane of four steps of the rise, not fourteen
    80: [(5, c) for c in range(11, 15)],
    75: [(4, 12)],  # the pillar's top under the dash over it to the goal, from under the slabs' lane
    83: [(4, 6), (4, 12)],  # two floating ledges under the lane of the dash to the goal
    # the pool's ceiling a cell higher beside the spike ball's slot, and the step left of the pool
    # gone: the way under the ceiling, over the drained pool's lowered ball, is taller than a dash
    # out of a person's rise needs; and the floating stone beyond the pool, against which the dash
    # over the lowering ball, begun in the lane under the pool's ceiling, stopped short of the goal
    98: [(4, 7), (4, 9), (6, 4), (6, 5), (6, 6), (3, 4)],
    # the gap under the pillar, a cell taller; and its lowest cells now the pool's ceiling is laid
    # higher, where the dash out of the rise had ten steps to pass between it and the stone below
    99: [(3, 5), (3, 6), (2, 5), (2, 6)],
    # the ledge's last cell over the way out from under it, past the timed block, where the up dash
    # out of the dash along the floor rises to the ceiling (against the stone beyond, one fails)
    103: [(3, 7)],
    # the hanging stone's first two cells over the way out of the rise by the start: the dash out of
    # the rise to the timed block had a lane of ten steps of it between them and the ledge under the
    # block (a dash a step early clipped the ledge); now it may start up to the ceiling, a lane of
    # seventeen, and meets the stone the block hangs from, or the block, and slides onto the ledge
    94: [(1, 4), (1, 5)],
    # the goal's step: the dash along the floor past the broken block runs into the goal, where it
    # stopped against the step under the ledge and an up dash against it fails
    93: [(6, 12), (6, 13), (6, 14)],
    110: [(6, 12), (6, 13), (6, 14)],
    # the top of the goal's wall, level with the goal's floor: the corridor under the ledge past the
    # broken block, which ended against it, leads on to the goal; and the ledge, laid a row higher
    # (RAISED), under which the up dash out of the dash along the floor had a few steps of its fall
    # to pass over that wall
    102: [(5, 12), (5, 13)] + [(4, c) for c in range(7, 12)],
    # the pillar's lower cells under the ledge's end: the corridor past the blocks, which ended
    # against it, leads on to the goal's step
    113: [(5, 10), (6, 10), (4, 10)],
    # the pillar's lower cells under the ledge's end: the corridor past the timed blocks, which ended
    # against it short of the goal, leads on to the goal; and the ledge's other end, over the pit,
    # where a dash that met it dropped him in the spikes
    109: [(5, 3), (6, 3), (4, 10)],
    # the stone by the start, which stopped the dash along the floor short of the slide box, and the
    # ledge over the stone short of the goal (WALLED), on which the dash to the goal stopped
    92: [(6, 3), (3, 12)],
    # the wall under the ledge's far end, which closed the corridor under the block short of the
    # pusher, and the ledge's cells over the pusher's side of the corridor (laid a row higher,
    # RAISED): the up dash out of the dash along the floor past the broken block rises high enough
    # to fly over the pusher and the spikes to the goal
    104: [(5, 7), (6, 7), (4, 7), (4, 8), (4, 9)],
    106: [(4, 3)],  # the pillar's top under the lane to the goal, which left a dash over it one height
    # the pool's ceiling two cells shorter (the hanging ball keeps its slot), and its lowest cell
    # beside the slot now the basin is laid: the dash over the lowering ball had nine steps to pass
    111: [(3, 8), (3, 10), (4, 8), (4, 10), (2, 8)],
    # a ledge under the dash out of the rise; the step by the goal (kelp); and the end of the ledge
    # laid after the timed block, in its lower cell: the block stands there as the ledge's end
    116: [(3, 11), (3, 12), (6, 3), (4, 6)],
    # the wall's foot over the spikes, laid a row higher (RAISED), and the block over the slide box:
    # the dash out of the rise and the dash over the box each had a lane of two steps' height
    117: [(4, c) for c in range(4, 12) if c != 5],
    # the blocks' ledge, which left one row over it for the dash to the goal; and the goal's floor a
    # row lower in its first cell, past the pit's floored last cell (FLOORED), where a prop stands
    # under the way over the broken block (a wall hangs from the ceiling to the block, WALLED)
    118: [(2, c) for c in range(3, 11)] + [(5, 12)],
    # the wall's lowest cell over the dash's gap; the hanging stone by the start, under which the
    # first dash had only nine steps of the rise to start in (now from the ceiling down); and the
    # pillar's top under the wall, on which he landed ten steps after passing under it, where a
    # dash along its top falls off into the spikes (now a fall twice as long)
    119: [(3, 11), (1, 4), (5, 10)],
    # the ledge's cell under the late sprouter: its lava, which the ledge caught over the way along
    # the floor, falls on to the floor, and the dash along it from the start passes between its drops
    130: [(4, 10)],
    # the ledge by the goal under the ceiling, which left the dash over the pit, out of the up dash
    # past the wall now hung by the start (WALLED), only the rise's last few steps to start in
    132: [(3, 12)],
    # the step by the start, which stopped the dash along the floor short of the ore wagon: now it
    # shoves the wagon (a wall hangs from the ceiling beside the step, WALLED)
    136: [(6, 3)],
    134: [(4, 12)],  # a ledge over the goal's step that left a falling dash one height to pass under it
    135: [(3, 7), (3, 8), (3, 9)],  # the ledge over the stones past the pusher, laid a row higher (RAISED)
    # the ledges over the lava pools, which left the dash out of the rise a lane one step's height
    # between them and the lava rocks rolling along the floor (the hanging wall's foot above the pools
    # bounds it now)
    137: [(4, 3), (4, 4), (4, 5), (4, 8)],
    138: [(3, 5), (3, 6), (6, 6)],  # a ledge over the wagon's floor that stopped a dash out of the rise begun late
    # the hanging stone's lower cell and the pillar's top under it, past the pit: the dash out of the
    # rise by the first sprouter had ten steps of the rise to pass between them (40 px for his 18),
    # now twenty in the sprouter's column and nearly thirty beside it
    144: [(2, 12), (5, 12)],
    142: [(4, 12)],  # a ledge before the goal that stopped a dash out of the rise begun a few steps late
    # the hanging wall whose foot left the dash over the ledge one height to pass under, and the
    # stone on the floor that cut the run along it short of the up dash a few steps after its time
    145: [(1, 8), (1, 9), (6, 7)],
    # the ledge by the goal, which stopped a first dash taken high over the stone and dropped him
    # on the spikes: now a dash at any height between the sprouters and the stone reaches the goal
    146: [(5, 12)],
    # the hanging block's lowest cell over the step by the goal: the dash out of the rise had ten
    # steps of it to pass between the block and the step, now twenty
    153: [(3, 10)],
    154: [(3, 9), (3, 10), (3, 11)],  # the ledge over the spikes that left the dash to the goal one height
    175: [(3, 8)],  # the hanging wall's lowest cell over the dash out of the rise
    # the ledge under the last trap but one: the dash out of the rise had ten steps of it to pass
    # between the ledge and the traps, and the up dash began late met the ledge from below
    178: [(4, 10)],
    # the ledge before the hanging wall: the dash along from the top of the rise, which it stopped
    # over the spikes, runs on to the wall, under the second ceiling trap, and drops him in its column
    184: [(3, 7)],
    186: [(3, 4)],  # the hanging wall's lowest cell over the dash out of the rise
    # the ledges and the hanging block's foot over the dash out of the rise (the ledges laid a row
    # higher, RAISED): one height to pass between them and the stone on the floor
    188: [(3, 3), (3, 5), (3, 7), (3, 8), (3, 9)],
    191: [(4, 8), (4, 9)],  # the ledge under the dash over the stones, which left it one height under the traps
    # the hanging wall's lowest cell over the dash out of the rise by the start, and the ledge over
    # the spikes, laid a row higher (RAISED), which left the dash to the goal one height under it
    194: [(3, 3), (4, 10), (4, 11)],
    196: [(5, 11)],  # the ledge by the last pit, under which the up dash out of the run to it had a few steps
    # the ledges over the Incan blocks the way went over, but for the cell under the wall now hung
    # from the ceiling down to the block (WALLED)
    20: [(4, 3), (4, 4), (4, 6), (4, 7)],
    26: [(4, 5), (4, 6), (4, 8), (4, 9), (5, 10), (5, 11), (6, 10), (6, 11)],
    28: [(3, 4), (3, 5), (4, 4), (4, 5), (4, 7), (4, 8)],
    30: [(4, 4), (4, 5)],
    37: [(4, 4), (4, 5)],
    42: [(4, 6), (4, 7), (4, 8), (4, 9)],
    41: [(3, 7), (3, 8), (3, 10), (3, 11), (1, 10)],
    # the ledge's last cell over the corridor past the Incan block (a wall hangs from the ceiling to
    # the ledge, WALLED): the up dash out of the dash along the floor had eleven steps of it to rise
    # between the ledge's end and the pillar
    38: [(4, 7)],
    # the stones over the floor before the pit: the up dash out of the dash through the Incan block
    # rises there, on the floor past the wall hung down to the block (WALLED)
    34: [(3, 7), (4, 6)],
    # the ledge's end over the floor before the pit (see WALLED), and the stone hanging from the
    # ceiling past the wall, which stopped the dash along under the ceiling begun high
    67: [(5, 4), (1, 7), (1, 8)],
    # the ledge's last two cells over the pusher, and (FLOORED) the pit's cell before the blocks: the
    # dash from the start's rise meets the ledge's end and drops him onto that floor, from which the
    # dashes along it break the blocks under the ledge (a wall hangs from the ceiling to it, WALLED)
    115: [(4, 8), (4, 9)],
    # the stones over the ledge's end by the start: the dash out of the rise from the start had a lane
    # of five steps between them and the ceiling, and one pressed against the ceiling catches on it
    114: [(3, 10), (3, 11), (3, 12)],
}
# Pits floored over after the room is laid, by scene id: the columns whose spikes gave way to a
# floor, where a dash bounced back over them had only a few steps to go on before he fell in.
FLOORED = {
    # the far cell of the pit under the hanging wall: he falls off the wall onto a floor, from which
    # a dash along it reaches the goal, where a dash a few steps late dropped him in the spikes; and
    # the near cell, now the way breaks through the blocks under the ledge (WALLED): the dash through
    # the second block runs on along the floor to the goal
    37: [10, 11],
    # the pit between the start and the Incan block under its hanging wall (WALLED): the dash along the
    # floor reaches the block
    42: [4],
    # the pit past the floor beyond the Incan block under its hanging wall (WALLED): the dash through the
    # block runs off that floor onto this one, from which the up dash to the goal starts
    41: [12],
    # the pits either side of the Incan block's floor under the ledge, now a wall hangs from the ceiling
    # to the ledge over the block (WALLED): the dash along the floor from the start reaches the block
    32: [3, 5],
    105: [9],  # the pit before the timed blocks: a dash along the floor now reaches the first one
    # the pits between the start and the timed blocks' step (their floor laid a row higher, RAISED)
    103: [4],
    112: [3, 4, 5],
    # the pit's cell by the first block, where the dash from under the ledge breaks it and stops; the
    # pits between the start and the blocks, where the dash along the floor to them ran onto the spikes
    110: [8],
    93: [8],
    113: [3, 4, 5],
    104: [12],  # the pit by the start, under the ledge's end: the way to the block starts along the floor
    121: [3, 4, 5],  # the pit's cells short of the first block, where a dash along the floor to it fell in
    138: [5],  # the pit before the stone by the wagon, where a dash along the floor ran off short of the up dash
    # the pit by the start, whose spikes, flush with the floor, stopped the dash along it over the
    # first of them: a second press had to come in the few steps before he sank onto them
    141: [3, 4],
    # the pit by the start, over whose far corner a dash along the floor bounced back, the next dash
    # to be pressed in the few steps before he fell in
    202: [3, 4],
    # the pit past the Incan block, under the end of the ledge the wall now hangs to (WALLED): the
    # dash along the floor through the broken block runs on to the pillar, from which the up dash rises
    38: [6, 7, 8, 9],
    # the pit's near cell under the way past the Incan block by the start (WALLED): the floor the up
    # dash out of the dash through the block rises from runs a cell farther
    34: [7],
    118: [11],  # (see OPENED)
    115: [8],  # (see OPENED)
    # the pit under the wall now hung by the timed block (WALLED): the dash along the floor past the
    # block bumps against the wall's foot and drops him here, where the next runs on to the goal
    114: [3, 4],
}
# Ledges and walls laid after those cells are opened, by scene id: the (row, column) cells one
# takes a row higher (each drawn as the cell under it was: a ledge stays a ledge), where a dash
# under it had too narrow a height to pass between it and what comes along the floor.
RAISED = {
    # the start's floor, a row higher over the pit's floor beyond: the dash along it runs off its
    # edge, and the dash after it, over the spikes, had the few steps of the fall's start to be
    # pressed in before he fell below the far floor's top
    69: [(6, 1), (6, 2), (6, 3)],
    75: [(6, 1), (6, 2)],
    # the start's floor and the floor laid over the pit beyond it, a row higher, level with the step the
    # timed blocks stand on under their ledge: the dash along it meets the first block, where it
    # passed two pixels under it and stopped against the step
    103: [(6, c) for c in range(1, 5)],
    112: [(6, c) for c in range(1, 6)],
    102: [(3, c) for c in range(7, 12)],
    104: [(3, 7), (3, 8), (3, 9)],  # (see OPENED)
    117: [(3, c) for c in range(6, 11)],
    # the ledge over the stones past the pusher, which left the dash out of the rise a lane one step's
    # height
    135: [(2, 7), (2, 8), (2, 9)],
    188: [(2, 3), (2, 5)],
    194: [(3, 10), (3, 11)],
    # the floor's last cell before the long pit, a row higher: the run along the floor stops against
    # it, and the dash over the pit starts from the up dash at any height, where it had to start in
    # the few steps he took to fall from the floor's edge
    202: [(6, 6)],
}

# Stone cells laid after those are raised, by scene id (drawn, as every solid cell, by the solid
# cells round them: a cell laid at the end of a stone ledge makes it longer), where a move had too
# few steps between two walls.
LENGTHENED = {
    # the ledge over the stone by the goal, two cells longer to the right: the up dash that starts
    # under it comes out of the dash along the floor before he meets the stone (an up dash against
    # the stone fails), and that had ten steps of the floor under the ledge, now thirty
    97: [(3, 9), (3, 10)],
}

# Stone laid after the room's cells are opened, floored and raised, by scene id: the (row, column)
# cells that send the way past the room's object rather than over it, where the route its walls left
# passed the object by.
WALLED = {
    # a wall hung from the ceiling to the second temple door's lintel: the way along under the
    # ceiling stops against it and drops him on the floor before the door, and only the door the
    # switch by the start has opened lets the dash along that floor through to the goal
    72: [(r, 8) for r in range(1, 4)],
    # a wall hung from the ceiling beside the start, and one from over the ledge past the flipping
    # platform: the way along the ceiling is shut, the dash under the first wall stops against the
    # second and drops onto the platform, and only the up dash from the platform rises to the way over
    # the second wall (the stones before the platform and under the first wall opened, OPENED)
    62: [(1, 3), (1, 4), (2, 3), (2, 4), (3, 7), (4, 7)],
    # a wall hung from the ceiling to the ledge's end over the breakable block: the way past the
    # ledge, which went over it, goes under it through the block
    29: [(1, 7), (2, 7), (3, 7)],
    # a wall hung from the ceiling over the mover's pit, its foot a cell over the mover's top: the dash
    # along under the ceiling stops against it and drops him onto the mover, which carries him under
    # it to the pit's far side, and the way goes up from the mover and along under the ceiling
    56: [(r, 8) for r in range(1, 5)],
    # the goal's floor raised to the plank's height, and the ceiling lowered over the way to it: the
    # only way up over the raised floor is through the plank, after a dash along the floor to its foot
    60: [(r, c) for r in (4, 5, 6) for c in range(9, 15)] + [(r, c) for r in (1, 2, 3) for c in range(3, 7)],
    # a stone on the floor under the hanging wall: the dash along the floor stops short of the
    # sprouter's column (the ledge under it opened), and the way goes up and over, between the
    # hanging wall and the stone, through the column the lava falls down
    58: [(6, 6)],
    # a stone on the floor short of the goal: the slide box pushed along the floor stops there, not in
    # the exit's door, and the way goes over it
    65: [(6, 12)],
    # a wall hanging from the ceiling to the ledge over the timed blocks: the way to the goal breaks
    # through the blocks under the ledge, not along the ceiling over them
    103: [(1, 6), (2, 6)],
    112: [(1, 8), (2, 8)],
    # Incan rooms whose block stood under a ledge the way went over: a wall hangs from the ceiling
    # down to the block (the ledge's other cells opened, OPENED), so the way breaks through it
    20: [(r, 5) for r in range(1, 5)],
    26: [(r, 7) for r in range(1, 5)],
    # a wall hanging over the spike pit and a pillar on the pool's far side: the dash under the wall
    # meets the pillar and drops him into the pool, and the way up out of it to the goal is an up
    # dash from the water (the dash along the ceiling over the pool meets the hanging wall)
    17: [(1, 5), (2, 5), (3, 5), (4, 12), (5, 12), (6, 12)],
    28: [(r, 6) for r in range(1, 5)],
    30: [(r, 6) for r in range(1, 5)],
    37: [(r, 6) for r in range(1, 5)],
    42: [(r, 5) for r in range(1, 5)],
    41: [(r, 9) for r in range(1, 4)],
    # a stone hanging from the ceiling past the pillar: the dash along under the ceiling from the start
    # meets it and drops him on the ledge by the pool, off which the way runs into the water, and the up
    # dash out of it and the dash along under the ceiling go over the wall beyond
    25: [(1, 6), (2, 6)],
    # a wall hanging from the ceiling by the start: the dash under it and the dash along the floor
    # both end in the pool, out of which the up dash and the dash along under the ceiling reach the goal
    31: [(r, 3) for r in range(1, 5)],
    # a wall hanging from the ceiling to the block, moved onto the floor's edge by the pool
    # (MOVED_BLOCKS): the way breaks through it and runs off into the pool, out of which the up dash
    # and the dash along under the ceiling reach the goal
    36: [(r, 5) for r in range(1, 5)],
    40: [(r, 5) for r in range(1, 4)],
    35: [(r, 3) for r in range(1, 5)],
    # the post on the pool's far side raised to a wall: the dash from the start meets it and drops him
    # into the pool, and the up dash out of it and the dash along under the ceiling meet the block
    # hung there (the stone hanging over the pool opened, OPENED)
    44: [(3, 12), (4, 12), (5, 12)],
    32: [(r, 6) for r in range(1, 4)],
    # a wall hanging from the ceiling to the ledge over the block: the way to the goal breaks through
    # the block standing in the corridor under it, not along the ceiling over it
    93: [(r, 10) for r in (1, 2, 3)],
    102: [(r, 9) for r in (1, 2)],
    # the ledge over the blocks laid on to the wall hanging by the start: the up dash out of the dash
    # from the start stops under it, level with the blocks, and the dash from there flies over the
    # pit into the first block, where the way went up to the ceiling and along it over the ledge
    110: [(4, c) for c in range(3, 7)],
    113: [(r, 7) for r in (1, 2, 3)],  # a wall hanging from the ceiling to the ledge over the blocks
    109: [(r, 7) for r in (1, 2, 3)],  # a wall hanging from the ceiling to the ledge over the blocks
    # a wall hanging from the ceiling to the ledge over the slide box, and a stone on the floor short
    # of the goal: the dash along the floor pushes the box under the ledge and on, the up dash out
    # of it rises past the ledge's end and the dash along the ceiling reaches the goal, where the
    # way went over the ledge and the box; the stone stops the box short of the exit's door
    92: [(r, 6) for r in range(1, 5)] + [(6, 12)],
    # a wall hung from the ceiling to a cell over the start's floor, short of the ore wagon: the way
    # over the wagon is shut (the gap under the wall is too low to pass over the wagon), so the dash
    # along the floor shoves the wagon on, and the up dash and the dash over the pit start past the
    # wall (136: the step under the wall opened, OPENED)
    132: [(r, 3) for r in range(1, 5)],
    136: [(r, 4) for r in range(1, 5)],
    # a wall hung from the ceiling past the second ceiling trap: the dash along from the rise, which
    # went on over the floor to the goal's wall, stops against it and drops him in that trap's
    # column, and the dash along the floor under the wall takes him out before the stone comes down
    186: [(r, 10) for r in range(1, 5)],
    # a wall hanging from the ceiling to the end of the ledge over the Incan block (its last cell
    # opened, OPENED): the way along the ceiling over the ledge is shut, and the way to the goal breaks
    # through the block under it
    38: [(r, 6) for r in range(1, 4)],
    # a wall hung from the ceiling down to the Incan block, moved onto the floor by the start
    # (MOVED_BLOCKS): the way along the ceiling is shut, and the dash along the floor breaks the
    # block, the next runs on through its cell towards the pit, and the up dash out of it on the
    # floor before the pit's edge (an up dash in the fall off it fails) rises to the way along the
    # ceiling to the goal
    34: [(r, 4) for r in range(1, 5)],
    # a wall hung from the ceiling to the ledge by the start, the slide box moved onto the floor
    # under that ledge (MOVED_BLOCKS) and a stone laid on the floor past the pit: the way along the
    # ceiling is shut, the dash along the floor under the ledge pushes the box away to the stone,
    # where it drops into the pit, and the walk he is left in goes over it to the stone, from where
    # the up dash (past the ledge, its cell over the floor before the pit opened, OPENED) rises to
    # the way along under the ceiling to the goal
    67: [(r, 3) for r in range(1, 5)] + [(6, 6)],
    # a wall hanging from the ceiling to the breakable block over the first step: the way along the
    # ceiling, which passed 16 px over the block, is shut, and the only way on breaks through it
    118: [(1, 5)],
    # a wall hanging from the ceiling to the ledge over the blocks: the way along the ceiling is shut,
    # and the way to the goal breaks through the blocks under the ledge
    115: [(r, 5) for r in range(1, 4)],
    # a wall hanging from the ceiling beside the timed block at the ledge's end: the way along the
    # ceiling is shut, the dash along it stops against the wall and drops him onto the block, which
    # gives way, and the dash along the floor under it runs under the wall to the goal
    114: [(r, 4) for r in range(1, 4)],
}


# Rooms whose slab in the wrap lane started where the dash under or along its lane met it in all
# but a few steps of the rise, by scene id: the x the wrapping slab starts at instead (it keeps its
# lane, speed and way round).
WRAP_START = {
    76: 204,
}

# Blocks and boxes moved, by scene id: the (row, column) of a breakable block's top cell as laid, or
# (row, column, type) of another kind of block or of a slide box, and the cell it stands at instead.
# Incan blocks moved onto the floor's last cell before the room's pool, in the dash along that
# floor: they hung a cell over the water or stood on its surface (the pool, laid after them, dug
# their floor away), or stood past the pool under a ledge the way went over. Others were laid into
# another block: the timed block of 114, and the slide box of 118 laid in the breakable block's
# lower cell, moved onto the step below it (the world's first step pushed it out onto the corner
# of the block's ledge).
MOVED_BLOCKS = {
    36: {(4, 6): (5, 5)},
    40: {(5, 6): (5, 5)},
    35: {(5, 9): (5, 3)},
    114: {(5, 8, "Timed Block 1041"): (4, 5)},
    118: {(4, 5, "Slide Box"): (5, 4)},
    34: {(4, 9): (5, 4)},
    67: {(5, 10, "Slide Box"): (6, 3)},
}

def lay_out(scene, temple, look, place, seed, route=frozenset()):
    rng = random.Random(seed * 7919 + scene["id"])
    sid = scene["id"]
    event = bool(scene.get("regions")) or sid in EVENT_TYPES
    keep_types = EVENT_TYPES.get(sid, set())
    kept = []
    for a in scene.get("actors", []):
        t = a["type"]
        if is_pad(a) or t in PROP_NAMES or t in ("Lava Pool", "Lava Heat"):
            continue
        if t in keep_types or (isinstance(t, str) and t in {"Falling Spikes"} and 531 in keep_types) \
                or (t == "Breakable Block 536" and 536 in keep_types) or (t == "Slide Box" and 706 in keep_types) \
                or (t in ("Vosk", "Level Goal") and "id" in a and sid == 148):
            kept.append(a)
        elif event and t not in ("Vosk", "Level Goal", "Spike Trap") and not (isinstance(t, str) and t.startswith("Breakable")):
            kept.append(a)
    # the crystal clusters are scenery: they stand again with the props, against this room's own
    # layout, those a scene script names by id keeping their ids
    clusters = [a for a in kept if a["type"] == CLUSTER]
    kept = [copy.deepcopy(a) for a in kept if a["type"] != CLUSTER]
    room = Room(rng)
    # The crystal rooms whose ceiling traps drop stones into a region over the floor: each hangs its
    # traps over columns of its own, and keeps open only the region and the traps' columns down to
    # it, so that the rest of the room takes its own walls, ledges and steps.
    traps = [a for a in kept if a["type"] == 1239]
    trap_room = sid in TRAP_ZONE_ROOMS and bool(traps)
    own = OWN_ROOMS.get(sid)
    if trap_room:
        trng = random.Random(sid * 613 + seed)
        while True:
            cols = sorted(trng.sample(range(4, 12), len(traps)))
            if all(b - a >= 2 for a, b in zip(cols, cols[1:])):
                break
        if own:
            cols = list(own["traps"])
        for a, c in zip(traps, cols):
            a["x"] = c * T
        bottom = max(r["y"] + r["box"][1] for r in scene["regions"])
        for a in traps:
            room.keep_box(a["x"], a["y"], 20, bottom - a["y"])
    for region in scene.get("regions", []):
        # the region, the space above it and a cell round it stay as the scene script found them
        if trap_room:
            room.keep_box(region["x"], region["y"], region["box"][0], region["box"][1])
            continue
        room.keep_box(region["x"] - T, region["y"] - T, region["box"][0] + 2 * T, region["box"][1] + T, up=True)
    for a in kept:
        x, y = a["x"], a["y"]
        # a fire jet's flame pours down the whole of its frame: no block stands in it
        w, h = (16, 32) if a["type"] == 1104 else (20, 20)
        if a["type"] == 1267:
            # the spike block's stone rests on a shelf under it, which stays with the stone's cell
            sx, sy, sw, sh = SPIKE_BLOCK_STONE
            x, y, w, h = x + sx, y + sy, sw, sh + 1
            for c in range(1, (x + sw) // T + 1):
                room.solid[(y + sh) // T][c] = True
        room.keep_box(x, y, w, h, up=True)
    level = next(b for b in scene["behaviors"] if b["behavior"] == "Scene Behavior")
    if own:
        level["attributes"]["Player Start Facing Left?"] = own["mirror"]
    mirror = bool(level["attributes"].get("Player Start Facing Left?"))
    start, goal = [1, 2], [13, 14]
    if mirror:
        start, goal = [13, 14], [1, 2]
    difficulty = min(9, place // 3)
    lessons = LESSONS[temple]
    if place < len(lessons):
        chosen = [lessons[place]]
        difficulty = min(difficulty, 2)
    else:
        chosen = rng.sample(lessons, min(len(lessons), 1 + (place >= 12) + (place >= 22)))
    ctx = {"start": start, "goal": goal}
    if temple == 1 and place == 0:
        # The first level of all: an up dash, then a sideways one over a pit of spikes to a floor
        # one tile lower (a dash at the start's height passes over its edge).
        for c in range(1, 5):
            room.set_floor(c, 6)
        for c in range(5, 11):
            room.set_floor(c, 8)
            room.add("Spike Trap", c * T, (ROWS - 2) * T)
        chosen = []
    else:
        lay_geometry(room, difficulty, start, goal, event_floor=event and not trap_room, keep_low=trap_room)
    if not event:
        for _, fn in chosen:
            fn(room, ctx)
    lay_cart_rail(room, ctx)
    for a in room.actors:
        if a["type"] in WRAPPING and sid in WRAP_START:
            a["x"] = WRAP_START[sid]
        cell, kind = (a["y"] // T, a["x"] // T), str(a["type"])
        moves = MOVED_BLOCKS.get(sid, {})
        moved = moves.get(cell + (kind,)) or (kind.startswith("Breakable") and moves.get(cell))
        if moved:
            a["y"], a["x"] = moved[0] * T, moved[1] * T
    raised = [(r, c, room.ledge[r + 1][c]) for r, c in RAISED.get(sid, ())]
    for r, c in OPENED.get(sid, ()):
        room.solid[r][c] = room.ledge[r][c] = False
    for c in FLOORED.get(sid, ()):
        room.solid[ROWS - 2][c], room.floor[c] = True, ROWS - 2
    for r, c, ledge in raised:
        room.solid[r][c], room.ledge[r][c] = True, ledge
    for r, c in LENGTHENED.get(sid, []) + WALLED.get(sid, []):
        room.solid[r][c] = True
    # the start and the goal stand on floors of their own, with head room
    st_top = floor_top(room, start[0]) if room.floor[start[0]] < 8 else 7
    for c in start:
        if not any(room.keep[r][c] for r in range(1, ROWS - 1)):
            room.set_floor(c, st_top)
    for c in goal:
        if room.floor[c] >= 8 and not any(room.keep[r][c] for r in range(1, ROWS - 1)):
            room.set_floor(c, 7)
    if own:
        for c in start:
            room.set_floor(c, own["start"])
        for c in goal:
            room.set_floor(c, own["goal"])
    for c in start + goal:
        clear_above(room, c, range(2, floor_top(room, c)))
    carve_lanes(room)
    open_hazards(room, ctx)
    lay_basins(room, [a for a in kept + room.actors if a["type"] == "Water"])
    stand_on_floors(room)
    if sid == 200:
        # The last level's middle pit, over the region its script empties of the character, with
        # spikes in it that kill him first (in a cell of their own, so that the temple's spike
        # tile shows under them, and on the floor, so that they stand on something).
        for c in (8, 9):
            room.solid[ROWS - 2][c] = False
            room.floor[c] = ROWS - 1
            room.add("Spike Trap", c * T, (ROWS - 2) * T)
    seen = set()
    spikes = []
    for a in room.actors:
        if a["type"] == "Spike Trap":
            if (room.solid[ROWS - 2][a["x"] // T] and a["y"] == (ROWS - 2) * T) or a["x"] in seen:
                continue
            seen.add(a["x"])
        spikes.append(a)
    room.actors = spikes
    sc = start[0] if not mirror else start[1]
    gc = goal[1] if not mirror else goal[0]
    character = next((a for a in kept if a["type"] == "Vosk"), None)
    if character is None:
        room.add("Vosk", sc * T + (4 if not mirror else -4), stand_y(floor_top(room, sc)))
    goal_actor = next((a for a in kept if a["type"] == "Level Goal"), None)
    if goal_actor is None:
        room.add("Level Goal", gc * T, (floor_top(room, gc) - 1) * T)
    stand_doors(room)
    if sid in LAVA_LEVELS:
        lava_pits(room)
    exit_at = goal_actor or next(a for a in room.actors if a["type"] == "Level Goal")
    gx, gy = int(exit_at["x"]) // T, int(exit_at["y"]) // T
    # nothing in front of the explorer where he starts, nor in the cells beside him, so that he
    # is seen at once against a plain wall
    vosk = next(a for a in kept + room.actors if a["type"] == "Vosk")
    vx, vy = int(vosk["x"]), int(vosk["y"])
    beside_start = {(r, c) for r in range(vy // T, (vy + 28) // T + 1) for c in range(vx // T - 1, (vx + 19) // T + 2)}
    clear = frozenset(route) | {(gy - 1, gx), (gy, gx)} | beside_start
    room.decorate(clear | lane_cells(room) | hazard_cells(kept + room.actors) | pit_edges(room, kept + room.actors),
                  no_pillar_cells(room, kept + room.actors))
    mark_exit(room, exit_at)
    water = ctx.get("water") or any(a["type"] in ("Water", 921) for a in kept + room.actors)
    pads = [{"type": "Swim Pad Left" if water else "Pad Left", "x": 0, "y": 0, "layer": "Front"},
            {"type": "Pad Down" if water else "Pad Up", "x": 0, "y": 0, "layer": "Front"},
            {"type": "Pad Pause", "x": 0, "y": 0, "layer": "Front"}]
    out = {k: v for k, v in scene.items() if k not in ("layers", "legend", "terrain", "actors", "description", "atlases")}
    # every level answers the mute keys, and with them the pause screen's mute toggles, which
    # work by releasing those keys' controls
    if not any(b["behavior"] == MUSIC_PLAYER for b in out["behaviors"]):
        out["behaviors"] = out["behaviors"] + [{"behavior": MUSIC_PLAYER}]
    placed = {a["type"] for a in kept + room.actors}
    atlases = [atlas for kind, atlas in (("Flipping Platform", 32), ("Side Flipping Platform", 33)) if kind in placed]
    if atlases:
        out["atlases"] = atlases
    out["background"] = COLOURS[look]
    out["legend"] = legend(look)
    out["layers"] = [{"name": "Front", "rows": ["".join(r) for r in room.front]},
                     {"name": "Middle", "rows": room.middle_rows()},
                     {"name": "Back", "rows": ["".join(r) for r in room.back]},
                     {"name": "Ruins", "kind": "background", "background": f"{look} Backdrop", "scroll": [0.3, 0.3]}]
    out["terrain"] = room.terrain()
    # actors with ids first, as the scene scripts number them
    actors = kept + [a for a in room.actors]
    with_ids = [a for a in actors if "id" in a]
    out["actors"] = with_ids + [a for a in actors if "id" not in a] + pads
    switch = any(a["type"] == "Floor Switch" for a in actors)
    out["actors"] += place_props(room, sid, temple, place, actors, start, goal, switch, clear,
                                 clusters + [{}] * ctx.get("clusters", 0))
    faults = scenery_faults(room, out["actors"])
    if faults:
        sys.exit(f"make_levels: scene {sid}: " + "; ".join(faults))
    order = ["id", "name", "description", "atlases", "width", "height", "tileWidth", "tileHeight", "gravity", "background",
             "legend", "layers", "terrain", "regions", "actors", "behaviors", "events"]
    return {k: out[k] for k in order if k in out} | {k: v for k, v in out.items() if k not in order}


def solid_of(scene):
    return [layer for layer in scene.get("layers", []) if layer.get("name") == "Middle"], scene.get("terrain")


def in_play(scene):
    return [a for a in scene["actors"] if a["type"] not in PROP_NAMES and a["type"] != CLUSTER]


def read_routes():
    """The cells of each level's route, by scene id: lines "<id> <row>,<col> ..."; none without the
    file."""
    routes = {}
    if os.path.exists(ROUTES):
        with open(ROUTES) as f:
            for line in f:
                parts = line.split()
                if parts:
                    routes[int(parts[0])] = {tuple(int(v) for v in cell.split(",")) for cell in parts[1:]}
    return routes


def repeated_keys(path=__file__):
    """The keys a table of this file names twice, as "TABLE: key (lines a and b)". A dict literal keeps
    only the last of two entries with one key, so a room's second entry would silently drop its first."""
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    found = []
    for node in tree.body:
        if not (isinstance(node, ast.Assign) and isinstance(node.value, ast.Dict)):
            continue
        name = ", ".join(t.id for t in node.targets if isinstance(t, ast.Name))
        seen = {}
        for key in node.value.keys:
            if key is None:
                continue
            try:
                value = ast.literal_eval(key)
            except ValueError:
                continue
            if value in seen:
                found.append(f"{name}: {value!r} (lines {seen[value]} and {key.lineno})")
            seen.setdefault(value, key.lineno)
    return found


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", metavar="DIR", required=True,
                        help="the description folder whose scenes/ receives the temples' files (content/sample)")
    parser.add_argument("--seeds-out", metavar="FILE",
                        help="where the seeds used are written (tools/levels/seeds.json)")
    parser.add_argument("scene_ids", metavar="SCENE_ID", type=int, nargs="*",
                        help="a level scene laid out again with its next seed")
    args = parse_args(parser, argv)
    twice = repeated_keys()
    if twice:
        sys.exit("make_levels: a table names a scene twice, and the first entry would be lost; merge them: "
                 + "; ".join(twice))
    scenes = load_scenes()
    seeds = {}
    if os.path.exists(SEEDS):
        with open(SEEDS) as f:
            seeds = {int(k): v for k, v in json.load(f).items()}
    routes = read_routes()
    # only the temples' levels are laid out; a level made by hand is solved as it stands
    unknown = " ".join(map(str, sorted(set(args.scene_ids) - {i for _, _, ids, _ in TEMPLES for i in ids})))
    if unknown:
        parser.error(f"scene {unknown}: not one of the levels this script lays out (the temples' levels of "
                     f"{os.path.relpath(SCENES, REPO)}/temple*-levels.json); a level made by hand is solved as it "
                     f"stands: build/default/tools/levels/level-solver --out tables.txt {unknown}, then "
                     f"python3 tools/levels/write_tables.py --out content/sample tables.txt")
    again = set(args.scene_ids)
    if args.seeds_out and os.path.isdir(args.seeds_out):
        sys.exit(f"make_levels: {args.seeds_out}: a folder, not a file (--seeds-out names the seeds file)")
    out_folder("make_levels", args.out)
    out_scenes = os.path.join(args.out, "scenes")
    out_folder("make_levels", out_scenes)
    for sid in again:
        seeds[sid] = seeds.get(sid, 0) + 1
    layouts = set()
    for temple, look, ids, filename in TEMPLES:
        out = []
        for place, sid in enumerate(ids):
            scene = scenes[sid]
            # no two levels with the same walls and floors: a room met before takes the next seed
            while True:
                laid = lay_out(scene, temple, look, place, seeds.get(sid, 0), routes.get(sid, ()))
                solid = tuple(row.replace("^", ".") for row in laid["layers"][1]["rows"])
                if solid not in layouts:
                    break
                seeds[sid] = seeds.get(sid, 0) + 1
                again.add(sid)
            layouts.add(solid)
            old = scenes[sid]
            # a table written for this very room is kept (the decoration layers in front and behind,
            # whose tiles have no collision, and the props take no part in play)
            if "description" in old and solid_of(old) == solid_of(laid) and in_play(old) == in_play(laid):
                laid["description"] = old["description"]
                laid = {k: laid[k] for k in ["id", "name", "description"] + [k for k in laid if k not in ("id", "name", "description")]}
            out.append(laid)
        with open(os.path.join(out_scenes, filename), "w") as f:
            json.dump(out, f, indent=1)
            f.write("\n")
    for stale in glob.glob(os.path.join(out_scenes, "temple*-event-levels.json")):
        os.remove(stale)
    if args.seeds_out:
        with open(args.seeds_out, "w") as f:
            json.dump({str(k): v for k, v in sorted(seeds.items())}, f, indent=1)
            f.write("\n")
    print(" ".join(str(i) for _, _, ids, _ in TEMPLES for i in ids if not (again and i not in again)))


if __name__ == "__main__":
    main()
