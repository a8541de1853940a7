#!/usr/bin/env python3
"""Writes the interface templates of the building panel and of the icons that float over buildings:

  assets/Templates/UI/BuildingPanel.json  the panel (icon, name, description, tab row, tab windows)
  assets/Templates/UI/TapLayer.json       the screen-space parents of signs, port icons and flow labels
  assets/Templates/UI/Signs/*.json        the overload sign, the removal-progress icon, the port icons

    python3 tools/make_building_panel.py [--out assets] [--check]
"""
import json
import sys

import generated

DARK = [0.07, 0.09, 0.12, 0.94]
CARD = [0.13, 0.16, 0.21, 1]
WHITE = [0.95, 0.96, 0.98, 1]
MUTED = [0.70, 0.75, 0.82, 1]
INPUT = [0.30, 0.85, 0.45, 1]
OUTPUT = [0.95, 0.35, 0.30, 1]
ELECTRIC = [1.00, 0.80, 0.20, 1]
RESEARCH = [0.45, 0.82, 1.00, 1]


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(left=0, right=0, top=0, bottom=0):
    # A rectangle filling its parent with margins.
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2], "sizeDelta": [-(left + right), -(top + bottom)]}


def image(sprite="UI/Skin/Panel", color=None, sliced=None, raycast=False, **extra):
    d = {"type": "Image", "sprite": sprite, "color": color or [1, 1, 1, 1],
         "imageType": 1 if (sliced if sliced is not None else sprite in ("UI/Skin/Panel", "UI/Skin/Outline")) else 0,
         "raycastTarget": raycast}
    d.update(extra)
    return d


def text(value="", size=16, color=None, align=3, bold=False, fit=None, **extra):
    d = {"type": "Text", "text": value, "fontSize": size, "color": color or WHITE, "alignment": align,
         "fontStyle": 1 if bold else 0, "raycastTarget": False}
    if fit:
        d.update({"resizeTextForBestFit": True, "resizeTextMinSize": fit, "resizeTextMaxSize": size})
    d.update(extra)
    return d


def node(name, *components, children=None, active=None):
    d = {"name": name, "components": list(components)}
    if children:
        d["children"] = children
    if active is not None:
        d["active"] = active
    return d


def label(name, pos, size, value="", fsize=16, amin=(0, 1), pivot=(0, 1), **kw):
    return node(name, rect(pos, size, amin, pivot=pivot), text(value, fsize, **kw))


# ---------------------------------------------------------------------------------------------------
# Home tab

HOME_TEXTS = [  # (icon, icon colour, EN, PT, ES) per UIHomeWindow item
    ("UI/Skin/Move", [0.45, 0.82, 1, 1], ("Move", "Place it somewhere else"), ("Mover", "Coloque em outro lugar"),
     ("Mover", "Colócalo en otro lugar")),
    ("UI/Skin/Repair", INPUT, ("Repair", "Restores 5 health"), ("Reparar", "Recupera 5 de vida"),
     ("Reparar", "Recupera 5 de vida")),
    ("UI/Skin/Destroy", OUTPUT, ("Destroy", "No money is given back"), ("Destruir", "Nenhum dinheiro é devolvido"),
     ("Destruir", "No se devuelve dinero")),
    ("UI/Skin/Coin", ELECTRIC, ("Sell electricity", "Sells all the waiting energy"),
     ("Vender eletricidade", "Vende toda a energia em espera"), ("Vender electricidad", "Vende toda la energía en espera")),
    ("UI/Skin/Plane", RESEARCH, ("Travel", "Fly to the other map"), ("Viajar", "Voe para o outro mapa"),
     ("Viajar", "Vuela al otro mapa")),
    ("UI/Skin/Wind", [0.80, 0.90, 1, 1], ("Wind speed", ""), ("Velocidade do vento", ""), ("Velocidad del viento", "")),
    ("UI/Skin/Wheel", [0.40, 0.70, 1, 1], ("Add water wheel", ""), ("Adicionar roda d'água", ""),
     ("Añadir rueda hidráulica", "")),
]


def price_display(name, icon, color):
    return node(name, rect((84, 12), (150, 24), (0, 0), pivot=(0, 0)), children=[
        node("Icon", rect((0, 0), (20, 20), (0, 0.5), pivot=(0, 0.5)), image(icon, color)),
        node("Value", rect((26, 0), (120, 24), (0, 0.5), pivot=(0, 0.5)), text("0", 16, color, 3, True)),
    ], active=False)


def home_button(name, active=False, with_prices=True):
    children = [
        node("IconBackground", rect((12, 0), (60, 60), (0, 0.5), pivot=(0, 0.5)), image("UI/Skin/Circle", [0.2, 0.25, 0.32, 1])),
        node("Icon", rect((24, 0), (36, 36), (0, 0.5), pivot=(0, 0.5)), image("UI/Skin/Circle")),
        label("Title", (84, -12), (160, 28), "", 18, bold=True, fit=12),
        label("Description", (84, -42), (160, 40), "", 13, color=MUTED, fit=10),
    ]
    if with_prices:
        children += [price_display("MoneyWindow", "UI/Skin/Coin", ELECTRIC),
                     price_display("ResearchWindow", "UI/Skin/Research", RESEARCH)]
    info = {"type": "HomeButtonInfo", "Title": "./Title", "Description": "./Description", "Background": ".",
            "IconBackground": "./IconBackground", "Icon": "./Icon"}
    if with_prices:
        info.update({"MoneyWindow": "./MoneyWindow", "ResearchWindow": "./ResearchWindow"})
    comps = [rect((0, 0), (240, 92), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD, raycast=True)]
    if with_prices:
        comps.append({"type": "Button"})
    comps.append(info)
    return node(name, *comps, children=children, active=active)


def tab_frame(name, children, components=()):
    return node(name, rect((0, 0), (780, 318), (0, 1), pivot=(0, 1)), *components, children=children)


def home_tab():
    buttons = []
    for icon, colour, en, pt, es in HOME_TEXTS:
        buttons.append({"icon": icon, "icon_Color": colour, "icon_BackgroundColor": [0.2, 0.25, 0.32, 1],
                        "backgroundColor": CARD,
                        "textData": {"EN_Text": list(en), "PT_Text": list(pt), "ES_Text": list(es)}})
    return tab_frame("HomeWindow", [
        node("Buttons", rect((10, -10), (760, 250), (0, 1), pivot=(0, 1)),
             {"type": "GridLayoutGroup", "cellSize": [244, 92], "spacing": [10, 10], "constraint": 1, "constraintCount": 3}),
        node("ButtonTemplate", rect((0, 0), (244, 92), (0, 1), pivot=(0, 1)), children=home_button("x")["children"],
             active=False),
        node("Damage", rect((10, 14), (-20, 18), (0, 0), (1, 0), (0.5, 0)), image("UI/Skin/Panel", [0.2, 0.25, 0.32, 1]),
             children=[node("Fill", stretch(), image("UI/Skin/Panel", OUTPUT, sliced=False, imageType=3, fillMethod=0,
                                                     fillOrigin=0, fillAmount=0)),
                       label("Label", (8, 0), (300, 18), "", 12, amin=(0, 0.5), pivot=(0, 0.5), color=WHITE)]),
    ], [{"type": "UIHomeWindow", "container": "./Buttons", "fillImage": "./Damage/Fill",
         "buttonTemplate": "./ButtonTemplate", "buttons": buttons},
        {"type": "Translations", "data": [{"text": "./Damage/Label", "pt": "Desgaste", "en": "Wear", "es": "Desgaste"}]}])


def fix_button_template(tab):
    # The home button template carries its own components (the grid cell is its rectangle).
    template = [c for c in tab["children"] if c["name"] == "ButtonTemplate"][0]
    full = home_button("ButtonTemplate", active=False)
    template["components"] = full["components"]
    template["children"] = full["children"]
    return tab


# ---------------------------------------------------------------------------------------------------
# Connection tabs

def connection_tab(name, input_window):
    colour = INPUT if input_window else OUTPUT
    row = node("RowTemplate", rect((0, 0), (236, 64), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", colour, raycast=True),
               {"type": "Button"},
               {"type": "ConnectionRowInfo", "Title": "./Title", "Description": "./Description", "Background": ".",
                "Icon": "./Icon"},
               children=[node("Shade", stretch(2, 2, 2, 2), image("UI/Skin/Panel", [0.08, 0.1, 0.13, 0.85])),
                         node("Icon", rect((10, 0), (44, 44), (0, 0.5), pivot=(0, 0.5)), image("UI/Skin/Circle")),
                         label("Title", (62, -8), (168, 26), "", 16, bold=True, fit=11),
                         label("Description", (62, -36), (168, 20), "", 12, color=MUTED)], active=False)
    add = node("AddConnection", rect((10, 12), (236, 52), (0, 0), pivot=(0, 0)), image("UI/Skin/Panel", colour, raycast=True),
               {"type": "Button"},
               children=[node("Icon", rect((14, 0), (30, 30), (0, 0.5), pivot=(0, 0.5)), image("UI/Skin/Plus", WHITE)),
                         label("Label", (52, 0), (180, 30), "", 16, amin=(0, 0.5), pivot=(0, 0.5), bold=True)])
    return tab_frame(name, [
        label("Header", (10, -6), (300, 30), "", 22, bold=True, color=colour),
        label("ListTitle", (10, -38), (300, 22), "", 14, color=MUTED),
        node("Container", rect((10, -64), (500, 180), (0, 1), pivot=(0, 1)),
             {"type": "GridLayoutGroup", "cellSize": [240, 64], "spacing": [10, 8], "constraint": 1, "constraintCount": 2}),
        row, add,
        node("HintBox", rect((-10, -10), (250, 290), (1, 1), pivot=(1, 1)), image("UI/Skin/Panel", CARD),
             children=[node("Hint", stretch(14, 14, 14, 14), text("", 15, WHITE, 0))]),
    ], [{"type": "InputOutputWindow", "inputWindow": input_window, "texts": ["./Header", "./ListTitle"],
         "hintText": "./HintBox/Hint", "rowTemplate": "./RowTemplate", "Container": "./Container",
         "mainColor": colour, "addConnectionButton": "./AddConnection", "addConnectionLabel": "./AddConnection/Label"}])


def placeholder_tab(name):
    return tab_frame(name, [node("Content_Placeholder", stretch(20, 20, 20, 20), text("", 16, MUTED, 4))])


WATER = [0.25, 0.62, 0.86, 0.55]
WATER_TOP = [0.55, 0.82, 0.95, 0.45]


def wave(name, pos, colour):
    # A wide sheet of water whose top edge is the level; it slides to and fro (UIBarragem).
    return node(name, rect(pos, (400, 260), (0, 0), pivot=(0, 1)), image("UI/Skin/Panel", colour, sliced=False))


def dam_tab():
    # The reservoir gauge (its level label and waves at the fill), the river beside it, and the outflow slider
    # (0 open at the left, 1 closed at the right).
    gauge = node("Gauge", rect((20, -44), (220, 250), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD),
                 {"type": "RectMask2D"}, children=[
                     wave("WaveBack", (-150, 0), WATER), wave("WaveFront", (-3, 0), WATER_TOP),
                     node("Fill", rect((10, 0), (120, 30), (0, 0), pivot=(0, 1)), text("0%", 22, WHITE, 3, True))])
    river = node("RiverView", rect((270, -44), (490, 96), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD),
                 {"type": "RectMask2D"}, children=[
                     node("WaveBack", rect((-150, 56), (700, 80), (0, 0), pivot=(0, 1)), image("UI/Skin/Panel", WATER, sliced=False)),
                     node("WaveFront", rect((-3, 50), (700, 80), (0, 0), pivot=(0, 1)), image("UI/Skin/Panel", WATER_TOP, sliced=False))])
    slider = node("Outflow", rect((270, -214), (340, 34), (0, 1), pivot=(0, 1)),
                  image("", [1, 1, 1, 0], raycast=True),
                  {"type": "Slider", "fillRect": "./Track/Fill", "handleRect": "./Track/Handle", "minValue": 0,
                   "maxValue": 1, "value": 0},
                  children=[node("Track", rect((0, 0), (-16, 10), (0, 0.5), (1, 0.5)), image("UI/Skin/Panel", [1, 1, 1, 0.15]),
                                 children=[node("Fill", rect((0, 0), (0, 0), (0, 0), (0.5, 1)), image("UI/Skin/Panel", OUTPUT)),
                                           node("Handle", rect((0, 0), (30, 30), (0.5, 0.5)),
                                                image("UI/Skin/Circle", WHITE))])])
    words = [("./Labels/Reservoir", "Reservatório", "Reservoir", "Embalse"),
             ("./Labels/River", "Rio", "River", "Río"),
             ("./Labels/Outflow", "Vazão", "Outflow", "Caudal"),
             ("./Labels/OpenEnd", "Aberto", "Open", "Abierto"),
             ("./Labels/ClosedEnd", "Fechado", "Closed", "Cerrado")]
    labels = node("Labels", stretch(), children=[
        label("Reservoir", (20, -12), (220, 28), "", 18, color=MUTED, bold=True),
        label("River", (270, -12), (300, 28), "", 18, color=MUTED, bold=True),
        label("Outflow", (270, -168), (300, 30), "", 18, color=MUTED, bold=True),
        label("OpenEnd", (270, -250), (120, 24), "", 13, color=MUTED),
        label("ClosedEnd", (490, -250), (120, 24), "", 13, color=MUTED, align=5)])
    return tab_frame("DamWindow", [labels, gauge, river, slider,
                                   label("OutflowText", (624, -214), (140, 34), "Open", 22, bold=True, align=4)], [
        {"type": "UIBarragem", "bWater": ["./Gauge/WaveBack", "./Gauge/WaveFront"],
         "rWater": ["./RiverView/WaveBack", "./RiverView/WaveFront"], "bFillText": "./Gauge/Fill",
         "controleVazao": "./Outflow", "vazaoText": "./OutflowText", "waveSpeed": 0.5,
         "gaugeBottom": 30, "gaugeHeight": 220, "waveTravel": 147, "bWaveLeft": -150, "rWaveLeft": -150},
        {"type": "Translations", "data": [{"text": t, "pt": pt, "en": en, "es": es} for t, pt, en, es in words]}])


def info_tab():
    row = home_button("RowTemplate", active=False, with_prices=False)
    row["components"][0] = rect((0, 0), (244, 80), (0, 1), pivot=(0, 1))
    # A new row shows this until the window's next refresh (within a second).
    [c for c in row["children"] if c["name"] == "Description"][0]["components"][1]["text"] = "—"
    return tab_frame("InformationWindow", [
        label("BuildDateTitle", (10, -8), (180, 22), "", 14, color=MUTED),
        label("BuildDateValue", (10, -30), (180, 26), "", 18, bold=True),
        label("TimeTitle", (200, -8), (220, 22), "", 14, color=MUTED),
        label("TimeValue", (200, -30), (220, 26), "", 18, bold=True),
        node("Container", rect((10, -70), (760, 240), (0, 1), pivot=(0, 1)),
             {"type": "GridLayoutGroup", "cellSize": [244, 80], "spacing": [10, 10], "constraint": 1, "constraintCount": 3}),
        row,
    ], [{"type": "InformationPanel", "buildDateValue": "./BuildDateValue", "buildDateTitle": "./BuildDateTitle",
         "totalTimeIngameValue": "./TimeValue", "totalTimeIngameTitle": "./TimeTitle", "container": "./Container",
         "rowTemplate": "./RowTemplate", "OutputColor": OUTPUT, "InputColor": INPUT, "ElectricityColor": ELECTRIC,
         "ResearchColor": RESEARCH, "BackgroundColor": [0.2, 0.25, 0.32, 1], "ElectricityIcon": "UI/Skin/Bolt",
         "ResearchIcon": "UI/Skin/Research", "MoneyIcon": "UI/Skin/Coin"}])


# ---------------------------------------------------------------------------------------------------
# Orders tab (the harbor)

FUELS = [  # (PT, EN, ES, colour) in the harbor's fuel-kind order
    ("Carvão", "Coal", "Carbón", [0.55, 0.55, 0.60, 1]),
    ("Petróleo", "Oil", "Petróleo", [0.85, 0.60, 0.25, 1]),
    ("Gás natural", "Natural gas", "Gas natural", [0.45, 0.75, 1.00, 1]),
    ("Combustível nuclear", "Nuclear fuel", "Combustible nuclear", [0.50, 0.95, 0.35, 1]),
]
STEPS = ["-1000", "-100", "+100", "+1000"]  # the window's dial steps, in its order
ORDER_INFO = [("Depósito", "Warehouse", "Almacén"), ("Contêineres", "Containers", "Contenedores"), ("Total", "Total", "Total")]
PROGRESS_INFO = [("Tempo restante", "Time left", "Tiempo restante"), ("Containers", "Containers", "Contenedores"),
                 ("Reembolsar", "Refund", "Reembolsar")]


def text_button(name, pos, size, colour, value="", fsize=16, amin=(0, 1), pivot=(0, 1)):
    return node(name, rect(pos, size, amin, pivot=pivot), image("UI/Skin/Panel", colour, raycast=True), {"type": "Button"},
                children=[node("Label", stretch(2, 2, 0, 0), text(value, fsize, WHITE, 4, True, fit=9))])


def info_column(titles):
    # Title and value pairs on the right of a view; the titles follow the language.
    children, words = [], []
    for i, (pt, en, es) in enumerate(titles):
        y = -4 - i * 56
        children += [label(f"InfoTitle{i}", (520, y), (260, 20), en, 14, color=MUTED),
                     label(f"InfoValue{i}", (520, y - 20), (260, 30), "", 22, bold=True, fit=12)]
        words.append({"text": f"./InfoTitle{i}", "pt": pt, "en": en, "es": es})
    return children, words


def fuel_row(name, y, height, buttons):
    # A dialled row names the fuel with its price a unit under it.
    title_y = 8 if buttons else 0
    children = [node("Icon", rect((8, 0), (34, 34), (0, 0.5), pivot=(0, 0.5)), image("UI/Skin/Circle")),
                label("Title", (50, title_y), (130, 26), "", 16, amin=(0, 0.5), pivot=(0, 0.5), bold=True, fit=11),
                node("Value", rect((180, 0), (82, 30), (0, 0.5), pivot=(0, 0.5)), text("0", 18, WHITE, 5, True, fit=11))]
    if buttons:
        children.append(label("Price", (50, -13), (130, 20), "", 13, amin=(0, 0.5), pivot=(0, 0.5), color=MUTED, fit=9))
        for j, step in enumerate(STEPS):
            colour = OUTPUT if step.startswith("-") else INPUT
            children.append(text_button(f"Dial{j}", (268 + j * 58, 0), (55, 40), colour, step, 14, (0, 0.5), (0, 0.5)))
    return node(name, rect((0, y), (500, height), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD), children=children)


def orders_tab():
    rows = [fuel_row(f"Row{k}", -4 - k * 62, 56, True) for k in range(len(FUELS))]
    info, info_words = info_column(ORDER_INFO)
    buy = node("BuyView", stretch(), children=rows + info + [
        text_button("Confirm", (520, -174), (260, 48), INPUT, "Confirm", 20),
        text_button("Reset", (520, -228), (260, 34), [0.2, 0.25, 0.32, 1], "Reset", 15),
        label("Message", (0, -262), (780, 50), "", 16, amin=(0, 1), fit=11),
    ])
    prg_rows = [fuel_row(f"Row{k}", -4 - k * 52, 46, False) for k in range(len(FUELS))]
    for r in prg_rows:
        r["active"] = False
    prg_info, prg_words = info_column(PROGRESS_INFO)
    progress = node("ProgressView", stretch(), children=prg_rows + prg_info + [
        text_button("Refund", (520, -174), (260, 48), ELECTRIC, "Refund", 20),
        node("Timer", rect((0, 8), (-20, 20), (0, 0), (1, 0), (0.5, 0)), image("UI/Skin/Panel", [0.2, 0.25, 0.32, 1]),
             children=[node("Fill", stretch(), image("UI/Skin/Panel", RESEARCH, sliced=False, imageType=3, fillMethod=0,
                                                     fillOrigin=0, fillAmount=0))]),
    ], active=False)
    words = ([dict(w, text="./BuyView/" + w["text"][2:]) for w in info_words]
             + [dict(w, text="./ProgressView/" + w["text"][2:]) for w in prg_words]
             + [{"text": "./BuyView/Confirm/Label", "pt": "Confirmar", "en": "Confirm", "es": "Confirmar"},
                {"text": "./BuyView/Reset/Label", "pt": "Zerar", "en": "Reset", "es": "Reiniciar"},
                {"text": "./ProgressView/Refund/Label", "pt": "Reembolsar", "en": "Refund", "es": "Reembolsar"}])
    kinds = range(len(FUELS))
    window = {"type": "ShipOrdersWindow", "buyWindow": "./BuyView", "progressWindow": "./ProgressView",
              "rowTitles": [f"./BuyView/Row{k}/Title" for k in kinds],
              "rowPrices": [f"./BuyView/Row{k}/Price" for k in kinds],
              "rowValues": [f"./BuyView/Row{k}/Value" for k in kinds],
              "rowIcons": [f"./BuyView/Row{k}/Icon" for k in kinds],
              "dialButtons": [f"./BuyView/Row{k}/Dial{j}" for k in kinds for j in range(len(STEPS))],
              "infoValues": [f"./BuyView/InfoValue{i}" for i in range(3)],
              "ConfirmButton": "./BuyView/Confirm", "ResetButton": "./BuyView/Reset",
              "refundButton": "./ProgressView/Refund", "message": "./BuyView/Message",
              "prgRows": [f"./ProgressView/Row{k}" for k in kinds],
              "prgRowTitles": [f"./ProgressView/Row{k}/Title" for k in kinds],
              "prgRowValues": [f"./ProgressView/Row{k}/Value" for k in kinds],
              "prgRowIcons": [f"./ProgressView/Row{k}/Icon" for k in kinds],
              "prgInfoValues": [f"./ProgressView/InfoValue{i}" for i in range(3)],
              "fillTimer": "./ProgressView/Timer/Fill",
              "shipItems": [{"name_pt": pt, "name_en": en, "name_es": es, "icon": "UI/Skin/Circle", "color": colour}
                            for pt, en, es, colour in FUELS]}
    return tab_frame("OrdersWindow", [buy, progress], [window, {"type": "Translations", "data": words}])


# ---------------------------------------------------------------------------------------------------
# Settings tabs of the steam furnace and the nuclear plant, and the harbor's warehouse tab

FUEL_LABEL = ("Combustível", "Fuel", "Combustible")
SWITCH_LABEL = ("Liga / Desliga", "On / Off", "Encender / Apagar")


def burner_parts():
    """The status card with its gear, the on/off button and the fuel card: (children, words, fields)."""
    children = [
        label("FuelLabel", (10, -8), (370, 24), FUEL_LABEL[1], 15, color=MUTED),
        node("FuelCard", rect((10, -34), (370, 64), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD), children=[
            node("Icon", rect((10, 0), (40, 40), (0, 0.5), pivot=(0, 0.5)), image("UI/Skin/Circle")),
            label("Name", (60, 0), (190, 30), "", 18, amin=(0, 0.5), pivot=(0, 0.5), bold=True, fit=11),
            node("Stock", rect((-12, 0), (120, 30), (1, 0.5), pivot=(1, 0.5)), text("0", 20, WHITE, 5, True, fit=11)),
        ]),
        node("StatusCard", rect((400, -8), (370, 96), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD), children=[
            node("Gear", rect((48, 0), (68, 68), (0, 0.5)), image("UI/Skin/Options", OUTPUT)),  # turns about its middle
            label("Status", (100, 0), (256, 36), "", 22, amin=(0, 0.5), pivot=(0, 0.5), bold=True, fit=12),
        ]),
        text_button("OnOff", (400, -114), (370, 52), INPUT, SWITCH_LABEL[1], 20),
    ]
    words = [{"text": "./FuelLabel", "pt": FUEL_LABEL[0], "en": FUEL_LABEL[1], "es": FUEL_LABEL[2]},
             {"text": "./OnOff/Label", "pt": SWITCH_LABEL[0], "en": SWITCH_LABEL[1], "es": SWITCH_LABEL[2]}]
    fields = {"statusText": "./StatusCard/Status", "gearImage": "./StatusCard/Gear", "onOffButton": "./OnOff",
              "onOffImage": "./OnOff", "itemIconImage": "./FuelCard/Icon", "itemNameText": "./FuelCard/Name",
              "itemStorageText": "./FuelCard/Stock", "shipWindow": "../OrdersWindow"}
    return children, words, fields


def steam_tab():
    children, words, fields = burner_parts()
    change = ("Trocar combustível", "Change fuel", "Cambiar combustible")
    children.append(text_button("ChangeFuel", (10, -110), (370, 52), [0.2, 0.25, 0.32, 1], change[1], 18))
    words.append({"text": "./ChangeFuel/Label", "pt": change[0], "en": change[1], "es": change[2]})
    return tab_frame("SteamWindow", children,
                     [dict({"type": "SteamTechWindow", "changeButton": "./ChangeFuel"}, **fields),
                      {"type": "Translations", "data": words}])


NUCLEAR_TEXTS = [("StepLabel", ("Combustível por etapa", "Fuel per step", "Combustible por paso")),
                 ("TemperatureLabel", ("Temperatura", "Temperature", "Temperatura")),
                 ("Gauge/Low", ("Baixa", "Low", "Baja")), ("Gauge/High", ("Alta", "High", "Alta"))]


def nuclear_tab():
    children, words, fields = burner_parts()
    children += [
        label("StepLabel", (10, -110), (370, 24), NUCLEAR_TEXTS[0][1][1], 15, color=MUTED),
        text_button("Subtract", (10, -136), (90, 52), OUTPUT, "-1", 20),
        node("StepValue", rect((110, -136), (170, 52), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD),
             children=[node("Value", stretch(), text("1", 26, WHITE, 4, True))]),
        text_button("Add", (290, -136), (90, 52), INPUT, "+1", 20),
        # What a cable carries at the dial's step against the largest transformer (the window writes it).
        label("CableNote", (10, -200), (370, 120), "", 14, color=MUTED, align=0, fit=10),
        label("TemperatureLabel", (400, -180), (370, 24), NUCLEAR_TEXTS[1][1][1], 15, color=MUTED),
        node("Gauge", rect((400, -206), (370, 28), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", [0.2, 0.25, 0.32, 1]),
             children=[node("Fill", stretch(), image("UI/Skin/Panel", RESEARCH, sliced=False, imageType=3, fillMethod=0,
                                                     fillOrigin=0, fillAmount=0)),
                       label("Low", (0, -32), (120, 20), NUCLEAR_TEXTS[2][1][1], 13, color=MUTED),
                       label("High", (-120, -32), (120, 20), NUCLEAR_TEXTS[3][1][1], 13, amin=(1, 1), color=MUTED,
                             align=5)]),
    ]
    words += [{"text": "./" + path, "pt": pt, "en": en, "es": es} for path, (pt, en, es) in NUCLEAR_TEXTS]
    return tab_frame("NuclearWindow", children,
                     [dict({"type": "NuclearTechWindow", "sliderFill": "./Gauge/Fill", "stepFuelValueText": "./StepValue/Value",
                            "cableNoteText": "./CableNote", "addButton": "./Add", "subtractButton": "./Subtract"}, **fields),
                      {"type": "Translations", "data": words}])


def warehouse_tab():
    rows = [fuel_row(f"Row{k}", -4 - k * 62, 56, False) for k in range(len(FUELS))]
    info, words = info_column([("Containers", "Containers", "Contenedores")])
    kinds = range(len(FUELS))
    window = {"type": "HarborStorageWindow", "rowTitles": [f"./Row{k}/Title" for k in kinds],
              "rowValues": [f"./Row{k}/Value" for k in kinds], "rowIcons": [f"./Row{k}/Icon" for k in kinds],
              "containerCount": "./InfoValue0", "ordersWindow": "../OrdersWindow"}
    return tab_frame("WarehouseWindow", rows + info, [window, {"type": "Translations", "data": words}])


# ---------------------------------------------------------------------------------------------------
# Tab row

TAB_ICONS = ["UI/Skin/Build", "UI/Skin/In", "UI/Skin/Out", "Icons/Tab_Orders", "UI/Skin/Options", "UI/Skin/Options",
             "UI/Skin/Options", "UI/Skin/Container", "UI/Skin/Hint"]
TAB_COLOURS = [[0.45, 0.82, 1, 1], INPUT, OUTPUT, [0.85, 0.65, 0.35, 1], [0.55, 0.75, 0.95, 1], [0.95, 0.55, 0.30, 1],
               [0.75, 0.95, 0.35, 1], [0.85, 0.65, 0.35, 1], ELECTRIC]


def tab_row():
    tabs = []
    for i, icon in enumerate(TAB_ICONS):
        tabs.append(node(f"Tab{i}", rect((0, 0), (52, 52), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", CARD, raycast=True),
                         {"type": "Button"}, {"type": "LayoutElement", "preferredWidth": 52, "preferredHeight": 52},
                         children=[node("Icon", rect((0, 0), (28, 28)), image(icon, TAB_COLOURS[i]))]))
    title_bar = node("TitleBar", rect((0, 0), (190, 52), (0, 1), pivot=(0, 1)), image("UI/Skin/Panel", TAB_COLOURS[0]),
                     {"type": "LayoutElement", "preferredWidth": 190, "preferredHeight": 52},
                     children=[node("Inner", stretch(3, 3, 3, 3), image("UI/Skin/Panel", [0.1, 0.12, 0.16, 1])),
                               node("Title", stretch(10, 10, 0, 0), text("", 18, TAB_COLOURS[0], 4, True, fit=11))])
    colours = [{"innerColor": [0.1, 0.12, 0.16, 1], "outerColor": c, "textColor": c} for c in TAB_COLOURS]
    return node("TopWindowMenu", rect((20, -136), (780, 52), (0, 1), pivot=(0, 1)),
                {"type": "HorizontalLayoutGroup", "spacing": 6, "childControlWidth": True, "childControlHeight": True,
                 "childForceExpandWidth": False, "childForceExpandHeight": False},
                {"type": "TopWindowMenu", "titleBar": "./TitleBar", "innerImgs": ["./TitleBar/Inner"],
                 "outerImgs": ["./TitleBar"], "currentWindowTitle": "./TitleBar/Title", "colors": colours,
                 "windowContainer": "../Windows/Strip"},
                children=tabs + [title_bar])


def building_panel():
    tabs = [fix_button_template(home_tab()), connection_tab("InputWindow", True), connection_tab("OutputWindow", False),
            orders_tab(), dam_tab(), steam_tab(), nuclear_tab(), warehouse_tab(), info_tab()]
    panel = node("Panel", rect((0, 0), (820, 520)), image("UI/Skin/Panel", DARK, raycast=True),
                 {"type": "UIPanelItem", "itemOutlineIcon": ["./Header/Outline"], "itemIcon": ["./Header/Icon"],
                  "itemTitle": ["./Header/Title"], "itemDescription": ["./Header/Description"],
                  "windowContainer": "./Windows/Strip", "closeButton": "./Header/Close"},
                 children=[
                     node("Header", rect((0, 0), (0, 124), (0, 1), (1, 1), (0.5, 1)), children=[
                         node("IconBack", rect((20, -14), (100, 100), (0, 1), pivot=(0, 1)), image("UI/Skin/Circle", CARD)),
                         node("Outline", rect((20, -14), (100, 100), (0, 1), pivot=(0, 1)), image("UI/Skin/Circle", [1, 1, 1, 1])),
                         node("Icon", rect((32, -26), (76, 76), (0, 1), pivot=(0, 1)), image("UI/Skin/Circle", [1, 1, 1, 1])),
                         label("Title", (136, -16), (560, 36), "", 28, bold=True, fit=16),
                         label("Description", (136, -54), (600, 64), "", 14, color=MUTED, fit=10),
                         node("Close", rect((-14, -14), (44, 44), (1, 1), pivot=(1, 1)),
                              image("UI/Skin/Panel", [1, 1, 1, 0.08], raycast=True), {"type": "Button"},
                              children=[node("Glyph", rect((0, 0), (24, 24)), image("UI/Skin/Close", WHITE))]),
                     ]),
                     tab_row(),
                     node("Windows", rect((20, -194), (780, 318), (0, 1), pivot=(0, 1)), {"type": "RectMask2D"},
                          children=[node("Strip", rect((0, 0), (780, 318), (0, 1), pivot=(0, 1)),
                                         {"type": "HorizontalLayoutGroup", "spacing": 20, "childControlWidth": False,
                                          "childControlHeight": False, "childForceExpandWidth": False,
                                          "childForceExpandHeight": False},
                                         children=tabs)]),
                 ], active=False)
    return {"name": "BuildingPanel",
            "components": [stretch(), {"type": "Canvas", "sortOrder": 12, "scaleMode": 1, "referenceResolution": [1280, 720],
                                       "matchWidthOrHeight": 1, "turnWithScreen": True, "minScaleFactor": 0.65}, {"type": "UiSkin"}],
            "children": [panel]}


# ---------------------------------------------------------------------------------------------------
# Floating icons

def tap_layer():
    return {"name": "TapLayer",
            "components": [stretch(), {"type": "Canvas", "sortOrder": 4, "scaleMode": 1, "referenceResolution": [1280, 720],
                                       "matchWidthOrHeight": 1, "turnWithScreen": True, "minScaleFactor": 0.65}, {"type": "UiSkin"}],
            "children": [node("FlowLabels", stretch()), node("PortIcons", stretch(), active=False), node("Icons", stretch())]}


def sign(name, size, disc, glyph, glyph_colour, ring=None):
    children = []
    if ring:
        children.append(node("Ring", rect((0, 0), (size, size)), image("UI/Skin/Circle", ring)))
    children += [node("Disc", rect((0, 0), (size * 0.86, size * 0.86)), image("UI/Skin/Circle", disc)),
                 node("Glyph", rect((0, 0), (size * 0.56, size * 0.56)), image(glyph, glyph_colour))]
    return {"name": name, "components": [rect((0, 0), (size, size), (0, 0), pivot=(0.5, 0.5))], "children": children}


def removal_icon():
    size = 200
    return {"name": "RemovalProgress", "components": [rect((0, 0), (size, size), (0, 0))],
            "children": [node("Back", rect((0, 0), (size, size)), image("UI/Skin/Circle", [0.07, 0.09, 0.12, 0.85])),
                         node("Fill", rect((0, 0), (size * 0.9, size * 0.9)),
                              image("UI/Skin/Circle", [0.45, 0.85, 0.35, 1], imageType=3, fillMethod=4, fillOrigin=2,
                                    fillAmount=0)),
                         node("Inner", rect((0, 0), (size * 0.7, size * 0.7)), image("UI/Skin/Circle", [0.07, 0.09, 0.12, 1])),
                         node("Value", rect((0, 0), (size * 0.7, size * 0.4)), text("", 34, WHITE, 4, True))]}


# Enum fields are written by member name.
ENUMS = {
    "imageType": ["Simple", "Sliced", "Tiled", "Filled"],
    "fillMethod": ["Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"],
    "alignment": ["UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
                  "LowerCenter", "LowerRight"],
    "fontStyle": ["Normal", "Bold", "Italic", "BoldAndItalic"],
    "scaleMode": ["ConstantPixelSize", "ScaleWithScreenSize"],
    "constraint": ["Flexible", "FixedColumnCount", "FixedRowCount"],
}


def named(value):
    if isinstance(value, dict):
        return {k: (ENUMS[k][v] if k in ENUMS and isinstance(v, int) and not isinstance(v, bool) else named(v))
                for k, v in value.items()}
    if isinstance(value, list):
        return [named(v) for v in value]
    return value


def file_text(data, comment):
    return ("// " + comment + "\n// Written by tools/make_building_panel.py.\n"
            + json.dumps(named(data), ensure_ascii=False, indent=2) + "\n")


def files(out):
    made = {}

    def write(path, data, comment):
        made[path[len("assets/"):]] = file_text(data, comment)

    write("assets/Templates/UI/BuildingPanel.json", building_panel(),
          "The building panel: its own canvas above the windows; the tap controller grows it out of the tapped building.")
    write("assets/Templates/UI/TapLayer.json", tap_layer(),
          "Screen-space parents of what floats over buildings: signs and removal icons, port icons, flow labels.")
    write("assets/Templates/UI/Signs/Overload.json", sign("OverloadSign", 260, [0.95, 0.25, 0.15, 1], "UI/Skin/Alert",
                                                         WHITE, ring=[1, 0.92, 0.2, 1]),
          "The overload sign over a building (scaled 0.2 to 0.5 with the camera distance).")
    write("assets/Templates/UI/Signs/InputPort.json", sign("InputPortIcon", 170, INPUT, "UI/Skin/In", [0.05, 0.2, 0.08, 1],
                                                          ring=WHITE),
          "Connection mode: marks a building with a free input port.")
    write("assets/Templates/UI/Signs/OutputPort.json", sign("OutputPortIcon", 170, OUTPUT, "UI/Skin/Out", [0.25, 0.04, 0.02, 1],
                                                           ring=WHITE),
          "Connection mode: marks a building with a free output port.")
    write("assets/Templates/UI/Signs/RemovalProgress.json", removal_icon(),
          "The progress of a tree or rock being cleared: a radial fill and the seconds left.")
    return made


def main():
    return generated.run(__file__, __doc__, files)


if __name__ == "__main__":
    sys.exit(main())
