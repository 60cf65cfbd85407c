"""The one palette of the sample game: every image is drawn from these colours."""


def rgb(hexstr, alpha=255):
    v = int(hexstr, 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha)


PALETTE = {
    # outline and shadows
    'k': rgb("1b1a2a"),   # outline
    'a': rgb("2a2238"),   # deepest stone / mortar
    # temple stone
    's': rgb("4e4258"),   # stone dark
    'm': rgb("7a6a78"),   # stone mid
    'l': rgb("a8968f"),   # stone light
    'h': rgb("d6c6a8"),   # stone highlight
    # jungle
    'g': rgb("2e5a3c"),   # moss dark
    'G': rgb("5f9a4a"),   # moss
    'L': rgb("9ccc5a"),   # leaf light
    # sky and distance
    'b': rgb("1e2a4a"),   # night sky
    'B': rgb("33507a"),   # far mountains
    'c': rgb("6f93b0"),   # haze
    'C': rgb("a9c3cf"),   # light haze, speed lines
    # the explorer
    'n': rgb("8a5a34"),   # hat brown
    'N': rgb("5a3620"),   # hat band, boots
    'o': rgb("f0b080"),   # skin
    'O': rgb("c27a58"),   # skin shadow
    'r': rgb("d8443c"),   # scarf
    'R': rgb("8e2438"),   # scarf shadow
    't': rgb("3e8f8a"),   # tunic
    'T': rgb("276260"),   # tunic shadow
    'd': rgb("3a3552"),   # trousers
    'D': rgb("27233a"),   # far leg
    # treasure and fire
    'y': rgb("f2c94c"),   # gold
    'Y': rgb("b8862e"),   # gold shadow
    'f': rgb("ff8a2a"),   # flame
    'F': rgb("ffe08a"),   # flame core, glow
    'w': rgb("f6efe0"),   # white
}

# The golden skin: the explorer's clothes become gold, the scarf stays red.
GOLDEN = {
    PALETTE['n']: PALETTE['y'],
    PALETTE['N']: PALETTE['Y'],
    PALETTE['t']: PALETTE['F'],
    PALETTE['T']: PALETTE['y'],
    PALETTE['d']: PALETTE['Y'],
    PALETTE['D']: PALETTE['N'],
}


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True  # run from the source tree: no compiled copy of pixpng beside it
    from pixpng import module_main
    raise SystemExit(module_main(__file__, __doc__))
