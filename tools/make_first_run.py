#!/usr/bin/env python3
"""Writes assets/Templates/UI/Tutorial.json and OfflineBonus.json: what a new player and a returning one see.

    python3 tools/make_first_run.py [--out assets] [--check]

The tutorial's overlay (Tutorial) holds a full-screen blocker and its three sequences of speech balloons
(TutorialBalloon), in this order: the main screen at the first start, the placement of the first building
picked, the first building panel opened. Each balloon says one thing in three languages; it points at an
element or a scene object (trackPath), at the building being placed (setOnScript), or makes the player
press a real button through a transparent copy (forcePath). The offline-bonus panel (OfflineBonusWindow)
says how long the buildings kept working and pays the bonus with its claim button.
"""
import json
import sys

import generated

WHITE = [0.95, 0.96, 0.98, 1]
INK = [0.1, 0.12, 0.16, 1]
PAPER = [0.98, 0.97, 0.92, 0.98]
GREEN = [0.2, 0.55, 0.33, 1]
GOLD = [0.98, 0.8, 0.25, 1]

BUILD_BUTTON = "MenuFrame/SafeArea/LeftMenu/Mask/BuildButton"
CONFIRM = "WindowManager/BuildWindow/Panel/Ok_"
FIRST_PICK = "WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/Item_Transformator_Small"

# One entry a balloon: the texts (en, pt, es), and what it points at or makes the player press.
SEQUENCES = [
    ("MainScreen", [
        dict(en="Welcome to Voltisle! This is your electric central: it buys every unit of energy that reaches "
                "it, one money a unit.",
             pt="Bem-vindo a Voltisle! Esta é a sua central elétrica: ela compra cada unidade de energia que "
                "chega a ela, um dinheiro por unidade.",
             es="¡Bienvenido a Voltisle! Esta es tu central eléctrica: compra cada unidad de energía que le "
                "llega, un dinero por unidad.",
             trackPath="Buildings/Central_Map1"),
        dict(en="Your money and research points. Research unlocks bigger buildings and automatic repair.",
             pt="Seu dinheiro e seus pontos de pesquisa. A pesquisa libera construções maiores e o reparo "
                "automático.",
             es="Tu dinero y tus puntos de investigación. La investigación desbloquea construcciones más "
                "grandes y la reparación automática.",
             trackPath="MenuFrame/SafeArea/Counters", screen=True),
        dict(en="The one rule that loses the game: energy reaches the central only through a transformer. "
                "Keep one standing, or the money to buy one, or the game is over.",
             pt="A regra que faz perder o jogo: a energia só chega à central por um transformador. Mantenha "
                "um de pé, ou o dinheiro para comprar um, ou o jogo acaba.",
             es="La regla que hace perder el juego: la energía solo llega a la central a través de un "
                "transformador. Mantén uno en pie, o el dinero para comprar uno, o el juego termina."),
        dict(en="Open the build menu here.",
             pt="Abra aqui o menu de construção.",
             es="Abre aquí el menú de construcción.",
             trackPath=BUILD_BUTTON, screen=True, forcePath=BUILD_BUTTON),
        dict(en="Start with a Small Transformer: the central takes energy only through one.",
             pt="Comece com um Transformador Pequeno: a central só recebe energia por um.",
             es="Empieza con un Transformador Pequeño: la central solo recibe energía a través de uno.",
             trackPath=FIRST_PICK, screen=True, forcePath=FIRST_PICK),
    ]),
    ("BuildingPanel", [
        dict(en="Drag the building to a free spot: it shows green where it may stand, red where it may not.",
             pt="Arraste a construção até um lugar livre: ela fica verde onde pode ficar e vermelha onde não "
                "pode.",
             es="Arrastra la construcción a un lugar libre: se ve verde donde puede ir y roja donde no.",
             setOnScript=True, lockBackgroundTap=False),
        dict(en="Confirm here. You pay only once the building stands on a green spot.",
             pt="Confirme aqui. Você só paga quando a construção está num lugar verde.",
             es="Confirma aquí. Solo pagas cuando la construcción está en un lugar verde.",
             trackPath=CONFIRM, screen=True, forcePath=CONFIRM, checkSucessPlace=True, lockBackgroundTap=False),
        dict(en="Now cable it to the central first: tap it, open Output, press the link button and tap the "
                "central. Cable producers to it after that: a transformer with nowhere to send fills up and "
                "overloads.",
             pt="Agora ligue-o primeiro à central: toque nele, abra Saída, aperte o botão de ligar e toque na "
                "central. Ligue os produtores a ele depois: um transformador sem para onde mandar enche e "
                "sobrecarrega.",
             es="Ahora conéctalo primero a la central: tócalo, abre Salida, pulsa el botón de conectar y toca la "
                "central. Conecta los productores después: un transformador sin adónde enviar se llena y se "
                "sobrecarga."),
    ]),
    ("ObjectPanel", [
        dict(en="The building's panel: move, repair, destroy or sell it on the first tab.",
             pt="O painel da construção: mova, repare, destrua ou venda na primeira aba.",
             es="El panel de la construcción: muévela, repárala, destrúyela o véndela en la primera pestaña.",
             below=True),
        dict(en="Input and Output list its cables. Their button starts a connection: then tap the building to "
                "link with.",
             pt="Entrada e Saída listam os cabos dela. O botão delas inicia uma conexão: depois toque na "
                "construção a ligar.",
             es="Entrada y Salida listan sus cables. Su botón inicia una conexión: luego toca la construcción "
                "a conectar.",
             below=True),
        dict(en="Watch the health: a transformer that receives more than it can pass on wears down and "
                "explodes. Spread the load over several.",
             pt="Cuide da saúde: um transformador que recebe mais do que consegue passar se desgasta e explode. "
                "Divida a carga entre vários.",
             es="Cuida la salud: un transformador que recibe más de lo que puede pasar se desgasta y explota. "
                "Reparte la carga entre varios.",
             below=True),
    ]),
]


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def full():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def text(value, size, color, align, bold=False):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
            "fontStyle": "Bold" if bold else "Normal", "raycastTarget": False}


def image(color, raycast, sprite="UI/Skin/Panel"):
    return {"type": "Image", "sprite": sprite, "color": color, "imageType": "Sliced" if sprite else "Simple",
            "raycastTarget": raycast}


def node(name, *components, children=None, active=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    n["components"] = list(components)
    if children is not None:
        n["children"] = children
    return n


def button(name, pos, size, label, color=GREEN, translations=None):
    components = [rect([1, 0], [1, 0], [1, 0], pos, size), image(color, True), {"type": "Button"}]
    if translations:
        components.append({"type": "Translations", "data": [dict(text="./Label", **translations)]})
    return node(name, *components, children=[node("Label", full(), text(label, 17, WHITE, "MiddleCenter", True))])


def balloon(index, b):
    forced = "forcePath" in b
    component = {"type": "TutorialBalloon", "text": "./Text", "ptbr_Text": b["pt"], "es_Text": b["es"],
                 "en_Text": b["en"]}
    if not forced:
        component.update({"button": "./Button", "buttonText": "./Button/Label"})
    for key in ("trackPath", "forcePath", "setOnScript", "checkSucessPlace", "lockBackgroundTap"):
        if key in b:
            component[key] = b[key]
    if b.get("screen"):
        component["isInScreenSpace"] = True
    # The text keeps 20 units from the balloon's edges and 14 from the top of the button row; the balloon
    # grows or shrinks to the message (TutorialBalloon).
    children = [node("Text", rect([0, 0], [1, 1], [0.5, 0.5], [0, 0 if forced else 26], [-40, -40 if forced else -92]),
                     text(b["en"], 18, INK, "MiddleLeft"))]
    if not forced:
        children.append(button("Button", [-16, 14], [150, 44], "Got it"))
    # A balloon that points at nothing stands in the middle of the screen, or at its foot (below the panel
    # it tells of).
    at = ([0.5, 0], [0.5, 0], [0.5, 0], [0, 16]) if b.get("below") else ([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0])
    return node("Balloon%d" % index, rect(*at, [440, 150 if forced else 190]),
                image(PAPER, True), component, children=children, active=False)


def tutorial():
    sequences = [node(name, full(), children=[balloon(i, b) for i, b in enumerate(balloons)], active=False)
                 for name, balloons in SEQUENCES]
    return node("Tutorial", full(),
                {"type": "Canvas", "sortOrder": 65, "scaleMode": "ScaleWithScreenSize",
                 "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                {"type": "UiSkin"},
                dict(image([0.02, 0.03, 0.05, 0.35], True, sprite=""), enabled=False),
                {"type": "Tutorial", "img": "."},
                children=sequences)


def row(name, y, label, translations):
    return [node(name + "Label", rect([0, 1], [0.5, 1], [0, 1], [40, y], [-40, 30]),
                 text(label, 18, [0.7, 0.74, 0.8, 1], "MiddleLeft", True),
                 {"type": "Translations", "data": [dict(text=".", **translations)]}),
            node(name, rect([0.5, 1], [1, 1], [1, 1], [-40, y], [-40, 30]), text("", 20, GOLD, "MiddleRight", True))]


def offline_bonus():
    window = node("Window", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [560, 320]),
                  image([0.07, 0.09, 0.12, 0.96], False),
                  children=[
                      node("Title", rect([0, 1], [1, 1], [0.5, 1], [0, -20], [-40, 40]),
                           text("Welcome back", 28, GOLD, "MiddleCenter", True),
                           {"type": "Translations", "data": [{"text": ".", "pt": "Bem-vindo de volta",
                                                              "en": "Welcome back", "es": "Bienvenido de nuevo"}]}),
                      node("Message", rect([0, 1], [1, 1], [0.5, 1], [0, -68], [-60, 56]),
                           text("", 18, [0.8, 0.84, 0.9, 1], "MiddleCenter")),
                  ] + row("Money", -136, "Money", {"pt": "Dinheiro", "en": "Money", "es": "Dinero"})
                  + row("Research", -172, "Research", {"pt": "Pesquisa", "en": "Research", "es": "Investigación"})
                  + [button("Claim", [-190, 24], [180, 52], "Claim",
                            translations={"pt": "Coletar", "en": "Claim", "es": "Reclamar"})])
    panel = node("Panel", full(), image([0.02, 0.03, 0.05, 0.7], True, sprite=""), children=[window], active=False)
    return node("OfflineBonus", full(),
                {"type": "Canvas", "sortOrder": 55, "scaleMode": "ScaleWithScreenSize",
                 "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                {"type": "UiSkin"},
                {"type": "OfflineBonusWindow", "panel": "./Panel", "messageText": "./Panel/Window/Message",
                 "moneyText": "./Panel/Window/Money", "researchText": "./Panel/Window/Research",
                 "claim": "./Panel/Window/Claim"},
                children=[panel])


TUTORIAL_COMMENT = """// The first-run tutorial: a blocker over the whole screen (the root's image, on while a sequence runs) and
// three sequences of speech balloons (the main screen, the first placement, the first building panel).
// Written by tools/make_first_run.py.
"""
OFFLINE_COMMENT = """// The offline-bonus panel: how long the buildings kept working while the game was away, what that earned,
// and the claim button (OfflineBonusWindow). Written by tools/make_first_run.py.
"""


def dump(comment, content):
    return comment + json.dumps(content, indent=2, ensure_ascii=False) + "\n"


def files(out):
    return {"Templates/UI/Tutorial.json": dump(TUTORIAL_COMMENT, tutorial()),
            "Templates/UI/OfflineBonus.json": dump(OFFLINE_COMMENT, offline_bonus())}


if __name__ == "__main__":
    sys.exit(generated.run(__file__, __doc__, files))
