#!/usr/bin/env python3
"""make_levels' refusals and the minecart's rail, on small rooms laid by hand: a room is refused
for a pillar where a solid moves, turns or may be pushed, for spikes over a hole, for a standing
prop at a pit's very edge and for a statue before a pillar, and a plain room is not; the looping
minecart's way gets a floor under it all along and stops at a raised start; a pool gets a basin of
stone, and a switch over a pit a floor.
    test_level_scenery.py REPO"""
import os
import random
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(sys.argv[1], "tools", "levels"))
import make_levels as ml  # noqa: E402

T = ml.T


def room_with_pit():
    """A room with a flat floor (top row 7) and a spiked pit in columns 7 and 8."""
    room = ml.Room(random.Random(1))
    for c in (7, 8):
        room.set_floor(c, 8)
        room.add("Spike Trap", c * T, 7 * T)
    return room


def faults(room, extra):
    return ml.scenery_faults(room, room.actors + extra)


def pillar(room, c, top):
    room.back[top][c], room.back[top + 1][c], room.back[top + 2][c] = "P", "|", "_"


failures = []


def expect(name, got, wanted):
    if bool(got) != wanted:
        failures.append(f"{name}: {'refused' if got else 'not refused'}: {got}")


# a plain room: a prop on the floor away from the pit, a pillar on the floor
room = room_with_pit()
pillar(room, 3, 4)
expect("plain room", faults(room, [{"type": "Incan Torch", "x": 80, "y": 100}]), False)

# a pillar in the wrap lane's rows
room = room_with_pit()
room.lanes.append("wrap")
pillar(room, 10, 2)
expect("pillar in the wrap lane", faults(room, []), True)

# a pillar where a flipping platform turns
room = room_with_pit()
room.add("Flipping Platform", 200, 100)
pillar(room, 11, 4)
expect("pillar in a flipping platform's turn", faults(room, []), True)

# a pillar in the row a slide box may be pushed along
room = room_with_pit()
room.add("Slide Box", 80, 120)
pillar(room, 12, 4)
expect("pillar where a box may be pushed", faults(room, []), True)

# spikes over a hole: the pit's floor taken away under one of them
room = room_with_pit()
room.solid[8][7] = False
expect("spikes over a hole", faults(room, []), True)

# a standing prop beside the pit, and the same prop a cell further off
room = room_with_pit()
expect("prop at a pit's edge", faults(room, [{"type": "Incan Torch", "x": 120, "y": 100}]), True)
expect("prop a cell from the pit", faults(room, [{"type": "Incan Torch", "x": 100, "y": 100}]), False)

# a statue before a pillar
room = room_with_pit()
pillar(room, 3, 4)
expect("statue before a pillar", faults(room, [{"type": "Jackal Statue", "x": 60, "y": 100}]), True)

# the minecart's rail: from column 11 it drives left over the pit to the start, which is raised to
# its row, and every cell of its way has a floor under it
room = room_with_pit()
room.add("Looping Minecart", 11 * T, 6 * T)
ml.lay_cart_rail(room, {"start": [1, 2], "goal": [13, 14]})
way = [c for c in range(1, 12) if not room.solid[6][c]]
if way != list(range(3, 12)):
    failures.append(f"the cart's way: columns {way}, not 3 to 11 (stopped by the raised start)")
if not all(room.solid[7][c] for c in way):
    failures.append("the cart's way has no floor under it everywhere")
if any(a["type"] == "Spike Trap" and a["x"] // T in way for a in room.actors):
    failures.append("spikes left under the cart's rail")

# a pool over the spiked pit (columns 6 to 8, its top in row 6): its basin gets a floor under it and a
# wall beside it on both sides down to that floor, the spikes in it go, it is drawn behind the room
# and a switch standing in it stands on its far wall
room = room_with_pit()
room.add("Water", 6 * T, 6 * T)
room.add("Floor Switch", 7 * T, 6 * T)
water = [a for a in room.actors if a["type"] == "Water"]
ml.lay_basins(room, water)
if not all(room.solid[8][c] for c in (6, 7, 8)) or not all(room.solid[r][c] for r in (6, 7, 8) for c in (5, 9)):
    failures.append("the pool has no basin of stone round it")
if any(room.solid[r][c] for r in (6, 7) for c in (6, 7, 8)):
    failures.append("stone left inside the pool")
if any(a["type"] == "Spike Trap" for a in room.actors) or water[0]["layer"] != "Back":
    failures.append("spikes left in the pool, or the water drawn in front of the stone")
switch = next(a for a in room.actors if a["type"] == "Floor Switch")
if (switch["x"], switch["y"]) != (9 * T, 5 * T):
    failures.append(f"the switch in the pool stands at ({switch['x']}, {switch['y']}), not on its wall")

# a floor switch over the pit stands on a floor laid under it, its spikes gone
room = room_with_pit()
room.add("Door Switch Up", 7 * T, 6 * T)
ml.stand_on_floors(room)
if not room.solid[7][7] or any(a["type"] == "Spike Trap" and a["x"] == 7 * T for a in room.actors):
    failures.append("a switch over a pit is left with nothing under it")

for line in failures:
    print(line)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
