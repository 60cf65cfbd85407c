#!/usr/bin/env python3
"""Draws a scene of a game description as a PNG, for looking at a level while authoring it.

    python3 tools/art/preview_scene.py SRC SCENE_FILE OUT.png [--scene ID_OR_NAME] [--scale N]

SRC is the description folder (content/sample, docs/example), SCENE_FILE one of its scene files,
named from SRC (scenes/temple1-levels.json) or by a whole path. A file that holds several scenes (a list of them, or a
layout with its stamps) needs --scene, the scene's id or name; with one scene it may be left out.
Ids and names are those the packer gives: a stamp is its layout with the stamp's keys and "set"
values put in, and a scene without an id takes the lowest free one, counted over all of SRC's
scene files in name order.

What is drawn, the whole scene at its own size enlarged --scale times (default 3): the colour or
gradient behind everything, then the layers from the back one to the front one; an image
background at the top left (tiled over the scene when it repeats), a tile layer's tiles and then
the actors placed on that layer, each in the first frame of its sprite's default animation,
scaled and turned about the frame's centre as the instance says; an actor the game does not draw
where it is placed (NOT_DRAWN: the level goal, whose exit the room's tiles draw, and the on-screen
pads) is left out. Animated tiles show their first
frame, autotiles the piece the legend names. A layer's opacity and visibility are followed, its
blend mode is not (every layer is drawn over the ones behind it); scripts do not run, so what
they create, move or hide is not seen.

Standard library only. Exit status 0; 1 with a message naming the file and the place for input
it cannot draw; 2 for wrong usage.
"""

import argparse
import json
import math
import os
import struct
import sys
import zlib

# The sibling modules are imported from the source tree: no compiled copies are left beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from pixpng import Image, write_png  # noqa: E402
from toolargs import parse_args  # noqa: E402


# The actor scripts whose actor the game never draws where the scene places it: those that hide
# their actor as it is created (the level goal, whose exit is the archway of the back layer's
# tiles; the markers minecarts stop at or scripts find; the hidden buttons of the credits screen)
# and the on-screen pads, which move to the screen's corners and are drawn there over the level
# only when the player shows the controls.
NOT_DRAWN = {"ActorEvents 510", "ActorEvents 1269", "ActorEvents 1392", "ActorEvents 994", "ActorEvents 996",
             "ActorEvents 542", "ActorEvents 544", "ActorEvents 546", "ActorEvents 548", "ActorEvents 550",
             "ActorEvents 552", "ActorEvents 554"}


class PreviewError(Exception):
    """Input that cannot be drawn; the message names the file and the place in it."""


# ---- PNG reading --------------------------------------------------------------------------------

_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
_DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
# Adam7: the first column and row of each pass, and its steps across and down.
_ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def _unfilter(kind, line, prev, bpp):
    n = len(line)
    if kind == 0:
        return
    if kind == 1:
        for i in range(bpp, n):
            line[i] = (line[i] + line[i - bpp]) & 255
    elif kind == 2:
        for i in range(n):
            line[i] = (line[i] + prev[i]) & 255
    elif kind == 3:
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(n):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    else:
        raise ValueError(f"unknown row filter {kind}")


def _samples(line, count, depth):
    """The first `count` samples of a row, at their own depth."""
    if depth == 8:
        return list(line[:count])
    if depth == 16:
        return [line[2 * i] << 8 | line[2 * i + 1] for i in range(count)]
    per_byte, mask = 8 // depth, (1 << depth) - 1
    return [(line[i // per_byte] >> (8 - depth * (i % per_byte + 1))) & mask for i in range(count)]


def decode_png(data, name="image"):
    """An Image (8-bit RGBA) of PNG bytes of any colour type, bit depth and interlacing."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{name}: not a PNG")
    pos, idat, header, palette, trns = 8, [], None, None, None
    while pos + 8 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError(f"{name}: the {kind.decode('latin-1')} chunk is cut short")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body[:13])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, length - 2, 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError(f"{name}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if colour not in _CHANNELS or depth not in _DEPTHS[colour]:
        raise ValueError(f"{name}: colour type {colour} at {depth} bits is no PNG format")
    if colour == 3 and not palette:
        raise ValueError(f"{name}: a palette image without a palette")
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise ValueError(f"{name}: damaged image data ({e})") from None

    channels = _CHANNELS[colour]
    bpp = max(1, channels * depth // 8)
    top = (1 << depth) - 1
    alphas = [255] * 256
    key = None  # the one grey or RGB value tRNS makes transparent
    if trns is not None:
        if colour == 3:
            alphas[:len(trns)] = list(trns[:256])
        elif colour == 0 and len(trns) >= 2:
            key = (struct.unpack(">H", trns[:2])[0],)
        elif colour == 2 and len(trns) >= 6:
            key = struct.unpack(">HHH", trns[:6])

    def to8(v):
        return v >> 8 if depth == 16 else v * 255 // top

    def pixels(samples, count):
        out = []
        for i in range(count):
            s = samples[i * channels:(i + 1) * channels]
            if colour == 3:
                if s[0] >= len(palette):
                    raise ValueError(f"{name}: palette index {s[0]} past the palette")
                out.append(palette[s[0]] + (alphas[s[0]],))
            elif colour == 0:
                g = to8(s[0])
                out.append((g, g, g, 0 if key == (s[0],) else 255))
            elif colour == 2:
                out.append((to8(s[0]), to8(s[1]), to8(s[2]), 0 if key == tuple(s) else 255))
            elif colour == 4:
                g = to8(s[0])
                out.append((g, g, g, to8(s[1])))
            else:
                out.append(tuple(to8(v) for v in s))
        return out

    img = Image(width, height)
    at = 0
    for x0, y0, dx, dy in _ADAM7 if interlace else ((0, 0, 1, 1),):
        across = (width - x0 + dx - 1) // dx
        down = (height - y0 + dy - 1) // dy
        if across <= 0 or down <= 0:
            continue
        stride = (across * channels * depth + 7) // 8
        prev = bytearray(stride)
        for j in range(down):
            if at + 1 + stride > len(raw):
                raise ValueError(f"{name}: the image data ends early")
            line = bytearray(raw[at + 1:at + 1 + stride])
            _unfilter(raw[at], line, prev, bpp)
            at += 1 + stride
            row = img.px[y0 + j * dy]
            for i, p in enumerate(pixels(_samples(line, across * channels, depth), across)):
                row[x0 + i * dx] = p
            prev = line
    return img


def read_png(path):
    with open(path, "rb") as f:
        return decode_png(f.read(), path)


# ---- the description ----------------------------------------------------------------------------

RESOURCE_KINDS = ("tilesets", "sprites", "actors", "backgrounds", "fonts", "sounds")
KIND_NAMES = {"tilesets": "tileset", "sprites": "sprite", "actors": "actor type", "backgrounds": "background",
              "fonts": "font", "sounds": "sound"}


def _read_json(path, shown):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        raise PreviewError(f"{shown}: cannot be read ({e.strerror})") from None
    except (ValueError, UnicodeDecodeError) as e:
        raise PreviewError(f"{shown}: not JSON ({e})") from None


def _objects(doc, shown):
    """The descriptions of one file: an object, or each object of a list, with its place."""
    items = list(enumerate(doc)) if isinstance(doc, list) else [(None, doc)]
    for i, d in items:
        place = "" if i is None else f"/{i}"
        if not isinstance(d, dict):
            raise PreviewError(f"{shown}: {place or '/'}: expected an object")
        yield d, place


def _pointer_tokens(text, shown):
    if not isinstance(text, str) or not text.startswith("/"):
        raise PreviewError(f"{shown}: \"{text}\" is not a JSON pointer below the scene")
    return [t.replace("~1", "/").replace("~0", "~") for t in text[1:].split("/")]


def _index(token, length):
    """A list index token (digits, no leading zero) below `length`, else None."""
    if token.isdigit() and (token == "0" or not token.startswith("0")) and int(token) < length:
        return int(token)
    return None


def stamped(layout, stamp, shown):
    """The scene a stamp makes: a copy of the layout with the stamp's own keys in place of the
    layout's, then each value of its "set" written where its JSON pointer says."""
    scene = json.loads(json.dumps(layout))
    scene.update({k: json.loads(json.dumps(v)) for k, v in stamp.items() if k != "set"})
    for place, value in (stamp.get("set") or {}).items():
        tokens = _pointer_tokens(place, shown)
        refused = PreviewError(f"{shown}: \"set\" entry \"{place}\": the layout has no such place")
        holder = scene
        for t in tokens[:-1]:
            if isinstance(holder, dict) and t in holder:
                holder = holder[t]
            elif isinstance(holder, list) and _index(t, len(holder)) is not None:
                holder = holder[_index(t, len(holder))]
            else:
                raise refused
        last = tokens[-1]
        if isinstance(holder, dict):
            holder[last] = value
        elif isinstance(holder, list) and _index(last, len(holder)) is not None:
            holder[_index(last, len(holder))] = value
        else:
            raise refused
    return scene


class Scene:
    """One scene of a file: its description (stamps applied), id, name and where it was written."""

    def __init__(self, desc, place, path):
        self.desc, self.place, self.path = desc, place, path
        self.id = desc.get("id")
        self.name = desc.get("name")


def scenes_of_file(path, shown):
    """Every scene a scene file holds, in order."""
    out = []
    for d, place in _objects(_read_json(path, shown), shown):
        if "stamps" in d:
            layout = d.get("layout")
            if not isinstance(layout, dict) or not isinstance(d["stamps"], list):
                raise PreviewError(f"{shown}: {place}: a layout with stamps needs \"layout\" (an object) and "
                                   "\"stamps\" (a list)")
            for i, stamp in enumerate(d["stamps"]):
                where = f"{place}/stamps/{i}"
                if not isinstance(stamp, dict):
                    raise PreviewError(f"{shown}: {where}: expected an object")
                out.append(Scene(stamped(layout, stamp, f"{shown}: {where}"), where, shown))
        else:
            out.append(Scene(d, place or "/", shown))
    return out


def _assign_ids(items, first):
    """Ids as the packer gives them: those written are kept, the others take the lowest free one
    from `first` up, in order."""
    taken = {it[0].get("id") for it in items if isinstance(it[0].get("id"), int)}
    ids, next_id = [], first
    for desc, *_ in items:
        if isinstance(desc.get("id"), int):
            ids.append(desc["id"])
            continue
        while next_id in taken:
            next_id += 1
        taken.add(next_id)
        ids.append(next_id)
    return ids


def _json_files(root, kind):
    folder = os.path.join(root, kind)
    if not os.path.isdir(folder):
        return []
    return [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith(".json")]


class Game:
    """The resources of a description folder, by kind, reachable by id or name."""

    def __init__(self, root):
        self.root = root
        items = []  # (description, kind, folder, shown file)
        for kind in RESOURCE_KINDS:
            for path in _json_files(root, kind):
                shown = os.path.relpath(path, root)
                for d, _ in _objects(_read_json(path, shown), shown):
                    items.append((d, kind, os.path.dirname(path), shown))
        self.by_id = {k: {} for k in RESOURCE_KINDS}
        self.by_name = {k: {} for k in RESOURCE_KINDS}
        for (desc, kind, folder, shown), rid in zip(items, _assign_ids(items, 1)):
            entry = (desc, folder, shown)
            self.by_id[kind][rid] = entry
            if isinstance(desc.get("name"), str):
                self.by_name[kind][desc["name"]] = entry
        game_file = os.path.join(root, "game.json")
        self.game = _read_json(game_file, "game.json") if os.path.exists(game_file) else {}
        self.autotile_formats = {}
        for f in self.game.get("autotileFormats", []):
            self.autotile_formats[f.get("id")] = f
            if "name" in f:
                self.autotile_formats.setdefault(f["name"], f)
        self._images = {}

    def ref(self, kind, value, where):
        """(description, folder, file) of the resource a reference (id or name) names."""
        table = self.by_name[kind] if isinstance(value, str) else self.by_id[kind]
        if isinstance(value, bool) or not isinstance(value, (int, str)) or value not in table:
            raise PreviewError(f"{where}: no {KIND_NAMES[kind]} {json.dumps(value)} in {self.root}")
        return table[value]

    def image(self, folder, name, where):
        path = os.path.normpath(os.path.join(folder, name))
        if path not in self._images:
            try:
                self._images[path] = read_png(path)
            except OSError as e:
                raise PreviewError(f"{where}: \"{name}\" cannot be read ({e.strerror})") from None
            except ValueError as e:
                raise PreviewError(f"{where}: {e}") from None
        return self._images[path]

    def scene_files(self):
        return _json_files(self.root, "scenes")


def pick_scene(game, scene_file, wanted):
    """The scene to draw from the file `scene_file` (named from the game's folder): with several,
    the one whose id or name is `wanted`."""
    path = os.path.join(game.root, scene_file)
    # a path given whole is shown as given; one named from the folder, from the folder
    shown = scene_file if os.path.isabs(scene_file) else os.path.relpath(path, game.root)
    if os.path.isdir(path):
        raise PreviewError(f"{shown}: a folder, not a scene file")
    if not os.path.isfile(path):
        raise PreviewError(f"{shown}: no such scene file" + ("" if os.path.isabs(scene_file) else f" in {game.root}"))
    # The ids of scenes left without one depend on every scene before them in the folder.
    everything, mine = [], None
    files = game.scene_files()
    if not any(os.path.samefile(path, f) for f in files):
        files = files + [path]
    for f in files:
        found = scenes_of_file(f, os.path.relpath(f, game.root))
        if os.path.samefile(path, f):
            mine = found
        everything += [(s.desc, s) for s in found]
    for (desc, s), sid in zip(everything, _assign_ids(everything, 0)):
        s.id = sid
    if not mine:
        raise PreviewError(f"{shown}: holds no scene")
    if wanted is None:
        if len(mine) == 1:
            return mine[0]
        raise PreviewError(f"{shown}: holds {len(mine)} scenes; pick one with --scene ID or --scene NAME: " +
                           ", ".join(f"{s.id} \"{s.name}\"" for s in mine))
    for s in mine:
        if str(s.id) == wanted or s.name == wanted:
            return s
    raise PreviewError(f"{shown}: no scene with the id or name \"{wanted}\"; it holds " +
                       ", ".join(f"{s.id} \"{s.name}\"" for s in mine))


# ---- drawing ------------------------------------------------------------------------------------

def colour_of(value, where):
    """The opaque colour a description colour (text or integer) draws as."""
    if isinstance(value, bool) or not isinstance(value, (int, str)):
        raise PreviewError(f"{where}: expected a colour \"#RRGGBB\" or \"#AARRGGBB\"")
    if isinstance(value, str):
        digits = value[1:]
        if not value.startswith("#") or len(digits) not in (6, 8) or any(c not in "0123456789abcdefABCDEF"
                                                                          for c in digits):
            raise PreviewError(f"{where}: expected a colour \"#RRGGBB\" or \"#AARRGGBB\", found \"{value}\"")
        value = int(digits, 16)
    value &= 0xFFFFFFFF
    if value == 0xFFFFFFFF:  # the engine's white
        return (255, 255, 255, 255)
    if value == 0xFFFFFFFE:  # the engine's "no colour": nothing over black
        return (0, 0, 0, 255)
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255, 255)


def draw_over(dst, src, dx, dy, opacity=255):
    """src over dst at (dx, dy), with its alpha (times opacity / 255)."""
    for y in range(max(0, -dy), min(src.height, dst.height - dy)):
        srow, drow = src.px[y], dst.px[dy + y]
        for x in range(max(0, -dx), min(src.width, dst.width - dx)):
            r, g, b, a = srow[x]
            a = a * opacity // 255
            if a == 255:
                drow[dx + x] = srow[x]
            elif a:
                d = drow[dx + x]
                out_a = a + d[3] * (255 - a) // 255
                drow[dx + x] = tuple((c * a + dc * d[3] * (255 - a) // 255) // out_a
                                     for c, dc in zip((r, g, b), d[:3])) + (out_a,)


def crop(img, x0, y0, w, h):
    out = Image(w, h)
    for y in range(h):
        out.px[y] = [img.get(x0 + x, y0 + y) for x in range(w)]
    return out


def transformed(img, scale_x, scale_y, angle):
    """The image scaled and then turned `angle` degrees (clockwise on screen) about its centre, and
    how far its top left lies from the original's (x, y)."""
    a = math.radians(angle)
    cos_a, sin_a = math.cos(a), math.sin(a)
    hw, hh = img.width / 2, img.height / 2
    corners = [(x * scale_x, y * scale_y) for x in (-hw, hw) for y in (-hh, hh)]
    # Rounded, so that a quarter turn's sines and cosines (6e-17 for 0) add no pixel.
    turned = [(round(x * cos_a - y * sin_a, 6), round(x * sin_a + y * cos_a, 6)) for x, y in corners]
    left, top = math.floor(min(p[0] for p in turned)), math.floor(min(p[1] for p in turned))
    right, bottom = math.ceil(max(p[0] for p in turned)), math.ceil(max(p[1] for p in turned))
    out = Image(max(1, right - left), max(1, bottom - top))
    if scale_x == 0 or scale_y == 0:
        return out, 0, 0
    for y in range(out.height):
        for x in range(out.width):
            px, py = left + x + 0.5, top + y + 0.5
            sx = (px * cos_a + py * sin_a) / scale_x + hw
            sy = (-px * sin_a + py * cos_a) / scale_y + hh
            out.px[y][x] = img.get(math.floor(sx), math.floor(sy))
    return out, hw + left, hh + top


class Drawer:
    def __init__(self, game, scene):
        self.game, self.scene = game, scene
        self.where = f"{scene.path}: {scene.place}"
        self.tiles = {}

    def at(self, pointer):
        return f"{self.where.rstrip('/')}{pointer}"

    def tile_image(self, entry, where):
        """The picture of one legend entry: a tile of a tileset (an animated one's first frame, an
        autotile's piece)."""
        if not isinstance(entry, dict) or "tileset" not in entry or "tile" not in entry:
            raise PreviewError(f"{where}: a legend entry is {{\"tileset\": ..., \"tile\": ...}} or null")
        key = (json.dumps(entry["tileset"]), entry["tile"], entry.get("autotile", 0))
        if key in self.tiles:
            return self.tiles[key]
        desc, folder, shown = self.game.ref("tilesets", entry["tileset"], f"{where}/tileset")
        tw, th = desc.get("tileWidth"), desc.get("tileHeight")
        if not isinstance(tw, int) or not isinstance(th, int) or tw <= 0 or th <= 0:
            raise PreviewError(f"{shown}: tileWidth and tileHeight must be above 0")
        tile = next((t for t in desc.get("tiles", []) if t.get("id") == entry["tile"]), None)
        if tile is None:
            raise PreviewError(f"{where}/tile: tileset \"{desc.get('name')}\" has no tile {entry['tile']}")
        if "autotile" in tile:
            img = self.autotile_piece(tile, tw, th, folder, entry.get("autotile", 0), shown)
        elif "strip" in tile and (len(tile["durations"]) if isinstance(tile.get("durations"), list)
                                  else self.game.image(folder, tile["strip"], shown).width // tw) > 1:
            img = crop(self.game.image(folder, tile["strip"], shown), 0, 0, tw, th)
        else:
            sheet = self.game.image(folder, desc["image"], shown)
            frame, across = tile.get("frame", tile["id"]), sheet.width // tw
            img = crop(sheet, (frame % across) * tw, (frame // across) * th, tw, th)
        self.tiles[key] = img
        return img

    def autotile_piece(self, tile, tw, th, folder, piece, shown):
        fmt = self.game.autotile_formats.get(tile["autotile"])
        if fmt is None:
            raise PreviewError(f"{shown}: no autotile format {json.dumps(tile['autotile'])} in game.json")
        corners, flags = fmt.get("corners", []), fmt.get("flags", [])
        # The pieces: each corner set in the order the flag values 0..255 first name it (values
        # past the list or -1 name none, a piece with no picture).
        pieces = []
        for v in range(256):
            i = flags[v] if v < len(flags) and 0 <= flags[v] < len(corners) else None
            if i not in pieces:
                pieces.append(i)
        if not isinstance(piece, int) or not 0 <= piece < len(pieces):
            piece = 0
        out = Image(tw, th)
        if pieces[piece] is None:
            return out
        template = self.game.image(folder, tile["template"], shown)
        hw, hh = int(tw * 0.5), int(th * 0.5)
        c = corners[pieces[piece]]
        for key, dx, dy in (("topLeft", 0, 0), ("topRight", hw, 0), ("bottomLeft", 0, hh), ("bottomRight", hw, hh)):
            qx, qy = c[key]
            draw_over(out, crop(template, int(hw * qx), int(hh * qy), hw, hh), dx, dy)
        return out

    def actor_image(self, inst, where):
        atype, _, shown = self.game.ref("actors", inst.get("type"), f"{where}/type")
        sprite, folder, sprite_file = self.game.ref("sprites", atype.get("sprite"), f"{shown}: /sprite")
        anims = sprite.get("animations") or []
        if not anims:
            raise PreviewError(f"{sprite_file}: sprite \"{sprite.get('name')}\" has no animations")
        wanted = sprite.get("default")
        if wanted is None:
            anim = anims[0]
        else:
            key = "name" if isinstance(wanted, str) else "id"
            anim = next((a for i, a in enumerate(anims) if a.get(key, i) == wanted), None)
            if anim is None:
                raise PreviewError(f"{sprite_file}: sprite \"{sprite.get('name')}\" has no animation "
                                   f"{json.dumps(wanted)}")
        img = self.game.image(folder, anim["image"], sprite_file)
        return crop(img, 0, 0, img.width // anim.get("across", 1), img.height // anim.get("down", 1))

    def draw(self):
        d = self.scene.desc
        tw, th = d.get("tileWidth", 16), d.get("tileHeight", 16)
        layers = d.get("layers", [])
        if not isinstance(layers, list) or not all(isinstance(l, dict) for l in layers):
            raise PreviewError(f"{self.at('/layers')}: expected a list of layers")
        width, height = d.get("width"), d.get("height")
        for layer in layers:
            if layer.get("kind", "tiles") == "tiles" and layer.get("rows"):
                width = width if width is not None else len(layer["rows"][0]) * tw
                height = height if height is not None else len(layer["rows"]) * th
        if not isinstance(width, int) or not isinstance(height, int) or width <= 0 or height <= 0:
            raise PreviewError(f"{self.where}: the scene needs a width and a height (or tile rows to take them from)")
        cols, rows_wanted = width // tw, height // th

        out = Image(width, height, (0, 0, 0, 255))
        bg = d.get("background")
        if isinstance(bg, dict):
            top = colour_of(bg.get("top"), self.at("/background/top"))
            bottom = colour_of(bg.get("bottom"), self.at("/background/bottom"))
            for y in range(height):
                t = y / max(1, height - 1)
                out.px[y] = [tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))] * width
        elif bg is not None:
            out = Image(width, height, colour_of(bg, self.at("/background")))

        def legend_of(holder, pointer):
            given = holder.get("legend") or {}
            if not isinstance(given, dict):
                raise PreviewError(f"{self.at(pointer)}: a legend is an object")
            return {ch: (entry, self.at(f"{pointer}/{ch}")) for ch, entry in given.items()}

        legend = {".": (None, ""), " ": (None, "")}
        legend.update(legend_of(d, "/legend"))
        ids, first_tiles = {}, None
        for i, layer in enumerate(layers):
            ids[layer.get("id", i)] = i
            ids.setdefault(layer.get("name"), i)
            if first_tiles is None and layer.get("kind", "tiles") == "tiles":
                first_tiles = i
        on_layer = {}
        for k, inst in enumerate(d.get("actors", [])):
            where = self.at(f"/actors/{k}")
            given = inst.get("layer", None)
            layer = first_tiles if given is None else ids.get(given)
            if layer is None:
                raise PreviewError(f"{where}/layer: no layer {json.dumps(given)} in the scene")
            on_layer.setdefault(layer, []).append((k, inst))

        for i in reversed(range(len(layers))):  # listed front to back: the last is drawn first
            layer, where = layers[i], self.at(f"/layers/{i}")
            if not layer.get("visible", True):
                continue
            opacity = layer.get("opacity", 100)
            sheet = Image(width, height) if opacity != 100 else out
            if layer.get("kind", "tiles") == "background":
                desc, folder, shown = self.game.ref("backgrounds", layer.get("background"), f"{where}/background")
                frames = desc.get("frames") or [desc.get("image")]
                img = self.game.image(folder, frames[0], shown)
                repeats = desc.get("repeats", False)
                for y0 in range(0, height if repeats else 1, img.height):
                    for x0 in range(0, width if repeats else 1, img.width):
                        draw_over(sheet, img, x0, y0)
            else:
                own = dict(legend)
                own.update(legend_of(layer, f"/layers/{i}/legend"))
                rows = layer.get("rows") or []
                if rows and len(rows) != rows_wanted:
                    raise PreviewError(f"{where}/rows: {len(rows)} rows, the scene is {rows_wanted} tiles high")
                for r, text in enumerate(rows):
                    if not isinstance(text, str) or len(text) != cols:
                        raise PreviewError(f"{where}/rows/{r}: a row of {cols} characters, the scene's width in tiles")
                    for c, ch in enumerate(text):
                        if ch not in own:
                            raise PreviewError(f"{where}/rows/{r}: column {c}: '{ch}' is in no legend")
                        entry, entry_at = own[ch]
                        if entry is not None:
                            draw_over(sheet, self.tile_image(entry, entry_at), c * tw, r * th)
            for k, inst in on_layer.get(i, []):
                atype = self.game.ref("actors", inst.get("type"), f"{self.at(f'/actors/{k}')}/type")[0]
                if atype.get("events") in NOT_DRAWN:
                    continue
                img = self.actor_image(inst, self.at(f"/actors/{k}"))
                x, y = inst.get("x", 0), inst.get("y", 0)
                sx, sy = inst.get("scale", [1, 1])
                angle = inst.get("angle", 0)
                if (sx, sy) != (1, 1) or angle:
                    img, ox, oy = transformed(img, sx, sy, angle)
                    x, y = x + ox, y + oy
                draw_over(sheet, img, math.floor(x), math.floor(y))
            if sheet is not out:
                draw_over(out, sheet, 0, 0, round(255 * max(0, min(100, opacity)) / 100))
        return out


def render(root, scene_file, wanted=None):
    game = Game(root)
    return Drawer(game, pick_scene(game, scene_file, wanted)).draw()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", metavar="SRC", help="the game description folder")
    parser.add_argument("scene_file", metavar="SCENE_FILE", help="a scene file, named from SRC (scenes/x.json)")
    parser.add_argument("out", metavar="OUT.png")
    parser.add_argument("--scene", help="the id or name of the scene to draw, in a file holding several")
    parser.add_argument("--scale", type=int, default=3, help="enlargement (default 3)")
    args = parse_args(parser, argv)
    if args.scale < 1:
        parser.error("--scale must be 1 or more")
    if not os.path.isdir(args.root):
        print(f"preview_scene: {args.root}: no such folder", file=sys.stderr)
        return 1
    try:
        picture = render(args.root, args.scene_file, args.scene)
    except PreviewError as e:
        print(f"preview_scene: {e}", file=sys.stderr)
        return 1
    except (KeyError, TypeError, ValueError, IndexError, AttributeError) as e:
        # A description the packer would refuse, in a way the checks above do not name.
        print(f"preview_scene: {args.scene_file}: cannot be drawn ({type(e).__name__}: {e}); "
              "the packer names what is wrong with it", file=sys.stderr)
        return 1
    try:
        write_png(args.out, picture.scaled(args.scale))
    except OSError as e:
        print(f"preview_scene: {args.out}: cannot be written ({e.strerror})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
