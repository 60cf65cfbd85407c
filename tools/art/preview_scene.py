#!/usr/bin/env python3
"""Renders a scene of a game description to a PNG, for looking at a level while
authoring it: colour background, image backgrounds, tile layers back to front,
and every actor instance in the first frame of its type's default animation.

    python3 tools/art/preview_scene.py content/sample scenes/level-01.json out.png [--scale N]

Reads only RGBA PNGs as tools/art writes them. Standard library only.
"""

import argparse
import json
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pixpng import Image, write_png  # noqa: E402


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError(f"{path}: only 8-bit RGBA is read here")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    img = Image(width, height)
    prev = bytearray(stride)
    at = 0
    for y in range(height):
        ftype = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        img.px[y] = [tuple(line[x * 4:x * 4 + 4]) for x in range(width)]
        prev = line
    return img


def load_kind(root, kind):
    """{name: (description, folder)} of every description of one kind."""
    out = {}
    folder = os.path.join(root, kind)
    if not os.path.isdir(folder):
        return out
    for fn in sorted(os.listdir(folder)):
        if fn.endswith(".json"):
            with open(os.path.join(folder, fn)) as f:
                doc = json.load(f)
            for d in doc if isinstance(doc, list) else [doc]:
                out[d["name"]] = (d, folder)
    return out


def colour(text):
    v = int(text.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, 255)


def render(root, scene_path):
    with open(os.path.join(root, scene_path)) as f:
        scene = json.load(f)
    tilesets = load_kind(root, "tilesets")
    backgrounds = load_kind(root, "backgrounds")
    sprites = load_kind(root, "sprites")
    actors = load_kind(root, "actors")
    tw, th = scene["tileWidth"], scene["tileHeight"]
    width, height = scene["width"], scene["height"]
    out = Image(width, height, colour(scene.get("background", "#000000")))

    sheets = {}

    def tile_image(ts_name, tile_id):
        desc, folder = tilesets[ts_name]
        if ts_name not in sheets:
            sheets[ts_name] = read_png(os.path.join(folder, desc["image"]))
        sheet = sheets[ts_name]
        frame = tile_id
        for t in desc["tiles"]:
            if t["id"] == tile_id:
                frame = t.get("frame", tile_id)
        across = sheet.width // desc["tileWidth"]
        cell = Image(tw, th)
        for y in range(th):
            for x in range(tw):
                cell.px[y][x] = sheet.get((frame % across) * tw + x, (frame // across) * th + y)
        return cell

    layers = scene["layers"]
    for layer in reversed(layers):  # listed front to back: draw the last first
        if layer.get("kind") == "background":
            desc, folder = backgrounds[layer["background"]]
            img = read_png(os.path.join(folder, desc.get("image") or desc["frames"][0]))
            for x0 in range(0, width, img.width):
                out.blit(img, x0, 0)
            continue
        legend = dict(scene.get("legend", {}))
        legend.update(layer.get("legend", {}))
        for row, text in enumerate(layer["rows"]):
            for col, ch in enumerate(text):
                entry = legend.get(ch)
                if entry:
                    out.blit(tile_image(entry["tileset"], entry["tile"]), col * tw, row * th)
        for inst in scene.get("actors", []):
            if inst.get("layer") != layer.get("name"):
                continue
            atype, _ = actors[inst["type"]]
            sdesc, folder = sprites[atype["sprite"]]
            anim = next(a for a in sdesc["animations"] if a["name"] == sdesc.get("default", sdesc["animations"][0]["name"]))
            img = read_png(os.path.join(folder, anim["image"]))
            fw = img.width // anim.get("across", 1)
            fh = img.height // anim.get("down", 1)
            first = Image(fw, fh)
            for y in range(fh):
                first.px[y] = img.px[y][:fw]
            out.blit(first, inst["x"], inst["y"])
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("scene")
    parser.add_argument("out")
    parser.add_argument("--scale", type=int, default=3)
    args = parser.parse_args()
    write_png(args.out, render(args.root, args.scene).scaled(args.scale))


if __name__ == "__main__":
    main()
