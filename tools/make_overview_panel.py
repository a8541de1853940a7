#!/usr/bin/env python3
"""Writes assets/Templates/UI/OverviewPanel.json: the overview window's content.

    python3 tools/make_overview_panel.py [--out assets] [--check]

On the left the figures (a money header and five rows, a research header and four rows, a production
header and five rows; OverviewPanel fills them every frame), on the right the range buttons (last day,
last ten days) over four graph cards: money, profit and research, one line each, and production per kind
with five lines and their legend. In a portrait window the figures sit above the graphs
(OrientationLayout). The fixed labels follow the language through one Translations component.
"""
import json
import sys

import generated

WHITE = [0.95, 0.96, 0.98, 1]
HEADER = [0.55, 0.78, 0.98, 1]
TITLE = [0.7, 0.74, 0.8, 1]
# The production lines by kind, in the order of OverviewHistory's series (the panel draws them in the
# palette's colours; the legend shows the same ones).
KINDS = [
    ("Solar", "Solar", "Solar", [0.9, 0.62, 0.0, 1]),
    ("Vento", "Wind", "Viento", [0.34, 0.71, 0.91, 1]),
    ("Vapor", "Steam", "Vapor", [0.84, 0.37, 0.0, 1]),
    ("Nuclear", "Nuclear", "Nuclear", [0.0, 0.62, 0.45, 1]),
    ("Hidro", "Hydro", "Hidro", [0.0, 0.45, 0.7, 1]),
]
ROW_H, ROW_STEP, HEADER_H, GROUP_GAP = 25, 25, 26, 12


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def full():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def text(value, size, color, align, bold):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
            "fontStyle": "Bold" if bold else "Normal", "raycastTarget": False}


def node(name, *components, children=None):
    n = {"name": name, "components": list(components)}
    if children is not None:
        n["children"] = children
    return n


def figures():
    """A header and its rows for each group; the production group's header is a figure of its own."""
    rows = []
    top = 0

    def header(name, value):
        nonlocal top
        rows.append(node(name, rect([0, 1], [1, 1], [0, 1], [0, top], [0, HEADER_H]),
                         text(value, 19, HEADER, "MiddleLeft", True)))

    def row(name):
        nonlocal top
        rows.append(node(name, rect([0, 1], [1, 1], [0, 1], [8, top], [-8, ROW_H]),
                         text("", 17, WHITE, "MiddleLeft", False)))

    for prefix, title, count in (("Money", "Money", 5), ("Research", "Research", 4), ("Building", None, 5)):
        if title:
            header(prefix + "Header", title)
            first = 0
        else:
            header(prefix + "0", "")  # the production header: its text is the panel's (the rate's unit)
            first = 1
        top -= HEADER_H + 4
        for i in range(first, first + count):
            row("%s%d" % (prefix, i))
            top -= ROW_STEP
        top -= GROUP_GAP
    return node("Figures", rect([0, 0], [0, 1], [0, 1], [0, 0], [372, 0]),
                {"type": "OrientationLayout", "portraitAnchorMin": [0, 1], "portraitAnchorMax": [1, 1],
                 "portraitPivot": [0.5, 1], "portraitAnchoredPosition": [0, 0], "portraitSizeDelta": [0, 470]},
                children=rows)


def range_button(name, x):
    return node(name, rect([0, 1], [0, 1], [0, 1], [x, 0], [150, 34]),
                {"type": "Image", "sprite": "UI/Skin/Panel", "color": [1, 1, 1, 0.08], "imageType": "Sliced",
                 "raycastTarget": True},
                {"type": "Button"},
                children=[node("Label", full(), text("", 16, WHITE, "MiddleCenter", False))])


def card(index, column, row, values):
    """Graph card `index` in the 2 x 2 grid (column 0 left, row 0 top), with the value labels `values`."""
    left = 0.5 * column
    top = row == 0  # the top row makes room for the range buttons above it
    legend = index == 3
    area = node("Area", rect([0, 0], [1, 1], [0.5, 0.5], [-36, 2 if legend else -6], [-92, -68 if legend else -52]),
                {"type": "Image", "sprite": "", "color": [1, 1, 1, 0.035], "imageType": "Simple",
                 "raycastTarget": False},
                children=[node("Lines", full(), {"type": "LineGraph", "lineWidth": 2.2, "raycastTarget": False})] +
                [node("Value%d" % v, rect([1, 0], [1, 0], [0, 0.5], [6, 0], [80, 16]),
                      text("", 13, WHITE, "MiddleLeft", True)) for v in values])
    children = [node("Title", rect([0, 1], [1, 1], [0, 1], [12, -6], [-24, 22]), text("", 16, TITLE, "MiddleLeft", True)),
                area]
    if legend:
        children.append(node("Legend", rect([0, 0], [1, 0], [0.5, 0], [0, 0], [-20, 26]), children=[
            node("Legend%d" % k, rect([round(0.2 * k, 1), 0], [round(0.2 * (k + 1), 1), 0], [0.5, 0], [0, 6], [0, 18]),
                 text(en, 13, color, "MiddleCenter", True))
            for k, (_, en, _, color) in enumerate(KINDS)]))
    return node("Card%d" % index,
                rect([left, 0.5 if top else 0], [left + 0.5, 1 if top else 0.5], [0.5, 0.5],
                     [3.0 * (2 * column - 1), -19.0 if top else -3.0], [-6, -50 if top else -6]),
                {"type": "Image", "sprite": "UI/Skin/Panel", "color": [1, 1, 1, 0.05], "imageType": "Sliced",
                 "raycastTarget": False},
                children=children)


def graphs():
    cards = [card(0, 0, 0, [0]), card(1, 1, 0, [1]), card(2, 0, 1, [2]), card(3, 1, 1, [3, 4, 5, 6, 7])]
    return node("Graphs", rect([0, 0], [1, 1], [0.5, 0.5], [196, 0], [-392, 0]),
                {"type": "OrientationLayout", "portraitAnchorMin": [0, 0], "portraitAnchorMax": [1, 1],
                 "portraitPivot": [0.5, 0.5], "portraitAnchoredPosition": [0, -240], "portraitSizeDelta": [0, -480]},
                children=[node("Range", rect([0, 1], [1, 1], [0, 1], [0, 0], [0, 34]),
                               children=[range_button("DayButton", 0), range_button("TenDayButton", 160)])] + cards)


def panel():
    translations = [{"text": "./Figures/MoneyHeader", "pt": "Dinheiro", "en": "Money", "es": "Dinero"},
                    {"text": "./Figures/ResearchHeader", "pt": "Pesquisa", "en": "Research", "es": "Investigación"}]
    translations += [{"text": "./Graphs/Card3/Legend/Legend%d" % k, "pt": pt, "en": en, "es": es}
                     for k, (pt, en, es, _) in enumerate(KINDS)]
    values = ["./Graphs/Card%d/Area/Value%d" % (min(v, 3), v) for v in range(8)]
    return node("OverviewPanel", full(), {
        "type": "OverviewPanel",
        "moneyTexts": ["./Figures/Money%d" % i for i in range(5)],
        "researchTexts": ["./Figures/Research%d" % i for i in range(4)],
        "buildingTexts": ["./Figures/Building%d" % i for i in range(6)],
        "graphs": ["./Graphs/Card%d/Area/Lines" % i for i in range(4)],
        "graphValues": values,
        "graphTitles": ["./Graphs/Card%d/Title" % i for i in range(4)],
        "dayRangeLabel": "./Graphs/Range/DayButton/Label",
        "tenDayRangeLabel": "./Graphs/Range/TenDayButton/Label",
        "dayRangeButton": "./Graphs/Range/DayButton",
        "tenDayRangeButton": "./Graphs/Range/TenDayButton",
    }, {"type": "Translations", "data": translations}, children=[figures(), graphs()])


COMMENT = """// The overview window's content: the figures on the left (money, research, production per second),
// and on the right the history graphs of the last day or ten days (OverviewPanel fills both); in a portrait
// window the figures sit above the graphs (OrientationLayout). Written by tools/make_overview_panel.py.
"""


def files(out):
    return {"Templates/UI/OverviewPanel.json": COMMENT + json.dumps(panel(), indent=2, ensure_ascii=False) + "\n"}


if __name__ == "__main__":
    sys.exit(generated.run(__file__, __doc__, files))
