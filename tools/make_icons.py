#!/usr/bin/env python3
"""Writes the catalog icons and their outline sprites: assets/Icons/<Name>.png and
assets/Outline/outline_<Name>.png for every icon a catalog record names ("Icon": "Icons/Solar"); and
the building panel's tab glyphs that the interface skin does not draw (assets/Icons/Tab_<Name>.png:
white on clear, the tab's colour tints them).

    python3 tools/make_icons.py [--out assets] [--check]

Standard library only (zlib for the PNG). Each icon is vector art in one style: a round badge in the
building family's colour with a darker rim, and the building drawn flat on it in a few colours, as the
low-poly models look from the side. The outline sprite is a white ring that follows the icon's
silhouette, for the frames the build window and the building panel draw around the icon.

Pictures are drawn at 4x and averaged down (anti-aliasing). The output is deterministic; --check writes
nothing and fails (exit 1) when a file under --out differs, or when a record names an icon the tool
does not draw.
"""

import glob
import json
import math
import os
import struct
import sys
import zlib

import generated

SIZE = 128
SS = 4  # supersampling
OUTLINE_WIDTH = 5  # pixels

# Palette (sRGB bytes).
WHITE = (245, 246, 248)
DARK = (40, 44, 52)
METAL = (150, 158, 168)
CONCRETE = (180, 180, 174)
RED = (214, 58, 48)
YELLOW = (250, 200, 40)
ORANGE = (240, 128, 36)
PANEL = (36, 66, 140)
GLASS = (150, 205, 235)
BRICK = (170, 92, 66)
WOOD = (150, 102, 60)
WATER = (70, 140, 210)
GREEN = (70, 160, 90)
SKY = (120, 190, 240)


def darker(c, k=0.7):
    return tuple(int(v * k) for v in c)


class Canvas:
    """An RGBA picture `size` pixels square drawn at size × SS; coordinates run from 0 to `units` (y down),
    by default icon pixels."""

    def __init__(self, size=SIZE, units=None):
        self.size = size
        self.n = size * SS
        self.k = SS * size / units if units else SS  # samples per unit
        self.rows = [bytearray(self.n * 4) for _ in range(self.n)]
        self.clip = None  # (cx, cy, r) in icon pixels: nothing is drawn outside this circle

    def chord(self, y):
        """The samples of row y inside the clip circle: (first, end)."""
        if not self.clip:
            return 0, self.n
        cx, cy, r = (v * self.k for v in self.clip)
        dy = y + 0.5 - cy
        if abs(dy) >= r:
            return 0, 0
        half = math.sqrt(r * r - dy * dy)
        return max(0, int(round(cx - half))), min(self.n, int(round(cx + half)))

    def poly(self, points, color, alpha=255):
        """Fills a polygon (even-odd), by scanlines."""
        pts = [(x * self.k, y * self.k) for x, y in points]
        rgba = bytes(color) + bytes([alpha])
        ys = [p[1] for p in pts]
        y0 = max(0, int(math.floor(min(ys))))
        y1 = min(self.n - 1, int(math.ceil(max(ys))))
        edges = list(zip(pts, pts[1:] + pts[:1]))
        for y in range(y0, y1 + 1):
            sy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in edges:
                if (ay <= sy < by) or (by <= sy < ay):
                    xs.append(ax + (sy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            row = self.rows[y]
            lo, hi = self.chord(y)
            for i in range(0, len(xs) - 1, 2):
                a = max(lo, int(round(xs[i])))
                b = min(hi, int(round(xs[i + 1])))
                if b > a:
                    if alpha == 255:
                        row[a * 4:b * 4] = rgba * (b - a)
                    else:
                        self._blend(row, a, b, color, alpha)

    @staticmethod
    def _blend(row, a, b, color, alpha):
        t = alpha / 255.0
        for x in range(a, b):
            o = x * 4
            for c in range(3):
                row[o + c] = int(row[o + c] * (1 - t) + color[c] * t)
            row[o + 3] = max(row[o + 3], alpha)

    def rect(self, x0, y0, x1, y1, color, alpha=255):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color, alpha)

    def circle(self, cx, cy, r, color, alpha=255, segments=64):
        self.poly([(cx + r * math.cos(2 * math.pi * i / segments), cy + r * math.sin(2 * math.pi * i / segments))
                   for i in range(segments)], color, alpha)

    def ellipse(self, cx, cy, rx, ry, color, segments=48):
        self.poly([(cx + rx * math.cos(2 * math.pi * i / segments), cy + ry * math.sin(2 * math.pi * i / segments))
                   for i in range(segments)], color)

    def line(self, x0, y0, x1, y1, width, color):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color)

    def rrect(self, x0, y0, x1, y1, r, color):
        pts = []
        for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
            for i in range(9):
                a = math.radians(a0 + 90 * i / 8)
                pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly(pts, color)

    def pixels(self):
        """The picture: premultiplied averages of the SS × SS samples, as straight RGBA."""
        size = self.size
        out = bytearray(size * size * 4)
        k = SS * SS
        for y in range(size):
            src = self.rows[y * SS:(y + 1) * SS]
            for x in range(size):
                r = g = b = a = 0
                for row in src:
                    base = x * SS * 4
                    for s in range(SS):
                        o = base + s * 4
                        al = row[o + 3]
                        if al:
                            r += row[o] * al
                            g += row[o + 1] * al
                            b += row[o + 2] * al
                            a += al
                o = (y * size + x) * 4
                if a:
                    out[o] = min(255, (r + a // 2) // a)
                    out[o + 1] = min(255, (g + a // 2) // a)
                    out[o + 2] = min(255, (b + a // 2) // a)
                    out[o + 3] = min(255, (a + k // 2) // k)
        return out


def outline(pixels, width=OUTLINE_WIDTH):
    """A white ring `width` pixels wide around the silhouette (alpha above one half) of an icon."""
    inside = [pixels[i * 4 + 3] >= 128 for i in range(SIZE * SIZE)]
    out = bytearray(SIZE * SIZE * 4)
    offsets = [(dx, dy) for dy in range(-width - 1, width + 2) for dx in range(-width - 1, width + 2)]
    for y in range(SIZE):
        for x in range(SIZE):
            if inside[y * SIZE + x]:
                continue
            best = None
            for dx, dy in offsets:
                px, py = x + dx, y + dy
                if 0 <= px < SIZE and 0 <= py < SIZE and inside[py * SIZE + px]:
                    d = math.hypot(dx, dy)
                    if best is None or d < best:
                        best = d
            if best is None:
                continue
            a = max(0.0, min(1.0, width + 0.5 - best))
            if a > 0:
                o = (y * SIZE + x) * 4
                out[o:o + 4] = bytes((255, 255, 255, int(round(a * 255))))
    return out


def png(pixels, size=SIZE):
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# ---------------------------------------------------------------------------------------------------
# The badge and the pictures

def badge(c, color):
    c.circle(64, 64, 60, darker(color, 0.62))
    c.circle(64, 64, 55, color)
    c.poly([(64 + 55 * math.cos(math.radians(a)), 64 + 55 * math.sin(math.radians(a))) for a in range(180, 361, 6)],
           tuple(min(255, int(v * 1.12)) for v in color))  # the lit upper half
    c.clip = (64, 64, 55)  # the picture stays on the badge


def ground(c, color=GREEN, y=92):
    c.poly([(64 + 55 * math.cos(math.radians(a)), 64 + 55 * math.sin(math.radians(a))) for a in range(0, 181, 6)]
           + [(9, y), (119, y)], color)
    c.rect(9, y, 119, 96, color)


def solar(c):
    badge(c, SKY)
    ground(c)
    c.circle(92, 34, 11, YELLOW)
    for i in range(2):
        x = 22 + i * 42
        c.rect(x + 16, 70, x + 20, 92, METAL)
        c.poly([(x, 78), (x + 38, 78), (x + 30, 50), (x + 8, 50)], WHITE)
        c.poly([(x + 2, 76), (x + 36, 76), (x + 29, 52), (x + 9, 52)], PANEL)
        c.line(x + 19, 52, x + 19, 76, 1.5, WHITE)
        c.line(x + 5, 64, x + 33, 64, 1.5, WHITE)


def eolic(c):
    badge(c, SKY)
    ground(c)
    c.poly([(60, 92), (68, 92), (66, 44), (62, 44)], WHITE)
    c.rect(60, 84, 68, 87, RED)
    hub = (64, 42)
    for a in (-90, 30, 150):
        r = math.radians(a)
        tip = (hub[0] + 28 * math.cos(r), hub[1] + 28 * math.sin(r))
        side = (math.cos(r + math.pi / 2) * 5, math.sin(r + math.pi / 2) * 5)
        c.poly([hub, (hub[0] + side[0] + 10 * math.cos(r), hub[1] + side[1] + 10 * math.sin(r)), tip], WHITE)
        c.line(hub[0], hub[1], tip[0], tip[1], 2, METAL)
    c.circle(hub[0], hub[1], 5, METAL)


def transformator(c):
    badge(c, (110, 120, 135))
    c.rect(24, 86, 104, 96, CONCRETE)
    c.rect(38, 48, 90, 88, METAL)
    for x in (30, 94):
        for y in range(54, 86, 6):
            c.rect(x, y, x + 5, y + 3, DARK)
    for x in (46, 64, 82):
        c.rect(x - 3, 34, x + 3, 48, (230, 220, 200))
        c.rect(x - 5, 38, x + 5, 40, (200, 190, 170))
        c.rect(x - 5, 43, x + 5, 45, (200, 190, 170))
    c.poly([(64, 56), (54, 72), (62, 72), (58, 84), (74, 66), (66, 66), (70, 56)], YELLOW)


def research_center(c):
    badge(c, (120, 100, 190))
    c.rect(20, 90, 108, 96, CONCRETE)
    c.rect(24, 56, 92, 90, WHITE)
    c.rect(30, 64, 86, 80, GLASS)
    c.rect(70, 46, 100, 56, WHITE)
    c.poly([(70 + 15 + 15 * math.cos(math.radians(a)), 46 + 15 * math.sin(math.radians(a))) for a in range(180, 361, 10)],
           METAL)
    c.rect(84, 30, 87, 36, DARK)
    c.rect(36, 40, 38, 56, DARK)
    c.circle(37, 40, 3, RED)


def electric_central(c):
    badge(c, (200, 150, 60))
    c.rect(14, 88, 114, 96, CONCRETE)
    c.rect(20, 54, 100, 90, BRICK)
    c.rect(18, 50, 102, 56, DARK)
    c.rect(72, 22, 82, 52, CONCRETE)
    c.rect(88, 30, 96, 52, CONCRETE)
    c.rect(72, 26, 82, 30, RED)
    c.rect(52, 70, 66, 90, DARK)
    for x in (28, 40, 74, 86):
        c.rect(x, 62, x + 7, 70, GLASS)
    c.circle(60, 20, 7, (235, 235, 235), 200)
    c.circle(68, 14, 5, (235, 235, 235), 180)


def water_wheel(c):
    badge(c, (60, 150, 190))
    c.rect(9, 80, 119, 100, WATER)
    c.circle(64, 60, 30, darker(WOOD, 0.7))
    c.circle(64, 60, 24, SKY)
    for i in range(8):
        a = math.radians(i * 45 + 10)
        c.line(64, 60, 64 + 32 * math.cos(a), 60 + 32 * math.sin(a), 6, WOOD)
    c.circle(64, 60, 7, METAL)
    c.rect(22, 82, 106, 90, WHITE)
    c.rect(22, 86, 106, 88, RED)
    c.poly([(30, 98), (44, 94), (58, 98), (72, 94), (86, 98), (100, 94), (100, 100), (30, 100)], (200, 230, 250))


def barragem(c):
    badge(c, (60, 150, 190))
    c.rect(9, 40, 119, 66, WATER)
    c.poly([(12, 38), (116, 38), (110, 92), (18, 92)], CONCRETE)
    c.rect(10, 34, 118, 40, (200, 200, 194))
    c.rect(10, 32, 118, 34, RED)
    for x in (28, 52, 76, 100):
        c.rect(x - 7, 60, x + 7, 70, DARK)
        c.poly([(x - 6, 70), (x + 6, 70), (x + 9, 96), (x - 9, 96)], (140, 200, 240))
    c.rect(9, 94, 119, 104, WATER)


def steam(c):
    badge(c, (150, 110, 90))
    c.rect(14, 88, 114, 96, CONCRETE)
    c.rect(18, 58, 62, 90, (205, 200, 190))
    c.rect(16, 54, 64, 58, DARK)
    c.rect(62, 50, 92, 90, BRICK)
    c.ellipse(77, 50, 15, 4, DARK)
    c.rect(94, 24, 104, 90, BRICK)
    c.rect(93, 28, 105, 31, WHITE)
    c.rect(93, 34, 105, 37, RED)
    for i, (x, y, r) in enumerate(((99, 18, 7), (90, 12, 8), (78, 10, 6))):
        c.circle(x, y, r, (240, 240, 240), 230 - 30 * i)
    c.rect(28, 70, 40, 90, DARK)


def nuclear(c):
    badge(c, (90, 150, 100))
    ground(c, (150, 190, 120))
    c.poly([(14, 92), (50, 92), (44, 72), (44, 56), (48, 36), (16, 36), (20, 56), (20, 72)], WHITE)
    c.rect(18, 60, 46, 64, RED)
    c.ellipse(32, 36, 16, 3, DARK)
    for i, (x, y, r) in enumerate(((32, 28, 9), (42, 20, 8), (54, 16, 6))):
        c.circle(x, y, r, (245, 245, 245), 220 - 30 * i)
    c.rect(58, 64, 98, 92, (215, 215, 212))
    c.poly([(78 + 20 * math.cos(math.radians(a)), 64 + 22 * math.sin(math.radians(a))) for a in range(180, 361, 10)],
           (205, 205, 202))
    c.rect(58, 70, 98, 73, YELLOW)
    c.circle(78, 82, 7, YELLOW)
    for a in (-90, 30, 150):
        r = math.radians(a)
        c.poly([(78, 82), (78 + 6.5 * math.cos(r - 0.5), 82 + 6.5 * math.sin(r - 0.5)),
                (78 + 6.5 * math.cos(r + 0.5), 82 + 6.5 * math.sin(r + 0.5))], DARK)
    c.circle(78, 82, 1.5, YELLOW)


def heliporto(c):
    badge(c, (80, 90, 110))
    c.ellipse(64, 86, 46, 12, (70, 74, 80))
    c.ellipse(64, 86, 38, 9, YELLOW)
    c.ellipse(64, 86, 34, 7.5, (70, 74, 80))
    c.ellipse(58, 56, 22, 14, RED)
    c.ellipse(68, 52, 9, 7, GLASS)
    c.poly([(38, 52), (14, 48), (14, 54), (38, 60)], RED)
    c.rect(12, 40, 16, 54, WHITE)
    c.rect(56, 36, 60, 44, METAL)
    c.rect(14, 34, 104, 37, DARK)
    c.rect(42, 72, 80, 75, DARK)
    c.rect(48, 68, 51, 72, DARK)
    c.rect(70, 68, 73, 72, DARK)


def harbor_base(c):
    badge(c, (60, 130, 190))
    c.rect(9, 74, 119, 104, WATER)
    c.poly([(20, 92), (34, 88), (48, 92), (62, 88), (76, 92), (90, 88), (104, 92), (104, 96), (20, 96)], (190, 225, 250))


def crane(c, x, top, reach):
    """A tower crane standing at x on the quay (y 70), its jib reaching `reach` to the right."""
    c.rect(x, top, x + 6, 70, YELLOW)
    c.rect(x - 18, top, x + reach, top + 6, YELLOW)
    c.rect(x + reach - 8, top + 6, x + reach - 6, top + 24, DARK)
    c.rect(x + reach - 12, top + 24, x + reach - 2, top + 28, DARK)


def harbor(c):
    """Level 1: a short jetty, one crane, a few containers."""
    harbor_base(c)
    c.rect(12, 70, 116, 80, CONCRETE)
    c.rect(12, 80, 116, 82, YELLOW)
    for i, color in enumerate((RED, (50, 100, 190), ORANGE)):
        c.rect(16 + i * 18, 58, 32 + i * 18, 70, color)
    c.rect(22, 46, 38, 58, GREEN)
    crane(c, 78, 22, 30)


def harbor_2(c):
    """Level 2: a concrete quay over the whole width, two cranes, two rows of containers."""
    harbor_base(c)
    c.rect(9, 68, 119, 82, CONCRETE)
    c.rect(9, 82, 119, 84, YELLOW)
    colors = (RED, (50, 100, 190), ORANGE, GREEN)
    for row in range(2):
        for i in range(4):
            c.rect(14 + i * 14, 56 - row * 12, 26 + i * 14, 68 - row * 12, colors[(i + row) % 4])
    crane(c, 74, 20, 22)
    crane(c, 100, 28, 14)


def harbor_3(c):
    """Level 3: a long quay with gantry cranes and tall stacks."""
    harbor_base(c)
    c.rect(9, 66, 119, 84, CONCRETE)
    c.rect(9, 84, 119, 86, YELLOW)
    colors = (RED, (50, 100, 190), ORANGE, GREEN, (150, 90, 170))
    for row in range(3):
        for i in range(5):
            c.rect(12 + i * 11, 56 - row * 10, 21 + i * 11, 66 - row * 10, colors[(i * 2 + row) % 5])
    for x in (66, 92):
        c.rect(x, 22, x + 4, 66, RED)
        c.rect(x + 14, 22, x + 18, 66, RED)
        c.rect(x - 6, 18, x + 24, 24, RED)
        c.rect(x + 6, 24, x + 12, 30, DARK)


def offline_bonus(c):
    badge(c, (70, 80, 160))
    c.circle(64, 64, 36, WHITE)
    c.circle(64, 64, 31, (235, 238, 245))
    for i in range(12):
        a = math.radians(i * 30)
        c.line(64 + 27 * math.cos(a), 64 + 27 * math.sin(a), 64 + 31 * math.cos(a), 64 + 31 * math.sin(a), 2, DARK)
    c.line(64, 64, 64, 42, 4, DARK)
    c.line(64, 64, 80, 72, 4, DARK)
    c.circle(64, 64, 4, RED)
    c.circle(96, 92, 15, YELLOW)
    c.circle(96, 92, 11, (235, 180, 30))
    c.rect(94, 84, 98, 100, YELLOW)
    c.rect(90, 90, 102, 94, YELLOW)


def tree(c):
    badge(c, SKY)
    ground(c)
    c.rect(59, 66, 69, 92, WOOD)
    for cy, r in ((70, 26), (52, 21), (36, 15)):
        c.poly([(64, cy - r - 6), (64 + r, cy + 8), (64 - r, cy + 8)], darker(GREEN, 0.75))
        c.poly([(64, cy - r - 6), (64 + r, cy + 8), (64, cy + 8)], darker(GREEN, 0.6))


def rock(c):
    badge(c, SKY)
    ground(c)
    stone = (150, 146, 140)
    c.poly([(26, 92), (34, 64), (52, 48), (78, 46), (96, 60), (104, 92)], stone)
    c.poly([(52, 48), (78, 46), (96, 60), (70, 66)], tuple(min(255, int(v * 1.18)) for v in stone))
    c.poly([(70, 66), (96, 60), (104, 92), (76, 92)], darker(stone, 0.78))
    c.poly([(84, 92), (90, 78), (104, 76), (112, 92)], darker(stone, 0.9))


ICONS = {
    "Solar": solar,
    "Eolic": eolic,
    "Transformator": transformator,
    "ResearchCenter": research_center,
    "ElectricCentral": electric_central,
    "WaterWheel": water_wheel,
    "Barragem": barragem,
    "Steam": steam,
    "Nuclear": nuclear,
    "Heliporto": heliporto,
    "Harbor": harbor,
    "Harbor_2": harbor_2,
    "Harbor_3": harbor_3,
    "OfflineBonus": offline_bonus,
    # Scenery the player clears: no catalog record names these, the building panel's lists show them.
    "Tree": tree,
    "Rock": rock,
}


# ---------------------------------------------------------------------------------------------------
# Tab glyphs: white shapes on a clear ground, 64 pixels square

GLYPH = 64


def orders_tab(c):
    """The harbor's Orders tab: a cargo ship under way with containers on deck, on a line of waves."""
    c.poly([(4, 38), (60, 38), (53, 50), (10, 50)], WHITE)  # the hull
    c.rect(44, 20, 54, 36, WHITE)  # the bridge
    c.rect(46, 14, 49, 20, WHITE)  # its mast
    for x in (8, 20, 32):
        c.rect(x, 28, x + 10, 36, WHITE)  # the deck's row of containers
    for x in (14, 26):
        c.rect(x, 19, x + 10, 26, WHITE)  # a second row on top
    for i in range(4):
        x = 4 + i * 14
        c.poly([(x, 56), (x + 7, 53), (x + 14, 56), (x + 14, 59), (x + 7, 56), (x, 59)], WHITE)


GLYPHS = {
    "Tab_Orders": orders_tab,
}


def named_icons(assets):
    """Every icon name the catalog records name (the part after "Icons/")."""
    found = set()
    for path in sorted(glob.glob(os.path.join(assets, "Catalog", "*.json"))):
        with open(path, encoding="utf-8") as f:
            icon = json.load(f).get("Icon")
        if icon:
            found.add(icon.split("/")[-1])
    return found


def files(out):
    made = {}
    for name, draw in sorted(ICONS.items()):
        c = Canvas()
        draw(c)
        pixels = c.pixels()
        made[os.path.join("Icons", name + ".png")] = png(pixels)
        made[os.path.join("Outline", "outline_" + name + ".png")] = png(outline(pixels))
    for name, draw in sorted(GLYPHS.items()):
        c = Canvas(GLYPH)
        draw(c)
        made[os.path.join("Icons", name + ".png")] = png(c.pixels(), GLYPH)
    return made


def problems(out):
    return ["a catalog record names Icons/%s, which tools/make_icons.py does not draw" % name
            for name in sorted(named_icons(out) - set(ICONS))]


def main():
    return generated.run(__file__, __doc__, files, problems)


if __name__ == "__main__":
    sys.exit(main())
