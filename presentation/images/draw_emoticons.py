#!/usr/bin/env python3
"""Draws the emoticon pictures of this folder: 25 pictures of 16x16 pixels, each also at twice and
three times the size for screens with more pixels per point ("SadSmile@2x.png",
"SadSmile@3x.png"), and a 1x1 empty bitmap, 24-bit RGB PNG files on a white background. The files are committed; the build never runs
this script. Run it again after changing a drawing:

    python3 presentation/images/draw_emoticons.py [--sheet SHEET.png]

--sheet also writes every picture enlarged 8 times side by side, to look at them.
Only the standard library is used (PNG written with zlib).
"""

import math
import os
import struct
import sys
import zlib

SIZE = 16
SAMPLES = 4  # per axis, for smooth edges

WHITE = (255, 255, 255)
INK = (60, 35, 10)
FACE = (255, 206, 40)
FACE_EDGE = (190, 120, 0)
RED = (220, 30, 40)
DARK_RED = (150, 10, 20)
PINK = (255, 120, 150)
BLUE = (40, 120, 230)
LIGHT_BLUE = (110, 190, 255)
GREEN = (40, 150, 50)
SKIN = (245, 195, 140)
SKIN_EDGE = (150, 90, 40)


SCALES = (1, 2, 3)


class Canvas:
    """Drawings use 16x16 coordinates whatever the scale; scale is pixels per unit."""

    def __init__(self, width=SIZE, height=SIZE, scale=1):
        self.scale = scale
        self.width = width * scale
        self.height = height * scale
        self.pixels = [[list(WHITE) for _ in range(self.width)] for _ in range(self.height)]

    def paint(self, inside, colour):
        """Blends colour over every pixel by the share of its samples for which inside(x, y)."""
        step = 1.0 / SAMPLES
        unit = 1.0 / self.scale
        for py in range(self.height):
            for px in range(self.width):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside((px + (sx + 0.5) * step) * unit,
                                  (py + (sy + 0.5) * step) * unit):
                            hits += 1
                if hits:
                    a = hits / (SAMPLES * SAMPLES)
                    cell = self.pixels[py][px]
                    for i in range(3):
                        cell[i] = cell[i] * (1 - a) + colour[i] * a

    def rgb_rows(self):
        return [bytes(int(round(c)) for cell in row for c in cell) for row in self.pixels]


# Shapes: functions of a point that say whether it lies inside.

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def ellipse_ring(cx, cy, rx, ry, width):
    outer = ellipse(cx, cy, rx + width / 2, ry + width / 2)
    inner = ellipse(cx, cy, rx - width / 2, ry - width / 2)
    return lambda x, y: outer(x, y) and not inner(x, y)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def segment(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2

    return inside


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def arc(cx, cy, r, start, end, width):
    """Part of a circle from angle start to end, in degrees, 0 to the right, 90 downwards."""

    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > width / 2:
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360

    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


def flipped(shape):
    return lambda x, y: shape(x, SIZE - y)


# Face parts.

def face(c, colour=FACE, edge=FACE_EDGE, cx=8, cy=8, r=7.2):
    c.paint(disc(cx, cy, r), edge)
    c.paint(disc(cx, cy, r - 0.9), colour)


def eyes(c, y=6.2, left=5.6, right=10.4):
    c.paint(ellipse(left, y, 0.95, 1.35), INK)
    c.paint(ellipse(right, y, 0.95, 1.35), INK)


def smile(c, cy=8.0, r=4.2, width=1.1):
    c.paint(arc(8, cy, r, 25, 155, width), INK)


def frown(c):
    c.paint(arc(8, 14.2, 3.6, 215, 325, 1.1), INK)


def closed_eye(c, cx, cy):
    c.paint(arc(cx, cy + 1.0, 1.5, 200, 340, 0.9), INK)


def amused(c):
    face(c)
    eyes(c)
    smile(c)


def ablush(c):
    face(c)
    # eyes cast down and rosy cheeks
    c.paint(arc(5.6, 5.6, 1.4, 20, 160, 0.9), INK)
    c.paint(arc(10.4, 5.6, 1.4, 20, 160, 0.9), INK)
    c.paint(ellipse(3.9, 9.3, 1.6, 1.0), PINK)
    c.paint(ellipse(12.1, 9.3, 1.6, 1.0), PINK)
    c.paint(arc(8, 8.6, 2.6, 40, 140, 1.0), INK)


def angel(c):
    face(c, cy=9.2, r=6.4)
    c.paint(ellipse_ring(8, 2.0, 4.6, 1.3, 1.2), LIGHT_BLUE)
    c.paint(ellipse(6.0, 8.2, 0.85, 1.15), INK)
    c.paint(ellipse(10.0, 8.2, 0.85, 1.15), INK)
    c.paint(arc(8, 9.6, 3.3, 30, 150, 1.0), INK)


def badill(c):
    face(c, colour=(175, 215, 90), edge=(90, 130, 30))
    c.paint(segment(4.6, 4.8, 6.8, 6.6, 0.9), INK)
    c.paint(segment(4.6, 6.6, 6.8, 4.8, 0.9), INK)
    c.paint(segment(9.2, 4.8, 11.4, 6.6, 0.9), INK)
    c.paint(segment(9.2, 6.6, 11.4, 4.8, 0.9), INK)
    c.paint(polyline([(4.3, 11.2), (5.6, 10.0), (6.9, 11.2), (8.2, 10.0),
                      (9.5, 11.2), (10.8, 10.0), (11.9, 11.2)], 0.9), INK)


def brick(c):
    body = rect(0.8, 3.5, 15.2, 12.5)
    c.paint(body, (120, 40, 20))
    c.paint(rect(1.5, 4.2, 14.5, 11.8), (190, 75, 45))
    mortar = (235, 220, 200)
    c.paint(rect(1.5, 7.6, 14.5, 8.4), mortar)
    for x in (5.8, 10.2):
        c.paint(rect(x - 0.4, 4.2, x + 0.4, 7.6), mortar)
    for x in (3.6, 8.0, 12.4):
        c.paint(rect(x - 0.4, 8.4, x + 0.4, 11.8), mortar)


def clever(c):
    face(c)
    c.paint(ring(5.3, 6.6, 2.0, 0.9), INK)
    c.paint(ring(10.7, 6.6, 2.0, 0.9), INK)
    c.paint(segment(7.2, 6.4, 8.8, 6.4, 0.8), INK)
    c.paint(disc(5.3, 6.6, 0.8), INK)
    c.paint(disc(10.7, 6.6, 0.8), INK)
    c.paint(arc(8, 8.8, 3.0, 30, 150, 1.0), INK)


def coffee(c):
    brown = (120, 70, 30)
    c.paint(ring(12.2, 10.0, 2.0, 1.2), brown)
    c.paint(polygon([(2.5, 6.5), (12.5, 6.5), (11.5, 14.0), (3.5, 14.0)]), brown)
    c.paint(polygon([(3.6, 7.4), (11.4, 7.4), (11.0, 8.6), (4.0, 8.6)]), (70, 35, 10))
    c.paint(rect(1.5, 14.2, 13.5, 15.2), (160, 160, 160))
    steam = (150, 150, 150)
    for x in (5.0, 8.5):
        c.paint(polyline([(x, 5.4), (x - 0.9, 4.0), (x, 2.6), (x - 0.9, 1.2)], 0.8), steam)


def crying(c):
    face(c)
    eyes(c)
    frown(c)
    c.paint(ellipse(4.6, 9.6, 0.9, 1.5), BLUE)
    c.paint(ellipse(11.4, 9.6, 0.9, 1.5), BLUE)
    c.paint(ellipse(4.6, 12.4, 0.7, 1.0), LIGHT_BLUE)


def donotchat(c):
    face(c)
    eyes(c)
    c.paint(segment(4.3, 10.8, 11.7, 10.8, 1.0), INK)
    for x in (5.2, 6.8, 8.4, 10.0):
        c.paint(segment(x, 9.8, x, 11.8, 0.6), INK)
    c.paint(rect(10.6, 9.6, 12.2, 12.0), (150, 150, 160))


def doubting(c):
    face(c)
    eyes(c, y=6.6)
    c.paint(segment(4.2, 4.2, 7.0, 4.2, 0.9), INK)
    c.paint(arc(10.4, 5.2, 2.0, 200, 340, 0.9), INK)
    c.paint(segment(6.0, 11.0, 11.0, 10.0, 1.0), INK)


def thumb_up():
    """A fist with the thumb raised, as one shape."""
    fist = union(rect(4.0, 7.0, 12.6, 14.4), disc(4.8, 7.8, 0.8), disc(11.8, 13.6, 0.8))
    thumb = union(rect(4.4, 2.4, 7.6, 8.0), disc(6.0, 2.6, 1.6))
    return union(fist, thumb)


def thumb_details():
    lines = [segment(7.8, y, 12.4, y, 0.55) for y in (9.2, 11.0, 12.8)]
    return union(segment(7.6, 7.2, 7.6, 14.2, 0.55), *lines)


def draw_thumb(c, down):
    hand = thumb_up()
    details = thumb_details()
    if down:
        hand, details = flipped(hand), flipped(details)
    # the outline is the hand grown by about a pixel
    outline = lambda x, y: any(hand(x + dx, y + dy) for dx, dy in
                               ((0.7, 0), (-0.7, 0), (0, 0.7), (0, -0.7)))
    c.paint(outline, SKIN_EDGE)
    c.paint(hand, SKIN)
    c.paint(details, SKIN_EDGE)
    cuff = rect(12.8, 7.2, 15.2, 14.6)
    c.paint(flipped(cuff) if down else cuff, BLUE)


def fingerdown(c):
    draw_thumb(c, down=True)


def fingerup(c):
    draw_thumb(c, down=False)


def heart_shape(cx=8.0, cy=8.6, scale=6.2):
    def inside(x, y):
        u = (x - cx) / scale * 1.25
        v = -(y - cy) / scale * 1.25
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0

    return inside


def heart(c):
    c.paint(heart_shape(scale=6.6), DARK_RED)
    c.paint(heart_shape(scale=5.6), RED)
    c.paint(ellipse(5.6, 5.6, 1.1, 0.8), (255, 140, 140))


def hello(c):
    face(c, cx=7.4, cy=8.6, r=6.8)
    # sunglasses
    c.paint(segment(2.6, 6.4, 12.0, 6.4, 0.8), INK)
    c.paint(ellipse(5.0, 7.3, 1.9, 1.4), INK)
    c.paint(ellipse(9.8, 7.3, 1.9, 1.4), INK)
    c.paint(arc(7.4, 8.8, 3.4, 30, 150, 1.0), INK)
    # a raised, waving hand
    palm = union(ellipse(13.4, 4.0, 1.9, 2.2), rect(12.6, 5.0, 14.2, 7.6))
    c.paint(lambda x, y: palm(x + 0.6, y) or palm(x - 0.6, y) or palm(x, y + 0.6)
            or palm(x, y - 0.6), SKIN_EDGE)
    c.paint(palm, SKIN)
    c.paint(arc(13.4, 4.0, 3.2, 250, 290, 0.6), SKIN_EDGE)


def laughing(c):
    face(c)
    c.paint(arc(5.6, 6.6, 1.5, 200, 340, 1.0), INK)
    c.paint(arc(10.4, 6.6, 1.5, 200, 340, 1.0), INK)
    mouth = lambda x, y: disc(8, 8.6, 4.4)(x, y) and y >= 8.6
    c.paint(mouth, DARK_RED)
    c.paint(lambda x, y: mouth(x, y) and y <= 9.9, WHITE)
    c.paint(ellipse(8, 12.0, 2.2, 0.9), (240, 100, 110))


def lips(c):
    upper = union(ellipse(5.6, 6.9, 3.6, 2.3), ellipse(10.4, 6.9, 3.6, 2.3))
    notch = polygon([(6.8, 3.8), (9.2, 3.8), (8.0, 6.4)])
    lower = ellipse(8.0, 10.2, 6.4, 3.0)
    shape = union(minus(upper, notch), lower)
    c.paint(lambda x, y: any(shape(x + dx, y + dy) for dx, dy in
                             ((0.6, 0), (-0.6, 0), (0, 0.6), (0, -0.6))), DARK_RED)
    c.paint(shape, RED)
    c.paint(polyline([(2.2, 8.8), (5.0, 9.1), (8.0, 8.5), (11.0, 9.1), (13.8, 8.8)], 0.7),
            DARK_RED)
    c.paint(ellipse(9.6, 11.0, 1.6, 0.6), (255, 150, 150))


def martini(c):
    glass = (110, 110, 130)
    c.paint(polygon([(1.5, 2.0), (14.5, 2.0), (8.0, 9.2)]), glass)
    c.paint(polygon([(3.0, 2.9), (13.0, 2.9), (8.0, 8.2)]), (200, 235, 250))
    c.paint(polygon([(4.0, 4.4), (12.0, 4.4), (8.0, 8.2)]), LIGHT_BLUE)
    c.paint(segment(8.0, 8.8, 8.0, 14.0, 1.0), glass)
    c.paint(segment(4.8, 14.4, 11.2, 14.4, 1.2), glass)
    c.paint(segment(12.6, 0.6, 8.4, 6.0, 0.6), (130, 80, 40))
    c.paint(disc(9.6, 4.8, 1.6), GREEN)
    c.paint(disc(9.3, 4.5, 0.6), RED)


def rose(c):
    c.paint(segment(8.0, 8.0, 8.6, 15.4, 1.2), GREEN)
    c.paint(polygon([(8.3, 11.6), (12.8, 9.6), (11.4, 12.6)]), GREEN)
    c.paint(polygon([(8.1, 13.0), (3.6, 11.0), (5.0, 14.0)]), GREEN)
    c.paint(ellipse(8.0, 5.2, 4.6, 4.2), DARK_RED)
    c.paint(ellipse(8.0, 5.0, 3.8, 3.4), RED)
    c.paint(arc(8.0, 5.0, 2.2, 140, 40, 0.8), DARK_RED)
    c.paint(arc(8.6, 4.6, 1.0, 180, 90, 0.7), DARK_RED)
    c.paint(polygon([(3.8, 3.0), (6.0, 0.8), (7.0, 3.0)]), RED)
    c.paint(polygon([(12.2, 3.0), (10.0, 0.8), (9.0, 3.0)]), RED)


def sad(c):
    face(c)
    eyes(c)
    frown(c)


def surprised(c):
    face(c)
    for x in (5.4, 10.6):
        c.paint(ellipse(x, 5.8, 1.6, 1.9), WHITE)
        c.paint(ellipse_ring(x, 5.8, 1.6, 1.9, 0.6), INK)
        c.paint(disc(x, 6.1, 0.8), INK)
    c.paint(ellipse(8, 11.0, 1.8, 2.2), DARK_RED)
    c.paint(ellipse_ring(8, 11.0, 1.8, 2.2, 0.8), INK)


def thoughtful(c):
    face(c, cx=7.0, cy=9.0, r=6.6)
    c.paint(ellipse(4.8, 7.0, 0.9, 1.3), INK)
    c.paint(ellipse(9.2, 7.0, 0.9, 1.3), INK)
    c.paint(disc(5.0, 6.5, 0.35), WHITE)
    c.paint(disc(9.4, 6.5, 0.35), WHITE)
    c.paint(segment(4.6, 11.8, 9.6, 10.6, 1.0), INK)
    c.paint(disc(13.2, 3.4, 1.2), (110, 110, 135))
    c.paint(disc(14.8, 1.2, 0.8), (110, 110, 135))


def tongueout(c):
    face(c)
    eyes(c)
    c.paint(segment(4.6, 9.8, 11.4, 9.8, 1.0), INK)
    tongue = lambda x, y: ellipse(9.0, 11.4, 2.0, 2.6)(x, y) and y >= 9.9
    c.paint(tongue, (200, 50, 80))
    c.paint(lambda x, y: ellipse(9.0, 11.4, 1.4, 2.0)(x, y) and y >= 10.2, (255, 110, 140))
    c.paint(segment(9.0, 10.4, 9.0, 12.6, 0.5), (200, 50, 80))


def wicked(c):
    horn = (120, 0, 10)
    c.paint(polygon([(2.2, 0.6), (3.4, 5.6), (6.2, 3.4)]), horn)
    c.paint(polygon([(13.8, 0.6), (12.6, 5.6), (9.8, 3.4)]), horn)
    face(c, colour=(225, 45, 35), edge=(120, 0, 10), cy=8.8, r=6.9)
    c.paint(segment(3.8, 5.4, 7.0, 7.0, 1.0), INK)
    c.paint(segment(12.2, 5.4, 9.0, 7.0, 1.0), INK)
    c.paint(disc(5.8, 7.8, 0.9), (255, 230, 0))
    c.paint(disc(10.2, 7.8, 0.9), (255, 230, 0))
    c.paint(arc(8, 7.2, 5.0, 40, 140, 1.1), INK)
    c.paint(polygon([(5.4, 11.0), (6.4, 11.8), (6.6, 10.8)]), WHITE)
    c.paint(polygon([(10.6, 11.0), (9.6, 11.8), (9.4, 10.8)]), WHITE)


def wink(c):
    face(c)
    c.paint(ellipse(5.6, 6.2, 0.95, 1.35), INK)
    c.paint(polyline([(8.9, 6.6), (10.4, 5.6), (11.9, 6.6)], 0.9), INK)
    c.paint(arc(8, 7.4, 4.4, 30, 150, 1.1), INK)


def yawn(c):
    face(c, cx=7.4, cy=8.6, r=6.8)
    c.paint(segment(3.6, 6.4, 6.4, 6.8, 0.9), INK)
    c.paint(segment(8.4, 6.8, 11.2, 6.4, 0.9), INK)
    c.paint(ellipse(7.4, 11.0, 2.0, 2.6), DARK_RED)
    c.paint(ellipse_ring(7.4, 11.0, 2.0, 2.6, 0.8), INK)
    z = polyline([(11.8, 0.8), (14.8, 0.8), (11.8, 3.8), (14.8, 3.8)], 0.8)
    c.paint(z, BLUE)


PICTURES = [
    ("AmusedSmile", amused),
    ("AblushSmile", ablush),
    ("AngelSmile", angel),
    ("BadillSmile", badill),
    ("BrickSmile", brick),
    ("CleverSmile", clever),
    ("CoffeeSmile", coffee),
    ("CryingSmile", crying),
    ("DonotchatSmile", donotchat),
    ("DoubtingSmile", doubting),
    ("FingerdownSmile", fingerdown),
    ("FingerupSmile", fingerup),
    ("HeartSmile", heart),
    ("HelloSmile", hello),
    ("LaughingSmile", laughing),
    ("LipsSmile", lips),
    ("MartiniSmile", martini),
    ("RoseSmile", rose),
    ("SadSmile", sad),
    ("SurprisedSmile", surprised),
    ("ThoughtfulSmile", thoughtful),
    ("TongueoutSmile", tongueout),
    ("WickedSmile", wicked),
    ("WinkSmile", wink),
    ("YawnSmile", yawn),
]


def png_bytes(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(path, width, height, rows):
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rows))


def contact_sheet(canvases, scale=8, columns=5, gap=8):
    rows_of_cells = (len(canvases) + columns - 1) // columns
    width = columns * (SIZE * scale + gap) + gap
    height = rows_of_cells * (SIZE * scale + gap) + gap
    sheet = [bytearray(b"\xc8" * (width * 3)) for _ in range(height)]
    for index, canvas in enumerate(canvases):
        ox = gap + (index % columns) * (SIZE * scale + gap)
        oy = gap + (index // columns) * (SIZE * scale + gap)
        for y, row in enumerate(canvas.rgb_rows()):
            for x in range(SIZE):
                pixel = row[3 * x:3 * x + 3]
                for sy in range(scale):
                    line = sheet[oy + y * scale + sy]
                    start = 3 * (ox + x * scale)
                    line[start:start + 3 * scale] = pixel * scale
    return width, height, [bytes(r) for r in sheet]


def main(argv):
    folder = os.path.dirname(os.path.abspath(__file__))
    canvases = []
    for name, draw in PICTURES:
        for scale in SCALES:
            canvas = Canvas(scale=scale)
            draw(canvas)
            suffix = "" if scale == 1 else "@%dx" % scale
            write(os.path.join(folder, name + suffix + ".png"), canvas.width, canvas.height,
                  canvas.rgb_rows())
            if scale == 1:
                canvases.append(canvas)
    write(os.path.join(folder, "EmptyBitmap.png"), 1, 1, [bytes(WHITE)])
    if len(argv) == 3 and argv[1] == "--sheet":
        write(argv[2], *contact_sheet(canvases))
    elif len(argv) != 1:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
