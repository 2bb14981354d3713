#!/usr/bin/env python3
"""Draws the messenger's 48x48 application icon, quillo.png, for the desktop's menu: a blue
speech bubble holding a white letter Q. Only the standard library is used and the output is the
same on every run, so the committed picture can be checked against this script. Run it from
anywhere; it writes next to itself (or to the path given as its first argument), at 48x48 or at
the size given as the second argument (the same drawing scaled, for the desktop's icon theme)."""
import math
import os
import struct
import sys
import zlib

DRAWN_SIZE = 48  # the coordinates below are in a 48x48 square
SIZE = DRAWN_SIZE
SAMPLES = 4  # per axis, for smooth edges
BUBBLE = (35, 118, 206)
BUBBLE_EDGE = (20, 72, 140)
LETTER = (255, 255, 255)


def inside_bubble(x, y):
    """The bubble: a rounded rectangle with a tail at its lower left."""
    left, top, right, bottom, radius = 4.0, 5.0, 44.0, 36.0, 9.0
    qx = max(left + radius - x, 0.0, x - (right - radius))
    qy = max(top + radius - y, 0.0, y - (bottom - radius))
    if left <= x <= right and top <= y <= bottom and math.hypot(qx, qy) <= radius:
        return True
    # The tail: a triangle from the bubble's lower edge down to the left.
    ax, ay, bx, by, cx, cy = 12.0, 34.0, 23.0, 34.0, 8.0, 44.0
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def inside_letter(x, y):
    """A Q: a ring with a short stroke through its lower right."""
    cx, cy = 24.0, 20.5
    distance = math.hypot((x - cx) / 1.08, y - cy)
    if 7.0 <= distance <= 11.0:
        return True
    ax, ay, bx, by = 26.0, 23.5, 34.0, 31.5
    ex, ey = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
    return math.hypot(x - ax - ex * t, y - ay - ey * t) <= 2.2


def pixel(px, py):
    """Red, green, blue, alpha of one pixel, averaged over its samples."""
    totals = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) * DRAWN_SIZE / SIZE
            y = (py + (sy + 0.5) / SAMPLES) * DRAWN_SIZE / SIZE
            if not inside_bubble(x, y):
                continue
            if inside_letter(x, y):
                colour = LETTER
            elif not inside_bubble(x - 1.2, y) or not inside_bubble(x + 1.2, y) or \
                    not inside_bubble(x, y - 1.2) or not inside_bubble(x, y + 1.2):
                colour = BUBBLE_EDGE
            else:
                colour = BUBBLE
            for i in range(3):
                totals[i] += colour[i]
            totals[3] += 255
    count = SAMPLES * SAMPLES
    alpha = totals[3] / count
    if alpha == 0:
        return (0, 0, 0, 0)
    covered = totals[3] / 255
    return tuple(round(totals[i] / covered) for i in range(3)) + (round(alpha),)


def png_bytes(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(value for p in row for value in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    global SIZE
    if len(sys.argv) > 2:
        SIZE = int(sys.argv[2])
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 "quillo.png")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(target, "wb") as out:
        out.write(png_bytes(rows))


if __name__ == "__main__":
    main()
