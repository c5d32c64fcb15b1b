#!/usr/bin/env python3
"""Makes the HUD's sprites under assets/sprites/: white shapes on transparency, which the UI
tints with each image's colour. Pure python3: shapes are signed distances, sampled 4 x 4 times
a pixel for smooth edges, and written as 8-bit RGBA PNGs with unfiltered rows.

    python3 tools/icons/make_icons.py            # remakes every sprite
"""

import math
import os
import struct
import zlib

SIZE = 128
SAMPLES = 4
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "sprites")


# [SECTION] Shapes: each gives the signed distance from a point (pixels, y up) to its edge,
# negative inside.

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def box(x0, y0, x1, y1, round_=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - round_, (y1 - y0) / 2 - round_

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - round_
    return d


def polygon(points):
    """A convex polygon, its points counter-clockwise."""
    edges = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        length = math.hypot(bx - ax, by - ay)
        edges.append((ax, ay, (by - ay) / length, -(bx - ax) / length))

    def d(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


# [SECTION] The sprites: (name, [(shape, grey, alpha), ...]) drawn in order, later over earlier.

def fire():
    # A cartridge pointing up: a rounded tip over a case with a rim.
    tip = union(circle(64, 84, 18), box(46, 56, 82, 86))
    case = box(44, 22, 84, 58, 3)
    rim = box(40, 16, 88, 26, 3)
    return [(union(tip, case, rim), 255, 255),
            (box(46, 56, 82, 60), 160, 255)]


def zoom():
    # Binoculars: two barrels and a bridge, lenses left clear.
    left, right = circle(42, 54, 26), circle(86, 54, 26)
    bridge = box(54, 62, 74, 84, 6)
    tops = union(box(28, 64, 56, 96, 8), box(72, 64, 100, 96, 8))
    body = union(left, right, bridge, tops)
    lenses = union(circle(42, 54, 15), circle(86, 54, 15))
    return [(cut(body, lenses), 255, 255)]


def thermal():
    # A thermometer: a tube with a bulb, its mercury cut out of the glass, and ticks.
    glass = union(box(52, 40, 76, 112, 12), circle(64, 34, 22))
    bore = union(box(59, 40, 69, 104, 5), circle(64, 34, 13))
    mercury = union(box(60, 34, 68, 80, 4), circle(64, 34, 11))
    ticks = union(*(box(80, y, 96, y + 5, 2) for y in (60, 74, 88, 102)))
    return [(cut(glass, bore), 255, 255), (mercury, 255, 255), (ticks, 255, 255)]


def pause():
    return [(union(box(36, 28, 56, 100, 5), box(72, 28, 92, 100, 5)), 255, 255)]


def crosshair():
    # Four ticks round a gap and a dot, each white on a dark outline so it reads on sky and ground.
    ticks = union(box(61, 82, 67, 118, 2), box(61, 10, 67, 46, 2),
                  box(10, 61, 46, 67, 2), box(82, 61, 118, 67, 2))
    dot = circle(64, 64, 4)
    shape = union(ticks, dot)
    outline = lambda x, y: shape(x, y) - 3
    return [(outline, 0, 140), (shape, 255, 255)]


def disc():
    # A button's face: a circle in the image's own colour, edged by a darker rim.
    return [(circle(64, 64, 62), 255, 255), (ring(64, 64, 58, 6), 170, 255)]


SPRITES = {
    "IconFire": fire,
    "IconZoom": zoom,
    "IconThermal": thermal,
    "IconPause": pause,
    "Crosshair": crosshair,
    "HudDisc": disc,
}


# [SECTION] Rasterising and writing

def coverage(shape, px, py):
    inside = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if shape(x, y) <= 0:
                inside += 1
    return inside / (SAMPLES * SAMPLES)


def render(layers):
    rows = []
    for row in range(SIZE):
        py = SIZE - 1 - row  # PNG rows start at the top; shapes have y up.
        line = bytearray()
        for px in range(SIZE):
            grey, alpha = 0.0, 0.0
            for shape, g, a in layers:
                # Cheap rejection: far outside the shape nothing is covered.
                if shape(px + 0.5, py + 0.5) > 2:
                    continue
                cover = coverage(shape, px, py) * a / 255
                # "Over" compositing of a grey layer.
                out = cover + alpha * (1 - cover)
                if out > 0:
                    grey = (g * cover + grey * alpha * (1 - cover)) / out
                alpha = out
            v = int(round(grey))
            line += bytes((v, v, v, int(round(alpha * 255))))
        rows.append(bytes(line))
    return rows


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in SPRITES.items():
        path = os.path.join(OUT, name + ".png")
        write_png(path, render(make()))
        print(os.path.normpath(path))


if __name__ == "__main__":
    main()
