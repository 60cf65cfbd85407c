#!/usr/bin/env python3
"""Plays one level of a built game in a real window under Xvfb: the game (a copy of GAME_DIR that
starts at the level's scene) gets the table's keys through the X test extension, each at its step
(10 ms) after the level's first frame, held for as long as the table holds it. A person's play of a
table is what `level-solver --plays` writes, the level check's own plays.

    play_in_window.py [--shots STEP,...] [--out PREFIX] [--limit SECONDS] GAME_DIR SCENE TABLE

Prints one line: "<scene> won at step N" (the next level's scene came; N counts from the level's
first frame to the switch), "<scene> lost (restarted at step N)" or "<scene> lost", then what the
game wrote on standard error, if anything. --shots takes screenshots (PNG) of the window at those
steps as PREFIX-<step>.png. Exit code: 0 won, 1 lost, 2 a wrong call or a run that failed.
"""

import argparse
import ctypes
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

# the tools' command line helper, from the source tree (no compiled copy left beside it)
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolargs import parse_args  # noqa: E402

WIDTH, HEIGHT = 1136, 639  # the game's window
KEYS = {"Right": "Right", "Left": "Left", "Up": "Up", "Down": "Down"}  # control: X key name


def parse_table(text):
    """The table's events as (step, control, down), in order."""
    head = text.split("|")[0].strip()
    if not head.startswith("controls:"):
        raise ValueError("a table starts with \"controls:\"")
    events = []
    for word in head[len("controls:"):].split():
        m = re.fullmatch(r"(\d+)([+-])(\w+)", word)
        if not m or m.group(3) not in KEYS:
            raise ValueError(f"{word!r} is no press or release of {', '.join(KEYS)}")
        events.append((int(m.group(1)), m.group(3), m.group(2) == "+"))
    return events


class X:
    """The few calls of Xlib and its test extension the play needs."""

    class Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                    ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                    ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                    ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.t = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XGetImage.restype = ctypes.POINTER(X.Image)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = None
        for _ in range(50):
            self.d = self.x.XOpenDisplay(display.encode())
            if self.d:
                break
            time.sleep(0.1)
        if not self.d:
            raise RuntimeError(f"display {display} cannot be opened")
        self.root = self.x.XDefaultRootWindow(self.d)
        # the keys go to the window under the pointer (no window manager: the focus follows it)
        self.x.XWarpPointer(self.d, 0, self.root, 0, 0, 0, 0, WIDTH // 2, HEIGHT // 2)
        self.x.XFlush(self.d)

    def key(self, name, down):
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        self.t.XTestFakeKeyEvent(self.d, code, 1 if down else 0, 0)
        self.x.XFlush(self.d)

    def pixels(self, left, top, width, height):
        """The screen's pixels in a box, as (width, height, bytes per line, BGRX bytes)."""
        image = self.x.XGetImage(self.d, self.root, left, top, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("the screen could not be read")
        im = image.contents
        out = (im.width, im.height, im.bytes_per_line, ctypes.string_at(im.data, im.bytes_per_line * im.height))
        im.destroy_image(ctypes.cast(image, ctypes.c_void_p))  # XDestroyImage, a macro of Xlib
        return out

    def shown(self):
        """Whether the window shows anything but black (a strip across the middle of the stage)."""
        return any(self.pixels(0, HEIGHT // 2, WIDTH, 1)[3])

    def screen(self):
        """The whole screen's pixels (kept as read: written out after the play, not in its time)."""
        return self.pixels(0, 0, WIDTH, HEIGHT)

    @staticmethod
    def write_png(pixels, path):
        """Pixels of pixels() as a PNG (24-bit colour)."""
        width, height, stride, raw = pixels
        rows = []
        for y in range(height):
            line = raw[y * stride:y * stride + width * 4]
            rgb = bytearray(width * 3)  # BGRX to RGB
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(b"\0" + bytes(rgb))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def start_xvfb():
    """An X server of the window's size on a display number of its own choosing: (process, display)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            pass_fds=[write])
    os.close(write)
    with os.fdopen(read) as told:
        number = told.readline().strip()
    if not number.isdigit():
        xvfb.wait()
        raise RuntimeError(f"Xvfb did not start (exit status {xvfb.returncode})")
    return xvfb, f":{number}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("game", metavar="GAME_DIR", help="a built game's folder (build/default/game)")
    parser.add_argument("scene", metavar="SCENE", type=int, help="the level's scene id")
    parser.add_argument("table", metavar="TABLE", help='"controls: 18+Right 28-Right ..."')
    parser.add_argument("--shots", default="", help="steps to take a screenshot at, by commas")
    parser.add_argument("--out", default="shot", help="the screenshots' path before -<step>.png")
    parser.add_argument("--limit", type=float, default=15, help="seconds of play before the level is lost")
    args = parse_args(parser)
    try:
        events = parse_table(args.table)
        shots = sorted({int(s) for s in args.shots.split(",") if s})
    except ValueError as e:
        parser.error(str(e))
    if not os.path.isfile(os.path.join(args.game, "vosk")):
        sys.exit(f"play_in_window.py: {args.game}: no built game (no vosk in it)")

    work = tempfile.mkdtemp(prefix="play-in-window-")
    xvfb = game = None
    try:
        shutil.copytree(args.game, work, dirs_exist_ok=True)
        config_path = os.path.join(work, "config", "game-config.json")
        with open(config_path) as f:
            config = json.load(f)
        config["initSceneID"] = args.scene
        with open(config_path, "w") as f:
            json.dump(config, f)
        xvfb, display = start_xvfb()
        x = X(display)
        env = dict(os.environ, DISPLAY=display)
        env.pop("SDL_VIDEODRIVER", None)
        errors = open(os.path.join(work, "stderr.txt"), "w+")
        game = subprocess.Popen(["stdbuf", "-oL", os.path.join(work, "vosk")], cwd=work, env=env,
                                stdout=subprocess.PIPE, stderr=errors, text=True, bufsize=1)
        # the trace lines with their times
        lines, seen = [], threading.Condition()

        def read():
            for line in game.stdout:
                with seen:
                    lines.append((time.monotonic(), line.rstrip("\n")))
                    seen.notify_all()
        threading.Thread(target=read, daemon=True).start()
        # the level's steps count from its first frame: the first that shows anything
        start = None
        deadline = time.monotonic() + 60
        while start is None and time.monotonic() < deadline and game.poll() is None:
            if x.shown():
                start = time.monotonic()
            else:
                time.sleep(0.002)
        if start is None:
            print(f"{args.scene}: the level never came up; the game wrote:\n" +
                  "\n".join(line for _, line in lines[-20:]), file=sys.stderr)
            return 2
        todo = [(step, 0 if not down else 1, control, down) for step, control, down in events]
        todo += [(step, 2, None, None) for step in shots]
        screens = []
        for step, kind, control, down in sorted(todo):
            wait = start + step / 100.0 - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            if kind == 2:
                screens.append((step, x.screen()))
            else:
                x.key(KEYS[control], down)
        outcome = None
        with seen:
            while outcome is None and time.monotonic() < start + args.limit + 3:
                for t, line in lines:
                    m = re.search(r": Switching to scene (\d+)$", line)
                    if m and t > start:
                        outcome = (int(m.group(1)) != args.scene, round((t - start) * 100))
                        break
                seen.wait(0.05)
        for step, pixels in screens:
            X.write_png(pixels, f"{args.out}-{step:04d}.png")
        if outcome is None:
            print(f"{args.scene} lost")
        elif outcome[0]:
            print(f"{args.scene} won at step {outcome[1]}")
        else:
            print(f"{args.scene} lost (restarted at step {outcome[1]})")
        game.terminate()
        game.wait(10)
        errors.seek(0)
        written = errors.read()
        if written:
            print("standard error:\n" + written, end="")
        return 0 if outcome and outcome[0] else 1
    except (OSError, RuntimeError) as e:
        print(f"play_in_window.py: {e}", file=sys.stderr)
        return 2
    finally:
        if game and game.poll() is None:
            game.kill()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
