#!/usr/bin/env python3
"""Draws the demo game's pictures into demo/ (PNG, standard library only).

    python3 tools/demo-art/make_demo_art.py [output-folder]

Every picture is computed here from simple shapes, so the demo carries no
art from elsewhere and the files can be rebuilt at any time:

- bg_field.png    640x480 opaque: sky, sun, two hills and a path (daytime)
- bg_dusk.png     640x480 opaque: the same field at dusk
- chara_aki.png   200x400 with alpha: a standing character in red and cream
- chara_ren.png   200x400 with alpha: a standing character in blue and grey
- star.png        2 cells of 48x48 with alpha: a star, gold and silver
- leaf.png        40x40 with alpha: a green leaf
- sign.png        120x60 with alpha: a wooden sign
- mask_wipe.png   640x480 grey: a diagonal ramp with ripples for the mask fades
- title.png       640x480 opaque: the title screen, a night sky over the hills
- plate.png       2 cells of 220x52 with alpha: a title button, dark and lit
"""

import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, rows, alpha):
    """rows: list of lists of (r, g, b[, a]) tuples."""
    channels = 4 if alpha else 3
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px[:channels])
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def clamp(v, lo=0, hi=255):
    return max(lo, min(hi, int(round(v))))


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(3))


def coverage(distance):
    """Signed distance (negative inside) to anti-aliased coverage 0..1."""
    return max(0.0, min(1.0, 0.5 - distance))


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.px = [[list(fill) for _ in range(width)] for _ in range(height)]

    def paint(self, x, y, colour, amount):
        """Paints colour over the pixel with coverage amount (0..1)."""
        if amount <= 0:
            return
        p = self.px[y][x]
        a_src = amount
        a_dst = p[3] / 255.0
        a_out = a_src + a_dst * (1 - a_src)
        for i in range(3):
            if a_out > 0:
                p[i] = (colour[i] * a_src + p[i] * a_dst * (1 - a_src)) / a_out
        p[3] = a_out * 255

    def shape(self, distance_fn, colour, box=None):
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                d = distance_fn(x + 0.5, y + 0.5)
                if d < 0.5:
                    c = colour(x, y) if callable(colour) else colour
                    self.paint(x, y, c, coverage(d))

    def rows(self):
        return [[(clamp(p[0]), clamp(p[1]), clamp(p[2]), clamp(p[3])) for p in row] for row in self.px]


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    def d(x, y):
        k = math.hypot((x - cx) / rx, (y - cy) / ry)
        return (k - 1) * min(rx, ry)
    return d


def box(x0, y0, x1, y1, radius=0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - radius
    return d


def polygon(points):
    """Signed distance to a convex or concave polygon (even-odd inside)."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def background(dusk):
    w, h = 640, 480
    sky_top, sky_low = ((40, 30, 90), (250, 140, 90)) if dusk else ((70, 130, 220), (190, 225, 250))
    canvas = Canvas(w, h)
    for y in range(h):
        c = mix(sky_top, sky_low, y / 300)
        for x in range(w):
            canvas.px[y][x] = [c[0], c[1], c[2], 255]
    sun = (255, 200, 120) if dusk else (255, 245, 200)
    canvas.shape(circle(500, 300 if dusk else 90, 40), sun, (440, 30, 560, 360))
    far = (70, 80, 110) if dusk else (110, 170, 110)
    near = (50, 70, 60) if dusk else (70, 140, 70)
    canvas.shape(lambda x, y: (300 - 40 * math.sin(x / 90.0)) - y, far)
    canvas.shape(lambda x, y: (350 - 30 * math.sin(x / 60.0 + 2)) - y,
                 lambda x, y: mix(near, (30, 40, 30), (y - 330) / 200))
    path = (150, 120, 100) if dusk else (210, 190, 140)
    canvas.shape(polygon([(290, 340), (350, 340), (470, 480), (170, 480)]), path)
    return canvas


def character(body, accent, hair, skin=(250, 220, 195)):
    w, h = 200, 400
    c = Canvas(w, h)
    # Legs, dress or coat, arms, neck, head, hair, eyes.
    c.shape(box(72, 300, 94, 392, 8), (60, 50, 50))
    c.shape(box(106, 300, 128, 392, 8), (60, 50, 50))
    c.shape(polygon([(100, 120), (160, 320), (40, 320)]), lambda x, y: mix(body, accent, (y - 120) / 260))
    c.shape(box(70, 125, 130, 200, 20), body)
    c.shape(box(40, 135, 60, 270, 10), body)
    c.shape(box(140, 135, 160, 270, 10), body)
    c.shape(circle(50, 276, 10), skin)
    c.shape(circle(150, 276, 10), skin)
    c.shape(box(90, 95, 110, 130, 4), skin)
    c.shape(ellipse(100, 70, 42, 48), hair)
    c.shape(ellipse(100, 78, 34, 40), skin)
    c.shape(ellipse(100, 40, 40, 18), hair)
    c.shape(circle(86, 80, 4), (40, 40, 60))
    c.shape(circle(114, 80, 4), (40, 40, 60))
    c.shape(box(92, 98, 108, 101, 1), (200, 90, 90))
    c.shape(box(70, 170, 130, 180), accent)
    return c


def star(colour):
    c = Canvas(48, 48)
    points = []
    for i in range(10):
        r = 22 if i % 2 == 0 else 9
        a = -math.pi / 2 + i * math.pi / 5
        points.append((24 + r * math.cos(a), 25 + r * math.sin(a)))
    c.shape(polygon(points), colour)
    return c


def strip(cells):
    w = sum(cell.width for cell in cells)
    h = cells[0].height
    out = Canvas(w, h)
    x0 = 0
    for cell in cells:
        for y in range(h):
            out.px[y][x0:x0 + cell.width] = cell.px[y]
        x0 += cell.width
    return out


def leaf():
    c = Canvas(40, 40)
    c.shape(ellipse(20, 20, 17, 9), lambda x, y: mix((60, 170, 60), (30, 110, 40), (x + y) / 60))
    c.shape(box(4, 19, 36, 21), (30, 90, 30))
    return c


def sign():
    c = Canvas(120, 60)
    c.shape(box(54, 30, 66, 60), (110, 75, 40))
    c.shape(box(4, 4, 116, 40, 6), (170, 120, 70))
    c.shape(box(14, 18, 106, 22, 2), (110, 75, 40))
    return c


def title():
    w, h = 640, 480
    canvas = Canvas(w, h)
    for y in range(h):
        c = mix((10, 14, 40), (60, 50, 110), y / 420)
        for x in range(w):
            canvas.px[y][x] = [c[0], c[1], c[2], 255]
    # Stars scattered by a fixed rule, so the picture is the same every time.
    for i in range(70):
        x = (i * 137) % 620 + 10
        y = (i * 61) % 200 + 10
        r = 1.0 + (i % 3) * 0.5
        canvas.shape(circle(x, y, r), (255, 250, 220), (x - 4, y - 4, x + 5, y + 5))
    # A crescent moon: a disc with a darker disc over it.
    canvas.shape(circle(540, 80, 34), (250, 240, 200), (500, 40, 580, 120))
    canvas.shape(circle(556, 70, 30), lambda x, y: mix((10, 14, 40), (60, 50, 110), y / 420), (520, 36, 590, 104))
    canvas.shape(lambda x, y: (420 - 35 * math.sin(x / 110.0 + 1)) - y, (25, 30, 55))
    canvas.shape(lambda x, y: (450 - 20 * math.sin(x / 70.0)) - y, (15, 18, 35))
    return canvas


def plate(lit):
    c = Canvas(220, 52)
    if lit:
        c.shape(box(0, 0, 220, 52, 16), (255, 200, 90, 255))
        c.shape(box(3, 3, 217, 49, 13), lambda x, y: mix((200, 120, 40), (120, 60, 20), y / 52))
    else:
        c.shape(box(0, 0, 220, 52, 16), (150, 160, 210))
        c.shape(box(2, 2, 218, 50, 14), lambda x, y: mix((40, 50, 100), (20, 24, 60), y / 52))
    return c


def mask():
    w, h = 640, 480
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            v = (x + y) / (w + h) * 235 + 10 * math.sin(x / 23.0) * math.cos(y / 17.0) + 10
            g = clamp(v)
            row.append((g, g, g))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "demo")
    os.makedirs(out, exist_ok=True)
    def save(name, canvas, alpha=True):
        write_png(os.path.join(out, name), canvas.width, canvas.height, canvas.rows(), alpha)
    save("bg_field.png", background(False), alpha=False)
    save("bg_dusk.png", background(True), alpha=False)
    save("chara_aki.png", character((200, 60, 60), (250, 235, 200), (120, 60, 30)))
    save("chara_ren.png", character((60, 90, 180), (180, 180, 190), (30, 30, 40)))
    save("star.png", strip([star((250, 200, 40)), star((200, 210, 230))]))
    save("leaf.png", leaf())
    save("sign.png", sign())
    write_png(os.path.join(out, "mask_wipe.png"), 640, 480, mask(), False)
    save("title.png", title(), alpha=False)
    save("plate.png", strip([plate(False), plate(True)]))


if __name__ == "__main__":
    main()
