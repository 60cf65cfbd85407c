"""Small RGBA image type and PNG writer (standard library only).

Images are lists of rows of (r, g, b, a) tuples. Pixel grids are written as
text, one character per pixel, looked up in a palette; '.' is transparent.
"""

import os
import struct
import sys
import zlib

TRANSPARENT = (0, 0, 0, 0)


class Image:
    def __init__(self, width, height, fill=TRANSPARENT):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def get(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.px[y][x]
        return TRANSPARENT

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def blit(self, src, dx, dy):
        """Draws src over this image at (dx, dy); transparent pixels are skipped."""
        for y in range(src.height):
            for x in range(src.width):
                c = src.px[y][x]
                if c[3]:
                    self.set(dx + x, dy + y, c)

    def fill_rect(self, x0, y0, w, h, colour):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.set(x, y, colour)

    def mirrored(self):
        out = Image(self.width, self.height)
        out.px = [list(reversed(row)) for row in self.px]
        return out

    def recoloured(self, mapping):
        """A copy with colours swapped by mapping {from_rgba: to_rgba}."""
        out = Image(self.width, self.height)
        out.px = [[mapping.get(c, c) for c in row] for row in self.px]
        return out

    def scaled(self, factor):
        out = Image(self.width * factor, self.height * factor)
        for y in range(out.height):
            src = self.px[y // factor]
            out.px[y] = [src[x // factor] for x in range(out.width)]
        return out


def from_grid(rows, palette):
    """An image from text rows; every character must be in palette or be '.'."""
    width = max(len(r) for r in rows)
    img = Image(width, len(rows))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == '.' or ch == ' ':
                continue
            if ch not in palette:
                raise ValueError(f"unknown palette key {ch!r} in row {y}: {row}")
            img.px[y][x] = palette[ch]
    return img


def strip(frames):
    """Frames side by side, left to right, in one image."""
    w = sum(f.width for f in frames)
    h = max(f.height for f in frames)
    out = Image(w, h)
    x = 0
    for f in frames:
        _copy(out, f, x, 0)
        x += f.width
    return out


def _copy(dst, src, dx, dy):
    for y in range(src.height):
        for x in range(src.width):
            dst.set(dx + x, dy + y, src.px[y][x])


def write_png(path, img):
    raw = bytearray()
    for row in img.px:
        raw.append(0)  # filter type: none
        for (r, g, b, a) in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", img.width, img.height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def module_main(path, doc, argv=None):
    """What a module of make_art.py answers when it is run on its own: it draws nothing itself, so
    --help names the script that runs it (exit status 0) and any other call is a wrong one (the
    same on standard error, exit status 2)."""
    args = sys.argv[1:] if argv is None else argv
    name = os.path.basename(path)
    what = " ".join(doc.strip().split("\n\n")[0].split()).split(". ")[0].rstrip(".")
    usage = (f"usage: python3 tools/art/make_art.py --out DIR\n"
             f"{name} is a part of make_art.py, not a program ({what}).\n")
    if args in (["--help"], ["-h"]):
        sys.stdout.write(usage)
        return 0
    sys.stderr.write(usage)
    return 2


if __name__ == "__main__":
    raise SystemExit(module_main(__file__, __doc__))
