#!/usr/bin/env python3
"""Draws the log console's icons and writes them as PNG files.

    tools/icons/make_console_icons.py [output folder]   (default: games/shooter/content/Resources/Image)

Each icon is a few flat shapes (circles, a triangle, strokes, a rounded square) rasterised at 64 x 64
with 4 x 4 supersampling, so the edges are smooth. Only the standard library is used; the output is
committed, so building the game needs no generator.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        nx = min(max(x, x0 + r), x1 - r)
        ny = min(max(y, y0 + r), y1 - r)
        return (x - nx) ** 2 + (y - ny) ** 2 <= r * r
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def triangle(points, rounding):
    (ax, ay), (bx, by), (cx, cy) = points

    def edge(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        d1 = edge(ax, ay, bx, by, x, y)
        d2 = edge(bx, by, cx, cy, x, y)
        d3 = edge(cx, cy, ax, ay, x, y)
        if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
            return True
        return any(segment(*p, *q, rounding)(x, y) for p, q in (((ax, ay), (bx, by)), ((bx, by), (cx, cy)), ((cx, cy), (ax, ay))))
    return inside


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def render(layers):
    """layers: (shape, (r, g, b, a)) from bottom to top."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = (0, 0, 0, 0)
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [min(255, round(acc[i] / acc[3])) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


WHITE = (255, 255, 255, 255)
BLUE = (52, 120, 220, 255)
RED = (214, 58, 52, 255)
YELLOW = (240, 184, 40, 255)
DARK = (40, 36, 30, 255)
GREY = (200, 204, 210, 255)
GREEN = (70, 190, 90, 255)

ICONS = {
    "info": [
        (circle(32, 32, 28), BLUE),
        (circle(32, 18, 4.5), WHITE),
        (segment(32, 29, 32, 47, 8), WHITE),
    ],
    "error": [
        (circle(32, 32, 28), RED),
        (segment(21, 21, 43, 43, 7), WHITE),
        (segment(43, 21, 21, 43, 7), WHITE),
    ],
    "warning": [
        (triangle(((32, 7), (59, 55), (5, 55)), 6), YELLOW),
        (segment(32, 22, 32, 38, 7), DARK),
        (circle(32, 47, 4), DARK),
    ],
    "checkbox_false": [
        (minus(rounded_rect(6, 6, 58, 58, 9), rounded_rect(12, 12, 52, 52, 5)), GREY),
    ],
    "checkbox_true": [
        (minus(rounded_rect(6, 6, 58, 58, 9), rounded_rect(12, 12, 52, 52, 5)), GREY),
        (segment(18, 33, 28, 44, 7), GREEN),
        (segment(28, 44, 47, 20, 7), GREEN),
    ],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "games", "shooter", "content", "Resources", "Image")
    os.makedirs(out, exist_ok=True)
    for name, layers in ICONS.items():
        path = os.path.join(out, name + ".png")
        write_png(path, render(layers))
        print(path)


if __name__ == "__main__":
    main()
