"""The explorer: pixel grids of every pose, facing right.

Each pose is a 16 x 22 figure placed in a 32 x 32 frame with its feet on row 28;
left forms are mirror images and golden forms a palette swap (see make_art.py).
"""

FIGURE_X = 8
FIGURE_Y = 7

HEAD = [
    "................",
    ".....kkkkkk.....",
    "....knnnnnnk....",
    "....kNNNNNNk....",
    "..kknnnnnnnnkk..",
    "...kkkkkkkkkkkk.",
    "....kooooooook..",
    "....koooookook..",
    "....kOoooooooook",
    ".....kOoooooook.",
]

# Body rows below the head: scarf at the neck, tunic, belt.
TORSO = [
    "...krrkkkkkkrk..",
    "..krRrrrrrrrrk..",
    ".krRkrrrrrrrk...",
    ".kRk.kttttttk...",
    "..k.kttttttTtk..",
    "....ktttttTkok..",
    "....kyyyyyykk...",
]

LEGS_STAND = [
    "....kddddddk....",
    "....kddkkddk....",
    "....kddk.kddk...",
    "...kNNNk.kNNNk..",
    "...kkkkk.kkkkk..",
]


def frame(rows):
    assert len(rows) == 22, len(rows)
    return rows


IDLE = [
    frame(HEAD + TORSO + LEGS_STAND),
    # breathing: the head sinks one pixel, the scarf tail drops
    frame(["................"] + HEAD + [
        "...krrkkkkkkrk..",
        "..krRrrrrrrrrk..",
        "..kRkrrrrrrrk...",
        "..kRkttttttTtk..",
        "...k.ktttttkok..",
        "....kyyyyyykk...",
    ] + LEGS_STAND),
]

RUN_TORSO = [
    "..kkrrkkkkkkrk..",
    ".krRRrrrrrrrrk..",
    "kRRk.krrrrrrk...",
    "kk...kttttttkk..",
    ".....ktttttTtok.",
    "....ktttttTkkk..",
    "....kyyyyyyk....",
]

RUN = [
    frame(HEAD + RUN_TORSO + [
        "...kddddddDk....",
        "..kddkkkkDDk....",
        ".kddk....kDDk...",
        "kNNk......kNNk..",
        "kkk........kkk..",
    ]),
    frame(["................"] + HEAD + RUN_TORSO[:6] + [
        "....kyyyyyyk....",
        ".....kddDDk.....",
        ".....kdkkDk.....",
        "....kNNk.kNNk...",
        "....kkkk.kkkk...",
    ]),
    frame(HEAD + RUN_TORSO + [
        "...kDDDdddddk...",
        "..kDDkkkkkddk...",
        ".kDDk.....kddk..",
        "kNNk.......kNNk.",
        "kkk.........kkk.",
    ]),
    frame(["................"] + HEAD + RUN_TORSO[:6] + [
        "....kyyyyyyk....",
        ".....kDDddk.....",
        ".....kDkkdk.....",
        "....kNNk.kNNk...",
        "....kkkk.kkkk...",
    ]),
]

FALL = [
    frame([
        "..kk........kk..",
        ".kook.kkkk.kook.",
        "..kokknnnnkkok..",
        "...kknNNNNNkk...",
        "..kknnnnnnnnkk..",
        "...kkkkkkkkkkkk.",
        "....kooooooook..",
        "....koooookook..",
        "....kOoooookook.",
        ".kk..kOoooook...",
        "krrk.krkkkkrk...",
        "kRrrkkrrrrrrk...",
        ".kRrrrrrrrrk....",
        "..kkkkttttttk...",
        "....kttttttTk...",
        "....ktttttTTk...",
        "....kyyyyyyyk...",
        "...kddddddddk...",
        "..kddk...kddk...",
        "..kddk....kdk...",
        ".kNNk.....kNNk..",
        ".kkk.......kkk..",
    ]),
    frame([
        "...kk......kk...",
        "..kook.kkkkook..",
        "...kokknnnnkk...",
        "...kknNNNNNkk...",
        "..kknnnnnnnnkk..",
        "...kkkkkkkkkkkk.",
        "....kooooooook..",
        "....koooookook..",
        "....kOoooookook.",
        ".....kOoooook...",
        "kk...krkkkkrk...",
        "krrkkkrrrrrrk...",
        ".kRrrrrrrrrk....",
        "..kkkkttttttk...",
        "....kttttttTk...",
        "....ktttttTTk...",
        "....kyyyyyyyk...",
        "...kddddddddk...",
        "...kdk...kddk...",
        "..kddk...kdk....",
        "..kNNk...kNNk...",
        "..kkk....kkk....",
    ]),
]

# The sideways dash: a low lunge, the scarf streaming behind, speed lines.
DASH = [
    frame([
        "................",
        "................",
        "................",
        "................",
        "........kkkkkk..",
        ".......knnnnnnk.",
        ".......kNNNNNNk.",
        ".....kknnnnnnnnk",
        "......kkkkkkkkkk",
        ".CC....kooookok.",
        "rrrrrkkkOooooook",
        "RRRrrrrrrkkkkk..",
        ".CCRRrrrrrrttok.",
        "....kttttttttkk.",
        "...ktttttttTk...",
        "...kyyyyyyyk....",
        "..kdddddddk.....",
        ".kddkkDDDDk.....",
        "kNNk..kDDDDk....",
        "kkk....kNNNNk...",
        ".CCC...kkkkkk...",
        "................",
    ]),
    frame([
        "................",
        "................",
        "................",
        "................",
        "........kkkkkk..",
        ".......knnnnnnk.",
        ".......kNNNNNNk.",
        ".....kknnnnnnnnk",
        "......kkkkkkkkkk",
        "..CCC..kooookok.",
        "RrrrrkkkOooooook",
        "rRRrrrrrrkkkkk..",
        "CC.RRrrrrrrttok.",
        "....kttttttttkk.",
        "...ktttttttTk...",
        "...kyyyyyyyk....",
        "..kdddddddk.....",
        ".kddkkDDDDk.....",
        "kNNk..kDDDDk....",
        "kkk....kNNNNk...",
        "..CC...kkkkkk...",
        "................",
    ]),
]

# The up dash: stretched tall, fists up, the scarf streaming below.
DASH_UP = [
    frame([
        ".........kk.....",
        "........kook....",
        ".....kkkkokk....",
        "....knnnnnkk....",
        "....kNNNNNNk....",
        "..kknnnnnnnnkk..",
        "...kkkkkkkkkkkk.",
        "....kooooookok..",
        "....kOoooooook..",
        ".....kOooookk...",
        "....krrkkkkrk...",
        "...krRrrrrrrk...",
        "...kRkttttttk...",
        "..krRkttttTk....",
        "..kRkkttttTk....",
        "..kRkkyyyyyk....",
        ".krRk.kddddk....",
        ".kRk..kddDDk....",
        ".kRk..kddDDk....",
        "..k...kNNNNk....",
        ".C.C..kkkkkk..C.",
        ".C.........C..C.",
    ]),
    frame([
        ".........kk.....",
        "........kook....",
        ".....kkkkokk....",
        "....knnnnnkk....",
        "....kNNNNNNk....",
        "..kknnnnnnnnkk..",
        "...kkkkkkkkkkkk.",
        "....kooooookok..",
        "....kOoooooook..",
        ".....kOooookk...",
        "....krrkkkkrk...",
        "...krRrrrrrrk...",
        "...kRkttttttk...",
        "...kRkttttTk....",
        "..krRkttttTk....",
        "..kRkkyyyyyk....",
        "..kRk.kddddk....",
        "..kRk.kddDDk....",
        ".krRk.kddDDk....",
        ".kRk..kNNNNk....",
        "..k...kkkkkk.C..",
        "..C..C.......C..",
    ]),
]

# Treading water: arms sweep, legs kick, a bubble rises.
SWIM = [
    frame(HEAD + [
        "...krrkkkkkkrk..",
        "..krRrrrrrrrrk..",
        "kkkRkrrrrrrrkkkk",
        "kookkttttttkkook",
        ".kk.kttttttTkkk.",
        "....ktttttTTk...",
        "....kyyyyyyyk...",
        "....kddddddk....",
        "...kddk..kddk...",
        "..kNNk....kNNk..",
        "..kkk......kkk..",
        "................",
    ]),
    frame(HEAD + [
        "...krrkkkkkkrk..",
        "..krRrrrrrrrrk..",
        ".krRkrrrrrrrk...",
        ".kRk.kttttttk...",
        "..kkkttttttTkk..",
        ".kookttttTTkook.",
        "..kk.kyyyyyykk..",
        "....kddddddk....",
        "....kddkkddk....",
        "....kNNk.kNNk...",
        "....kkkk.kkkk...",
        "................",
    ]),
]

# The body left behind: hat knocked off, eyes crossed, limbs flung out.
BODY = [
    "................",
    "..........kkkk..",
    ".........knnnnk.",
    "........kkNNNNkk",
    ".....kkkk.kkkkk.",
    "....koooook.....",
    "....kokoooook...",
    "....kooko.ooook.",
    "....kokooooook..",
    ".....kOoooook...",
    "kk...krkkkkrk.kk",
    "kokkkkrrrrrrkkok",
    ".kkRrrttttttrkk.",
    "...kRkttttttk...",
    "....kttttttTk...",
    "....ktttttTTk...",
    "....kyyyyyyyk...",
    "...kddddddddk...",
    "..kddk....kddk..",
    ".kddk......kddk.",
    "kNNk........kNNk",
    "kkk..........kkk",
]


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
