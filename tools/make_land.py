#!/usr/bin/env python3
"""Writes the land plots of both maps and the plot button: assets/Templates/Land_Island.json,
assets/Templates/Land_Valley.json and assets/Templates/UI/PlotButton.json.

Each map is cut into square plots of 60 units on a grid around its start area (the 2 x 2 cells around
the map's electric central, bought from the start); a cell holding a building of the scene (the harbor)
is no plot either. A plot is a blocker under "Terrenos" (a box tagged
"PlaceableObject": building and taps there are refused until it is bought) and the fence pieces along
its sides under "Fences"; a side between two plots is one piece, listed in both plots' fence lists. The
map's FieldsData lists every plot's price and fences in plot order. The heights of blockers and fences
are fitted to the terrain when the map starts.

Prices grow with the ring around the start area (agreed in BALANCE.md): the island's first ring is
early-game money, the valley's starts above the heliport's price. The interface's plot counts
(game.json's PurchaseField: plots1, plots2) must be at least each map's plots: --check reports it.

    python3 tools/make_land.py [--out assets] [--check]
"""
import json
import math
import os
import re
import sys

import generated

CELL = 60.0
POST_SPACING = 7.5
FENCE_COLOUR = [0.55, 0.40, 0.26, 1]

# name, grid origin (x, z), columns, rows, start cells (column, row), keep(cell centre) -> bool,
# price by ring (1, 2, 3...), extra for a corner cell of its ring
MAPS = [
    {
        "file": "Templates/Land_Island.json", "label": "the island (map 1)", "count": "plots1",
        "origin": (52.0, 42.0), "cols": 6, "rows": 6, "start": (2, 2),
        # The island's land lies within about 175 of (256, 256).
        "keep": lambda x, z: math.hypot(x - 256.0, z - 256.0) <= 185.0,
        "prices": [0, 2500, 9000, 20000], "corner": 1.4,
        # The harbor stands in the scene from the start (island.json): its cell is no plot.
        "free": [(160.0, 160.0)],
    },
    {
        "file": "Templates/Land_Valley.json", "label": "the valley (map 2)", "count": "plots2",
        "origin": (150.0, 60.0), "cols": 5, "rows": 7, "start": (2, 3),
        # The valley's floor and the foot of its ridges, along the river.
        "keep": lambda x, z: True,
        "prices": [0, 40000, 100000, 200000], "corner": 1.3,
    },
]


def rnd(v):
    return round(v, 2)


def cell_of(m, point):
    """The grid cell (column, row) holding a point (x, z)."""
    return (int((point[0] - m["origin"][0]) // CELL), int((point[1] - m["origin"][1]) // CELL))


def cells_of(m):
    """Plot cells in plot order (row by row), each (column, row, ring)."""
    sc, sr = m["start"]
    out = []
    for r in range(m["rows"]):
        for c in range(m["cols"]):
            if sc <= c <= sc + 1 and sr <= r <= sr + 1:
                continue  # the start area
            x = m["origin"][0] + (c + 0.5) * CELL
            z = m["origin"][1] + (r + 0.5) * CELL
            if not m["keep"](x, z) or any(cell_of(m, p) == (c, r) for p in m.get("free", ())):
                continue
            ring = max(sc - c if c < sc else c - sc - 1, sr - r if r < sr else r - sr - 1)
            out.append((c, r, ring))
    return out


def is_corner(m, c, r, ring):
    sc, sr = m["start"]
    dc = sc - c if c < sc else c - sc - 1
    dr = sr - r if r < sr else r - sr - 1
    return dc == ring and dr == ring


def price_of(m, c, r, ring):
    base = m["prices"][min(ring, len(m["prices"]) - 1)]
    return int(round(base * (m["corner"] if is_corner(m, c, r, ring) else 1.0) / 100.0) * 100)


def fence_piece(index, a, b):
    """A fence from a to b (x, z): posts and rails as children, laid along local +X from the object's
    place at a. Heights come from the terrain at start (FieldsData)."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    yaw = -math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    n = max(1, int(round(length / POST_SPACING)))
    step = length / n
    children = []
    for i in range(n + 1):
        children.append({"name": "Post", "position": [rnd(i * step), 0.7, 0], "scale": [0.28, 1.4, 0.28],
                         "components": [{"type": "MeshFilter", "mesh": "Box"},
                                        {"type": "MeshRenderer", "materials": [{"name": "Fence", "color": FENCE_COLOUR}]}]})
    for i in range(n):
        children.append({"name": "Rail", "position": [rnd((i + 0.5) * step), 1.05, 0], "scale": [rnd(step), 0.16, 0.12],
                         "components": [{"type": "MeshFilter", "mesh": "Box"},
                                        {"type": "MeshRenderer", "castShadows": False,
                                         "materials": [{"name": "Fence", "color": FENCE_COLOUR}]}]})
    return {"name": "Fence%d" % index, "position": [rnd(a[0]), 0, rnd(a[1])], "rotation": [0, rnd(yaw), 0],
            "children": children}


def land(m):
    cells = cells_of(m)
    ox, oz = m["origin"]
    sc, sr = m["start"]
    plot_at = {(c, r): i for i, (c, r, _) in enumerate(cells)}

    def owner(c, r):
        return plot_at.get((c, r))

    # Every cell side that touches a plot gets one piece; both plots beside it list it.
    pieces, lists = [], [[] for _ in cells]

    def side(cells_beside, a, b):
        plots = [owner(*cb) for cb in cells_beside]
        plots = [p for p in plots if p is not None]
        if not plots:
            return
        index = len(pieces)
        pieces.append(fence_piece(index, a, b))
        for p in plots:
            lists[p].append(index)

    for r in range(m["rows"] + 1):  # sides along X
        for c in range(m["cols"]):
            z = oz + r * CELL
            side([(c, r - 1), (c, r)], (ox + c * CELL, z), (ox + (c + 1) * CELL, z))
    for c in range(m["cols"] + 1):  # sides along Z
        for r in range(m["rows"]):
            x = ox + c * CELL
            side([(c - 1, r), (c, r)], (x, oz + r * CELL), (x, oz + (r + 1) * CELL))

    blockers = []
    for i, (c, r, _) in enumerate(cells):
        blockers.append({"name": "Plot%d" % i, "tag": "PlaceableObject",
                         "position": [ox + (c + 0.5) * CELL, 0, oz + (r + 0.5) * CELL],
                         "components": [{"type": "BoxCollider", "center": [0, 0, 0], "size": [CELL, 40, CELL]}]})
    plots = [{"price": price_of(m, c, r, ring), "fences": lists[i]} for i, (c, r, ring) in enumerate(cells)]
    tree = {
        "name": "Land",
        "components": [{"type": "FieldsData", "plots": plots}],
        "children": [{"name": "Terrenos", "children": blockers}, {"name": "Fences", "children": pieces}],
    }
    return tree


def plot_button():
    white = [1, 1, 1, 1]
    return {
        "name": "PlotButton",
        "active": False,
        "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 0], "sizeDelta": [210, 90]},
            {"type": "Image", "sprite": "UI/Skin/Panel", "color": [0.10, 0.45, 0.22, 0.92], "imageType": "Sliced",
             "raycastTarget": True},
            {"type": "Button"},
        ],
        "children": [
            {"name": "Caption", "components": [
                {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -6], "sizeDelta": [-8, 38]},
                {"type": "Text", "text": "Unlock", "fontSize": 30, "color": white, "alignment": "MiddleCenter",
                 "fontStyle": "Bold", "raycastTarget": False}]},
            {"name": "Coin", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [14, 9], "sizeDelta": [30, 30]},
                {"type": "Image", "sprite": "UI/Skin/Coin", "color": [1.0, 0.82, 0.25, 1], "imageType": "Simple",
                 "raycastTarget": False}]},
            {"name": "Price", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                 "anchoredPosition": [18, 6], "sizeDelta": [-52, 36]},
                {"type": "Text", "text": "", "fontSize": 28, "color": white, "alignment": "MiddleCenter",
                 "fontStyle": "Normal", "raycastTarget": False, "resizeTextForBestFit": True,
                 "resizeTextMinSize": 12, "resizeTextMaxSize": 28}]},
        ],
    }


def text_of(tree, comment):
    return "// " + comment + "\n// Written by tools/make_land.py.\n" + json.dumps(tree, indent=1) + "\n"


def files(out):
    made = {}
    for m in MAPS:
        made[m["file"]] = text_of(land(m), "The land plots of %s: blockers, fences and each plot's price and fences." % m["label"])
    made["Templates/UI/PlotButton.json"] = text_of(
        plot_button(), "The button over an unbought plot in land-buying mode: \"Unlock\" and the plot's price.")
    return made


def strip_comments(text):
    return "\n".join(line for line in text.split("\n") if not line.lstrip().startswith("//"))


def problems(out):
    """The interface's flag counts must hold every plot of each map."""
    path = os.path.join(out, "Scenes", "game.json")
    try:
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
    except OSError:
        return ["%s: is missing (the interface's PurchaseField)" % path]
    found = []
    for m in MAPS:
        match = re.search(r'"%s"\s*:\s*(\d+)' % m["count"], text)
        plots = len(cells_of(m))
        if not match:
            found.append("%s: PurchaseField has no %s (needs at least %d for %s)" % (path, m["count"], plots, m["label"]))
        elif int(match.group(1)) < plots:
            found.append("%s: PurchaseField %s is %s, below the %d plots of %s" % (path, m["count"], match.group(1), plots,
                                                                                  m["label"]))
    return found


if __name__ == "__main__":
    sys.exit(generated.run(__file__, __doc__, files, problems))
