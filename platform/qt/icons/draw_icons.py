#!/usr/bin/env python3
"""Draws the program's 16x16 icons: the status icons 230..276 and the group bitmaps 280..296,
each also at twice and three times the size ("icon_231@2x.png", "icon_231@3x.png") for screens
with more pixels per point; the shapes are distance functions, so every size is drawn sharp.

Each service has a shape (ICQ flower, AOL triangle, MSN rounded square, Yahoo diamond, Jabber
circle, Google Talk speech bubble); the fill colour and a small white mark tell the status.
Group bitmaps are folders in the service's colour, closed and open. Run it from anywhere; the PNG
files are written next to this script. Only the standard library is used and the output is the
same on every run, so the committed files can be checked against it.
"""
import math
import os
import struct
import zlib

SIZE = 16
SAMPLES = 4  # per axis, for smooth edges

# ---- colours ----
OFFLINE = (150, 150, 150)
ONLINE = (46, 179, 68)
BUSY = (217, 54, 54)
FREE_FOR_CHAT = (24, 200, 96)
NOT_AVAILABLE = (232, 112, 40)
AWAY = (240, 180, 10)
INVISIBLE_FILL = (246, 246, 246)
WHITE = (255, 255, 255)
BLOCK_RED = (210, 20, 20)

STATUS_COLOURS = {
    0: OFFLINE, 1: ONLINE, 2: BUSY, 3: FREE_FOR_CHAT, 4: NOT_AVAILABLE, 5: AWAY, 6: INVISIBLE_FILL,
}


def darker(colour, factor=0.62):
    return tuple(int(c * factor) for c in colour)


# ---- signed distance functions (negative inside), coordinates in pixels ----
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_box(cx, cy, half_w, half_h, radius):
    def sdf(x, y):
        qx = abs(x - cx) - half_w + radius
        qy = abs(y - cy) - half_h + radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return sdf


def polygon(points):
    def sdf(x, y):
        d = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -d if inside else d
    return sdf


def segment(ax, ay, bx, by, half_width):
    def sdf(x, y):
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        return math.hypot(wx - ex * t, wy - ey * t) - half_width
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def flower():
    petals = [circle(8 + 4.4 * math.sin(a), 8 - 4.4 * math.cos(a), 3.1)
              for a in (2 * math.pi * k / 5 for k in range(5))]
    return union(circle(8, 8, 3.4), *petals)


SHAPES = {
    "icq": flower(),
    "aol": polygon([(8, 1.2), (14.8, 14.2), (1.2, 14.2)]),
    "msn": rounded_box(8, 8, 6.6, 6.6, 2.6),
    "yahoo": polygon([(8, 0.8), (15.2, 8), (8, 15.2), (0.8, 8)]),
    "jabber": circle(8, 8, 6.8),
    "google": union(circle(8.6, 7.2, 6.2), polygon([(2.4, 15.4), (3.6, 9.0), (8.0, 12.4)])),
}

# Marks sit around the centre of each shape (the AOL triangle's centre is lower).
MARK_CENTRE = {"icq": (8, 8), "aol": (8, 9.6), "msn": (8, 8), "yahoo": (8, 8),
               "jabber": (8, 8), "google": (8.6, 7.2)}


def status_mark(status, cx, cy):
    w = 0.85
    if status == 2:  # busy: a bar
        return segment(cx - 3, cy, cx + 3, cy, w)
    if status == 3:  # free for chat: a plus
        return union(segment(cx - 3, cy, cx + 3, cy, w), segment(cx, cy - 3, cx, cy + 3, w))
    if status == 4:  # not available: a cross
        return union(segment(cx - 2.4, cy - 2.4, cx + 2.4, cy + 2.4, w),
                     segment(cx - 2.4, cy + 2.4, cx + 2.4, cy - 2.4, w))
    if status == 5:  # away: clock hands
        return union(segment(cx, cy, cx, cy - 3.2, w), segment(cx, cy, cx + 2.6, cy, w))
    return None


# ---- rendering ----
SCALES = (1, 2, 3)
scale = 1  # the size being drawn: pixels per 16x16 unit


def coverage(sdf, px, py, inset=0.0):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / scale
            y = (py + (sy + 0.5) / SAMPLES) / scale
            if sdf(x, y) < -inset:
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def over(dst, colour, alpha):
    """Paints colour with alpha over the premultiplied-free RGBA pixel dst."""
    if alpha <= 0:
        return dst
    r, g, b, a = dst
    out_a = alpha + a * (1 - alpha)
    if out_a == 0:
        return (0, 0, 0, 0)
    mix = [(colour[i] * alpha + (r, g, b)[i] * a * (1 - alpha)) / out_a for i in range(3)]
    return (mix[0], mix[1], mix[2], out_a)


def render(layers):
    """layers: list of (sdf, colour, inset, clip_sdf) painted in order."""
    pixels = []
    for py in range(SIZE * scale):
        row = []
        for px in range(SIZE * scale):
            dst = (0.0, 0.0, 0.0, 0.0)
            for sdf, colour, inset, clip in layers:
                if clip is not None:
                    shape = (lambda s, c: (lambda x, y: max(s(x, y), c(x, y))))(sdf, clip)
                else:
                    shape = sdf
                dst = over(dst, colour, coverage(shape, px, py, inset))
            row.append(tuple(int(round(v)) for v in dst[:3]) + (int(round(dst[3] * 255)),))
        pixels.append(row)
    return pixels


def outlined(shape, fill, edge):
    # The edge colour everywhere inside, the fill one pixel further in.
    return [(shape, edge, 0.0, None), (shape, fill, 1.05, None)]


def status_icon(service, status, blocked=False):
    shape = SHAPES[service]
    fill = STATUS_COLOURS[status]
    edge = (120, 120, 120) if status == 6 else darker(fill)
    layers = outlined(shape, fill, edge)
    cx, cy = MARK_CENTRE[service]
    mark = status_mark(status, cx, cy)
    if mark is not None:
        layers.append((mark, WHITE, 0.0, shape))
    if blocked:  # a red prohibition ring across the icon
        ring = lambda x, y: abs(math.hypot(x - 8, y - 8) - 6.2) - 1.0
        slash = segment(3.8, 3.8, 12.2, 12.2, 1.0)
        layers.append((union(ring, slash), BLOCK_RED, 0.0, None))
    return render(layers)


def unknown_icon():
    ring = lambda x, y: abs(math.hypot(x - 8, y - 8) - 5.5) - 1.0
    dot = circle(8, 8, 1.6)
    return render([(union(ring, dot), OFFLINE, 0.0, None)])


FOLDER_BACK = polygon([(1, 4), (6, 4), (7.5, 5.5), (15, 5.5), (15, 14), (1, 14)])
FOLDER_FRONT_CLOSED = polygon([(1, 7), (15, 7), (15, 14), (1, 14)])
FOLDER_FRONT_OPEN = polygon([(3.5, 8), (15.8, 8), (13.5, 14), (1, 14)])


def folder(colour, open_):
    back = darker(colour, 0.8)
    front = FOLDER_FRONT_OPEN if open_ else FOLDER_FRONT_CLOSED
    layers = outlined(FOLDER_BACK, back, darker(colour, 0.5))
    layers += outlined(front, colour, darker(colour, 0.55))
    if open_:  # a sheet of paper peeking out
        paper = polygon([(3, 5.8), (13, 5.8), (13, 8), (3, 8)])
        layers.insert(2, (paper, WHITE, 0.0, None))
    return render(layers)


def mask_bitmap():
    """The shared mask of the group bitmaps: black where a folder is drawn, white elsewhere."""
    shape = union(FOLDER_BACK, FOLDER_FRONT_CLOSED, FOLDER_FRONT_OPEN)
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            c = 0 if coverage(shape, px, py) > 0 else 255
            row.append((c, c, c, 255))
        pixels.append(row)
    return pixels


# ---- PNG ----
def png_bytes(pixels):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---- the numbered set ----
def icon_table():
    icons = {}
    for status in range(7):
        icons[230 + status] = ("icq", status)
    for number, status in zip(range(237, 241), (0, 1, 5, 6)):
        icons[number] = ("aol", status)
    for status in range(7):
        icons[241 + status] = ("msn", status)
    for number, status in zip(range(248, 254), (0, 1, 2, 4, 5, 6)):
        icons[number] = ("yahoo", status)
    for status in range(7):
        icons[254 + status] = ("jabber", status)
    for number, status in zip(range(272, 276), (0, 1, 2, 5)):
        icons[number] = ("google", status)
    return icons


SERVICE_COLOURS = {  # group bitmaps: (closed image index) -> colour
    0: (245, 196, 0),    # AOL and unknown services
    2: (58, 168, 69),    # ICQ
    4: (47, 123, 217),   # MSN
    6: (123, 63, 196),   # Yahoo
    8: (224, 123, 34),   # Jabber
    10: (150, 150, 150),  # not used by any service
    12: (150, 150, 150),  # not used by any service
    14: (52, 160, 164),  # Google Talk
}


def draw_set(suffix):
    table = icon_table()
    images = {}
    for number in range(230, 277):
        if number in table:
            service, status = table[number]
            images["icon_%d.png" % number] = status_icon(service, status)
        elif number == 270:
            images["icon_270.png"] = status_icon("msn", 0, blocked=True)
        elif number == 271:
            images["icon_271.png"] = status_icon("msn", 1, blocked=True)
        else:
            images["icon_%d.png" % number] = unknown_icon()
    for index in range(16):
        colour = SERVICE_COLOURS[index - index % 2]
        images["bitmap_%d.png" % (280 + index)] = folder(colour, open_=index % 2 == 1)
    return {name.replace(".png", suffix + ".png"): pixels for name, pixels in images.items()}


def main():
    global scale
    here = os.path.dirname(os.path.abspath(__file__))
    images = {}
    for scale in SCALES:
        images.update(draw_set("" if scale == 1 else "@%dx" % scale))
    scale = 1
    # The mask serves the 16x16 bitmaps of the list's image table only.
    images["bitmap_296.png"] = mask_bitmap()
    for name, pixels in sorted(images.items()):
        with open(os.path.join(here, name), "wb") as out:
            out.write(png_bytes(pixels))


if __name__ == "__main__":
    main()
