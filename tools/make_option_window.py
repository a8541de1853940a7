#!/usr/bin/env python3
"""Writes assets/Templates/UI/OptionWindow.json: the options window's content (three columns of rows:
graphics, game, camera, side by side on a landscape screen and one above the other on a portrait one;
Apply and Revert below, kept in view while the page scrolls). Every row is a label on the left and its control on the
right; the labels follow the language through one Translations component.

    python3 tools/make_option_window.py [--out assets] [--check]
"""
import json
import sys

import generated

WHITE = [0.95, 0.96, 0.98, 1]
DIM = [0.75, 0.78, 0.84, 1]
CONTROL = [1, 1, 1, 0.1]
ACCENT = [0.0, 0.45, 0.70, 1]
ROW_H = 44
ROW_STEP = 48
translations = []


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


ALIGN = ["UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight"]
STYLE = ["Normal", "Bold"]


def text(name, value, size=18, color=WHITE, align=3, r=None, style=0):
    return {"name": name, "components": [
        r or rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
        {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": ALIGN[align],
         "fontStyle": STYLE[style], "raycastTarget": False}]}


def panel_image(color=CONTROL, raycast=True):
    return {"type": "Image", "sprite": "UI/Skin/Panel", "color": color, "imageType": "Sliced", "raycastTarget": raycast}


def dropdown(options):
    return {"name": "Dropdown", "components": [
        rect([0.5, 0.5], [1, 0.5], [1, 0.5], [0, 0], [0, 38]), panel_image(),
        {"type": "Dropdown", "options": [{"text": o} for o in options], "captionText": "./Label",
         "listColor": [0.12, 0.15, 0.2, 0.98], "itemTextColor": WHITE, "itemFontSize": 18}],
        "children": [text("Label", "", 18, WHITE, 3, rect([0, 0], [1, 1], [0.5, 0.5], [6, 0], [-20, 0]))]}


def slider(lo, hi, value, labelled=True):
    room = -70 if labelled else 0  # the value label's place on the right
    return {"name": "Slider", "components": [
        rect([0.45, 0.5], [1, 0.5], [1, 0.5], [room, 0], [room, 30]),
        {"type": "Image", "sprite": "", "color": [1, 1, 1, 0.0], "raycastTarget": True},
        {"type": "Slider", "fillRect": "./Track/Fill", "handleRect": "./Track/Handle", "minValue": lo,
         "maxValue": hi, "value": value}],
        "children": [{"name": "Track", "components": [
            rect([0, 0.5], [1, 0.5], [0.5, 0.5], [0, 0], [-16, 8]), panel_image([1, 1, 1, 0.15], False)],
            "children": [
                {"name": "Fill", "components": [rect([0, 0], [0.5, 1], [0.5, 0.5], [0, 0], [0, 0]),
                                                panel_image(ACCENT, False)]},
                {"name": "Handle", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [22, 22]),
                                                  {"type": "Image", "sprite": "UI/Skin/Circle", "color": WHITE,
                                                   "raycastTarget": False}]}]}]}


def toggle(on=False):
    return {"name": "Toggle", "components": [
        rect([1, 0.5], [1, 0.5], [1, 0.5], [0, 0], [38, 38]), panel_image(),
        {"type": "Toggle", "graphic": "./Check", "isOn": on}],
        "children": [{"name": "Check", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [24, 24]),
                                                      panel_image(ACCENT, False)]}]}


def row(column, index, name, labels, control, value_label=False):
    children = [text("Label", "", 18, DIM, 3, rect([0, 0], [0.5, 1], [0, 0.5], [0, 0], [0, 0]))]
    translations.append({"text": f"./Page/{column}/{name}/Label", "pt": labels[0], "en": labels[1], "es": labels[2]})
    children.append(control)
    if value_label:
        children.append(text("Value", "100%", 18, WHITE, 5, rect([1, 0.5], [1, 0.5], [1, 0.5], [0, 0], [64, 30])))
    return {"name": name, "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -index * ROW_STEP], [0, ROW_H])],
            "children": children}


def column_height(rows):
    return 44 + len(rows) * ROW_STEP


def column(name, title, x0, x1, rows, portrait_top, fitter=False):
    # Side by side on a landscape screen; one above the other, the page's full width, on a portrait one.
    comps = [rect([x0, 0], [x1, 1], [0.5, 0.5], [0, 0], [-24, 0]),
             {"type": "OrientationLayout", "portraitAnchorMin": [0, 1], "portraitAnchorMax": [1, 1],
              "portraitPivot": [0.5, 1], "portraitAnchoredPosition": [0, -portrait_top],
              "portraitSizeDelta": [-24, column_height(rows)]}]
    if fitter:
        comps.append({"type": "ContentSizeFitter", "enabled": False})
    translations.append({"text": f"./Page/{name}/Title", "pt": title[0], "en": title[1], "es": title[2]})
    kids = [text("Title", "", 20, WHITE, 3, rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 34]), 1)]
    return {"name": name, "components": comps,
            "children": kids + [dict(r, components=[dict(r["components"][0], anchoredPosition=[0, -44 - i * ROW_STEP])])
                                for i, r in enumerate(rows)]}


levels4 = ["Low", "Medium", "High", "Ultra"]
off4 = ["Off", "Low", "Medium", "High"]
graphics = [
    ("Preset", ["Qualidade geral", "Quality preset", "Calidad general"], levels4),
    ("Textures", ["Texturas", "Textures", "Texturas"], levels4),
    ("AntiAliasing", ["Anti-serrilhado", "Anti-aliasing", "Antialiasing"], ["Off", "2×", "4×", "8×"]),
    ("ShadowQuality", ["Qualidade das sombras", "Shadow quality", "Calidad de sombras"], off4),
    ("ShadowDistance", ["Distância das sombras", "Shadow distance", "Distancia de sombras"], off4 + ["Ultra"]),
    ("Water", ["Reflexos da água", "Water reflections", "Reflejos del agua"], off4),
    ("Sun", ["Movimento do sol", "Sun movement", "Movimiento del sol"], levels4),
    ("DetailQuality", ["Detalhes pequenos", "Small details", "Detalles pequeños"], off4),
    ("DetailDistance", ["Distância dos detalhes", "Detail distance", "Distancia de detalles"], levels4),
]
g_rows = [row("Graphics", i, n, l, dropdown(o)) for i, (n, l, o) in enumerate(graphics)]
game_rows = [
    row("Game", 0, "Language", ["Idioma", "Language", "Idioma"], dropdown(["English", "Portuguese", "Spanish"])),
    row("Game", 1, "Volume", ["Volume", "Sound volume", "Volumen"], slider(0, 1, 1), True),
    row("Game", 2, "RenderScale", ["Escala de renderização", "Render scale", "Escala de renderizado"], slider(0.5, 1, 1), True),
    row("Game", 3, "InterfaceScale", ["Tamanho da interface", "Interface size", "Tamaño de la interfaz"], slider(0.75, 2, 1), True),
    row("Game", 4, "Fps", ["Mostrar FPS", "Show frame rate", "Mostrar FPS"], toggle()),
    row("Game", 5, "Patterns", ["Formas além das cores", "Shapes besides colours", "Formas además de colores"], toggle()),
]
cam_rows = [
    row("Camera", 0, "MoveSpeed", ["Velocidade de arrastar", "Pan speed", "Velocidad de arrastre"], slider(0.25, 4, 1, False)),
    row("Camera", 1, "RotateSpeed", ["Velocidade de rotação", "Turn speed", "Velocidad de giro"], slider(0.05, 1, 0.25, False)),
    row("Camera", 2, "ZoomSpeed", ["Velocidade do zoom", "Zoom speed", "Velocidad del zoom"], slider(0.25, 4, 1, False)),
    row("Camera", 3, "InvertPan", ["Inverter arrastar", "Invert pan", "Invertir arrastre"], toggle()),
    row("Camera", 4, "InvertRotate", ["Inverter rotação", "Invert turning", "Invertir giro"], toggle()),
    row("Camera", 5, "InvertZoom", ["Inverter zoom", "Invert zoom", "Invertir zoom"], toggle()),
]
COLUMN_GAP = 12
portrait_tops = [0, column_height(g_rows) + COLUMN_GAP, column_height(g_rows) + column_height(game_rows) + 2 * COLUMN_GAP]
PORTRAIT_PAGE = portrait_tops[2] + column_height(cam_rows) + COLUMN_GAP + 52
cols = [
    column("Graphics", ["Gráficos", "Graphics", "Gráficos"], 0.0, 0.4, g_rows, portrait_tops[0], True),
    column("Game", ["Jogo", "Game", "Juego"], 0.4, 0.72, game_rows, portrait_tops[1]),
    column("Camera", ["Câmera", "Camera", "Cámara"], 0.72, 1.0, cam_rows, portrait_tops[2]),
]


def button(name, labels, x, color, portrait):
    translations.append({"text": f"./Page/Buttons/{name}/Label", "pt": labels[0], "en": labels[1], "es": labels[2]})
    # On the right on a landscape screen; side by side in the middle on a narrow portrait one.
    return {"name": name, "components": [rect([1, 0.5], [1, 0.5], [1, 0.5], [x, 0], [170, 46]), panel_image(color),
                                         {"type": "Button"},
                                         {"type": "OrientationLayout", "portraitAnchorMin": [0.5, 0.5],
                                          "portraitAnchorMax": [0.5, 0.5], "portraitPivot": portrait[0],
                                          "portraitAnchoredPosition": portrait[1], "portraitSizeDelta": [160, 46]}],
            "children": [text("Label", "", 20, WHITE, 4, None, 1)]}


# The row stays at the bottom of the view while the page scrolls beneath it (a short screen), on the
# window's own colour.
buttons = {"name": "Buttons", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 0], [-24, 52]),
                                             dict(panel_image([0.07, 0.09, 0.12, 0.97]), enabled=False),
                                             {"type": "StickyFooter", "viewport": "../.."}],
           "children": [button("Revert", ["Reverter", "Revert", "Revertir"], -270, [1, 1, 1, 0.12], ([1, 0.5], [-6, 0])),
                        button("Apply", ["Aplicar", "Apply", "Aplicar"], -80, ACCENT, ([0, 0.5], [6, 0]))]}

G = "./Page/Graphics/"
tree = {
    "name": "OptionWindow",
    "components": [
        rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
        # With a large interface scale the page is taller than the window: it scrolls.
        {"type": "Image", "sprite": "", "color": [0, 0, 0, 0], "raycastTarget": True},
        {"type": "RectMask2D"},
        {"type": "ScrollRect", "content": "./Page", "viewport": ".", "horizontal": False, "vertical": True},
        {"type": "Translations", "data": translations},
        {"type": "OptionWindow",
         "applyButton": "./Page/Buttons/Apply", "revertButton": "./Page/Buttons/Revert",
         "fpsToggle": "./Page/Game/Fps/Toggle",
         "soundVolume": "./Page/Game/Volume/Slider", "soundSliderText": "./Page/Game/Volume/Value",
         "renderScale": "./Page/Game/RenderScale/Slider", "renderScaleSliderText": "./Page/Game/RenderScale/Value",
         "interfaceScale": "./Page/Game/InterfaceScale/Slider", "interfaceScaleText": "./Page/Game/InterfaceScale/Value",
         "patternsToggle": "./Page/Game/Patterns/Toggle",
         "dSettings": [G + n + "/Dropdown" for n, _, _ in graphics],
         "languageDropdown": "./Page/Game/Language/Dropdown",
         "cameraMoveSpeed": "./Page/Camera/MoveSpeed/Slider", "cameraRotateSpeed": "./Page/Camera/RotateSpeed/Slider",
         "cameraZoomSpeed": "./Page/Camera/ZoomSpeed/Slider", "cameraInvertPan": "./Page/Camera/InvertPan/Toggle",
         "cameraInvertRotate": "./Page/Camera/InvertRotate/Toggle", "cameraInvertZoom": "./Page/Camera/InvertZoom/Toggle"},
    ],
    "children": [{
        "name": "Page",
        "components": [rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 512]),
                       {"type": "OrientationLayout", "portraitAnchorMin": [0, 1], "portraitAnchorMax": [1, 1],
                        "portraitPivot": [0.5, 1], "portraitAnchoredPosition": [0, 0],
                        "portraitSizeDelta": [0, PORTRAIT_PAGE]}],
        "children": cols + [buttons],
    }],
}
TEXT = ("// Generated by tools/make_option_window.py: the options window's content.\n"
        + json.dumps(tree, indent=1, ensure_ascii=False) + "\n")

if __name__ == "__main__":
    sys.exit(generated.run(__file__, __doc__, lambda out: {"Templates/UI/OptionWindow.json": TEXT}))
