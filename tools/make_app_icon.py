#!/usr/bin/env python3
"""Writes the game's own icon, for the desktop's menu, the taskbar and the window:
assets/AppIcon/voltisle_<N>.png at every size the icon theme installs (16 … 256 pixels).

    python3 tools/make_app_icon.py [--out assets] [--check]

Drawn in the catalog icons' style (tools/make_icons.py, whose canvas and PNG writer it uses): a round
badge with a darker rim, an island in the sea under the sky, a wind turbine and a solar panel on it, and
a lightning bolt over it all. Each size is drawn on its own, so the small ones are sharp; below 32 pixels
the turbine and the panel are left out and the bolt alone stands on the island. The output is
deterministic; --check writes nothing and fails (exit 1) when a file under --out differs.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated  # noqa: E402
from make_icons import Canvas, png, darker, DARK, GREEN, PANEL, SKY, WATER, WHITE, YELLOW  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
UNITS = 128  # the drawing's coordinates, whatever the size

RIM = (28, 62, 104)
SAND = (226, 204, 140)
BOLT_EDGE = (150, 84, 10)

# The bolt, clockwise from its top left.
BOLT = [(70, 10), (38, 70), (60, 70), (46, 120), (94, 52), (71, 52), (90, 10)]


def island(c):
    c.circle(64, 64, 62, RIM)
    c.circle(64, 64, 56, SKY)
    c.clip = (64, 64, 56)
    c.rect(0, 0, 128, 40, darker(SKY, 0.9))  # the sky is deeper overhead
    c.rect(0, 80, 128, 128, WATER)
    c.rect(0, 100, 128, 128, darker(WATER, 0.85))
    c.ellipse(64, 88, 50, 16, SAND)
    c.ellipse(64, 86, 46, 13, GREEN)


def turbine(c):
    c.poly([(25, 84), (27.5, 44), (29.5, 44), (32, 84)], WHITE)
    hub = (28.5, 42)
    for angle in (-90, 30, 150):
        a = math.radians(angle)
        tip = (hub[0] + 21 * math.cos(a), hub[1] + 21 * math.sin(a))
        side = (hub[0] + 4 * math.cos(a + 1.2), hub[1] + 4 * math.sin(a + 1.2))
        c.poly([hub, side, tip], WHITE)
    c.circle(hub[0], hub[1], 3, darker(WHITE, 0.75))


def solar_panel(c):
    c.rect(99, 74, 102, 84, darker(WHITE, 0.6))
    c.poly([(88, 76), (112, 76), (106, 62), (92, 62)], WHITE)
    c.poly([(90, 74.5), (110, 74.5), (105, 63.5), (93.5, 63.5)], PANEL)
    c.line(100, 63.5, 100, 74.5, 1.2, WHITE)
    c.line(91.7, 69, 107.8, 69, 1.2, WHITE)


def bolt(c, edge):
    for (x0, y0), (x1, y1) in zip(BOLT, BOLT[1:] + BOLT[:1]):
        c.line(x0, y0, x1, y1, edge * 2, BOLT_EDGE)
        c.circle(x0, y0, edge, BOLT_EDGE, segments=16)
    c.poly(BOLT, YELLOW)


def draw(size):
    c = Canvas(size, UNITS)
    island(c)
    if size >= 32:
        turbine(c)
        solar_panel(c)
    c.clip = None  # the bolt stands out over the rim
    bolt(c, 3.0 if size >= 48 else 5.0)  # an edge that still shows at small sizes
    return c.pixels()


def files(out):
    return {os.path.join("AppIcon", "voltisle_%d.png" % size): png(draw(size), size) for size in SIZES}


def main():
    return generated.run(__file__, __doc__, files)


if __name__ == "__main__":
    sys.exit(main())
