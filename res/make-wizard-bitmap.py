#!/usr/bin/env python3
"""Draws the wizard picture (resource 132): 130 x 164 pixels, 24 bits per pixel.

A night-blue to teal gradient with a soft glow, the Quendo "Q", and an arrow pointing down
from it into a parcel: the application going into its box on the machine. Pure Python, no imaging
library: every pixel is computed with 4 x 4 supersampling so that the edges are smooth.

Usage: make-wizard-bitmap.py [--scale N/D] [output.bmp]   (default: wizard.bmp beside this script)
The output is committed; run this again after changing the drawing.

--scale draws the same picture N/D times as large (3/2: 195 x 246, the size at 144 DPI; 2/1:
260 x 328, at 192 DPI). The installer carries only the 96-DPI picture and resamples it for other
DPIs (docs/benchmarks.md compares the two); these larger drawings are the reference for that.
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 130, 164
SAMPLES = 4

TOP = (12, 36, 72)
BOTTOM = (24, 118, 132)
GLOW = (120, 200, 210)
WHITE = (250, 252, 255)
PARCEL_LIGHT = (244, 200, 120)
PARCEL_SIDE = (214, 160, 84)
PARCEL_TOP = (252, 222, 160)
TAPE = (176, 112, 52)

RING_CENTRE = (65.0, 56.0)
RING_RADIUS = 27.0
RING_WIDTH = 7.0


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background(x, y):
    colour = mix(TOP, BOTTOM, y / HEIGHT)
    # A soft glow behind the ring.
    d = math.hypot(x - RING_CENTRE[0], y - RING_CENTRE[1])
    glow = max(0.0, 1.0 - d / 70.0) ** 2 * 0.45
    colour = mix(colour, GLOW, glow)
    # Faint diagonal bands, like light through a window.
    band = (math.sin((x + y) * 0.09) + 1.0) / 2.0
    return mix(colour, (255, 255, 255), band * 0.035)


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def ring(x, y):
    d = math.hypot(x - RING_CENTRE[0], y - RING_CENTRE[1])
    return abs(d - RING_RADIUS) <= RING_WIDTH / 2


def segment(x, y, start, end, half_width):
    vx, vy = end[0] - start[0], end[1] - start[1]
    length = math.hypot(vx, vy)
    ux, uy = vx / length, vy / length
    px, py = x - start[0], y - start[1]
    along = px * ux + py * uy
    return 0.0 <= along <= length and abs(-px * uy + py * ux) <= half_width


def tail(x, y):
    # The stroke of the "Q", crossing the ring at its lower right.
    cx, cy = RING_CENTRE
    return segment(x, y, (cx + 8.0, cy + 8.0), (cx + 26.0, cy + 28.0), 3.8)


def arrow(x, y):
    # An arrow between the ring and the parcel, pointing down into it.
    cx = RING_CENTRE[0]
    if segment(x, y, (cx, 96.0), (cx, 106.0), 2.6):
        return True
    return inside_polygon(x, y, [(cx - 7.5, 105.0), (cx + 7.5, 105.0), (cx, 114.0)])


def parcel(x, y):
    """The colour of the parcel at (x, y), or None outside it (an isometric box)."""
    cx, top, half, depth, height = 65.0, 118.0, 24.0, 10.0, 24.0
    lid = [(cx, top), (cx + half, top + depth), (cx, top + 2 * depth), (cx - half, top + depth)]
    left = [(cx - half, top + depth), (cx, top + 2 * depth), (cx, top + 2 * depth + height),
            (cx - half, top + depth + height)]
    right = [(cx, top + 2 * depth), (cx + half, top + depth), (cx + half, top + depth + height),
             (cx, top + 2 * depth + height)]
    if inside_polygon(x, y, lid):
        # The tape across the lid.
        if abs((x - cx) * depth / half - (y - top - depth)) < 1.6:
            return TAPE
        return PARCEL_TOP
    if inside_polygon(x, y, left):
        return PARCEL_LIGHT
    if inside_polygon(x, y, right):
        return PARCEL_SIDE
    return None


def shade(x, y):
    colour = background(x, y)
    box = parcel(x, y)
    if box is not None:
        colour = box
    if ring(x, y) or tail(x, y) or arrow(x, y):
        colour = WHITE
    return colour


def render(width=WIDTH, height=HEIGHT, scale=1.0):
    rows = []
    step = 1.0 / SAMPLES
    for py in range(height):
        row = []
        for px in range(width):
            total = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shade((px + (sx + 0.5) * step) / scale, (py + (sy + 0.5) * step) / scale)
                    for i in range(3):
                        total[i] += c[i]
            n = SAMPLES * SAMPLES
            row.append(tuple(min(255, max(0, int(round(t / n)))) for t in total))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) & ~3
    image_size = stride * height
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + image_size, 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 2835, 2835, 0, 0)
    data = bytearray()
    for row in reversed(rows):  # bottom-up, blue-green-red
        for r, g, b in row:
            data += bytes((b, g, r))
        data += b"\0" * (stride - width * 3)
    with open(path, "wb") as out:
        out.write(header + info + bytes(data))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    arguments = sys.argv[1:]
    numerator, denominator = 1, 1
    if arguments[:1] == ["--scale"] and len(arguments) > 1:
        numerator, denominator = (int(part) for part in arguments[1].split("/"))
        arguments = arguments[2:]
    path = arguments[0] if arguments else os.path.join(here, "wizard.bmp")
    write_bmp(path, render(WIDTH * numerator // denominator, HEIGHT * numerator // denominator,
                           numerator / denominator))


if __name__ == "__main__":
    main()
