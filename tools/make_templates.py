#!/usr/bin/env python3
"""Writes the building templates: assets/Templates/<Record>.json for the solar panels, wind turbines,
transformers and research centers in their three sizes (Small, Medium, Big) and the electric central.

    python3 tools/make_templates.py [--out assets] [--check]

Standard library only. The output is deterministic: running the tool again gives byte-identical files
(json.dumps with an indent of 2 and a final newline; the odd float such as 2.6999999999999997 is the
plain arithmetic of the sizes below, kept as it falls). --check writes nothing and fails (exit 1) when
a file under --out differs from what the tool makes.

Every building has the same outline, which the game code relies on:
  - the root, named after its catalog record and tagged "PlaceableObject", with the building's component
    (its "build" is the record; cable ports listed as "./In0", "./Out0", ...), a BoxCollider around the
    model and a PlaceableObject;
  - "Model": the low-poly shape, boxes, cylinders and spheres in flat colours (the built-in meshes);
  - the cable ports "In<i>" / "Out<i>": empty objects where a cable ends, above an insulator or a
    terminal box;
  - "RedArea": a translucent red quad on the ground, one unit wider than the footprint each way, that
    AdjustRedMesh shows while a spot is not free.
Sizes grow with the level: more panels in the solar grid, a higher tower and longer blades, more
insulators on a bigger transformer, a scaled research center.
"""

import argparse
import json
import os
import sys

# Colours (linear RGBA as the content files take them).
CONCRETE = [0.62, 0.62, 0.6, 1]
WHITE = [0.93, 0.94, 0.95, 1]
METAL = [0.55, 0.58, 0.62, 1]
DARK = [0.18, 0.19, 0.21, 1]
RED = [0.8, 0.18, 0.15, 1]
WARNING = [0.95, 0.75, 0.15, 1]
PORCELAIN = [0.85, 0.8, 0.7, 1]
PANEL_BLUE = [0.14, 0.24, 0.52, 1]
GLASS = [0.55, 0.78, 0.9, 1]
BRICK = [0.66, 0.36, 0.26, 1]

LEVELS = ("Small", "Medium", "Big")


# ---------------------------------------------------------------------------------------------------
# Building blocks

def shape(name, position, scale, color, mesh="Box"):
    """A part of the model: one built-in mesh in one colour."""
    return {
        "name": name,
        "position": position,
        "scale": scale,
        "components": [
            {"type": "MeshFilter", "mesh": mesh},
            {"type": "MeshRenderer", "materials": [{"color": color}]},
        ],
    }


def port(name, position):
    return {"name": name, "position": position}


def spread(i, n, step):
    """The offset of the i-th of n items `step` apart, centred on 0."""
    return (i - (n - 1) / 2) * step


def red_area(width, depth):
    return {
        "name": "RedArea",
        "position": [0, 0.05, 0],
        "rotation": [90, 0, 0],
        "scale": [width + 1, depth + 1, 1],
        "components": [
            {"type": "AdjustRedMesh"},
            {"type": "MeshFilter", "mesh": "Quad"},
            {
                "type": "MeshRenderer",
                "castShadows": False,
                "receiveShadows": False,
                "materials": [{"color": [1, 0, 0, 0.35], "transparent": True, "unlit": True, "renderQueue": 3000}],
            },
        ],
    }


def building(record, technology, center, size, model, ports, footprint):
    """The root object. technology: the building component (without "type" and "build")."""
    return {
        "name": record,
        "tag": "PlaceableObject",
        "components": [
            dict({"type": technology.pop("type"), "build": record}, **technology),
            {"type": "BoxCollider", "center": center, "size": size},
            {"type": "PlaceableObject"},
        ],
        "children": [{"name": "Model", "position": [0, 0, 0], "children": model}] + ports + [red_area(*footprint)],
    }


def names(prefix, n):
    return ["./%s%d" % (prefix, i) for i in range(n)]


# ---------------------------------------------------------------------------------------------------
# Solar panels: a grid of tilted panels on posts, a terminal box in a corner

SOLAR_GRID = {"Small": (1, 1), "Medium": (2, 2), "Big": (4, 3)}  # columns, rows
SOLAR_PITCH_X, SOLAR_PITCH_Z = 2.3, 2.2


def solar(level):
    record = "Solar_" + level
    cols, rows = SOLAR_GRID[level]
    outputs = LEVELS.index(level) + 1
    width = cols * SOLAR_PITCH_X + 0.4
    depth = rows * SOLAR_PITCH_Z + 0.4
    model = [shape("Base", [0, 0.05, 0], [width, 0.1, depth], CONCRETE)]
    for r in range(rows):
        for c in range(cols):
            x, z = spread(c, cols, SOLAR_PITCH_X), spread(r, rows, SOLAR_PITCH_Z)
            model.append(shape("Post%d_%d" % (r, c), [x, 0.55, z], [0.12, 1.0, 0.12], METAL))
            panel = shape("Panel%d_%d" % (r, c), [x, 1.1, z], [2.0, 0.06, 1.4], PANEL_BLUE)
            panel["rotation"] = [-25, 0, 0]
            panel["children"] = [shape("Frame", [0, -0.6, 0], [1.02, 0.5, 1.02], WHITE)]
            model.append(panel)
    box_x, box_z = width / 2 - 0.35, -(depth / 2) + 0.35
    model.append(shape("Box", [box_x, 0.45, box_z], [0.5, 0.8, 0.4], DARK))
    ports = [port("Out%d" % i, [box_x, 0.9, box_z + spread(i, outputs, 0.35)]) for i in range(outputs)]
    technology = {"type": "SolarTechnology", "OutputCableConnector": names("Out", outputs)}
    return building(record, technology, [0, 0.8, 0], [width, 1.6, depth], model, ports, (width, depth))


# ---------------------------------------------------------------------------------------------------
# Wind turbines: a tower, a nacelle that turns to the wind (Mount/Head) and a three-bladed rotor

EOLIC_SIZES = {"Small": (8.0, 3.0), "Medium": (12.0, 4.5), "Big": (17.0, 6.0)}  # tower height, blade length


def eolic(level):
    record = "Eolic_" + level
    height, blade = EOLIC_SIZES[level]
    outputs = LEVELS.index(level) + 1
    blades = []
    for i in range(3):
        b = {"name": "Blade%d" % i, "position": [0, 0, 0], "scale": [1, 1, 1], "components": []}
        b["rotation"] = [0, 0, 120 * i]
        b["children"] = [shape("Vane", [0, blade / 2, 0], [0.35, blade, 0.08], WHITE)]
        blades.append(b)
    rotor = {
        "name": "Rotor",
        "position": [0, 0, -0.9],
        "components": [{"type": "RodaAroda", "direction": [0, 0, 1], "speed": 40}],
        "children": [shape("Hub", [0, 0, 0], [0.6, 0.6, 0.6], WHITE, "Sphere")] + blades,
    }
    body = {
        "name": "Body",
        "position": [0, 0, 0],
        "rotation": [90, 0, 0],
        "children": [shape("Nacelle", [0, 0, 0], [0.8, 0.8, 2.0], WHITE), rotor],
    }
    mount = {
        "name": "Mount",
        "position": [0, height, 0],
        "rotation": [-90, 0, 0],
        "children": [{"name": "Head", "position": [0, 0, 0], "children": [body]}],
    }
    model = [
        shape("Foundation", [0, 0.2, 0], [2.4, 0.2, 2.4], CONCRETE, "Cylinder"),
        shape("Tower", [0, height / 2, 0], [0.7, height / 2, 0.7], WHITE, "Cylinder"),
        shape("Stripe", [0, 1.2, 0], [0.72, 0.15, 0.72], RED, "Cylinder"),
        shape("Door", [0, 0.9, -0.36], [0.4, 0.9, 0.05], DARK),
        mount,
    ]
    ports = [port("Out%d" % i, [0.9, 0.7, spread(i, outputs, 0.4)]) for i in range(outputs)]
    technology = {
        "type": "EolicTechnology",
        "OutputCableConnector": names("Out", outputs),
        "rotation": "./Model/Mount/Head",
    }
    top = height + blade
    return building(record, technology, [0, top / 2, 0], [2.6, top, 2.6], model, ports, (2.6, 2.6))


# ---------------------------------------------------------------------------------------------------
# Transformers: a tank with cooling fins, insulators in from the left and out to the right

TRANSFORMER_SCALE = {"Small": 1, "Medium": 1.25, "Big": 1.5}


def transformator(level):
    record = "Transformator_" + level
    k = TRANSFORMER_SCALE[level]
    n = LEVELS.index(level) + 2  # ports a side
    width, depth = 3.2 * k, 2.6 * k
    model = [
        shape("Pad", [0, 0.15 * k, 0], [width, 0.3 * k, depth], CONCRETE),
        shape("Tank", [0, 1.2 * k, 0], [1.8 * k, 1.8 * k, 1.6 * k], METAL),
        shape("FinsLeft", [-0.98 * k, 1.1 * k, 0], [0.15 * k, 1.4 * k, 1.4 * k], DARK),
        shape("FinsRight", [0.98 * k, 1.1 * k, 0], [0.15 * k, 1.4 * k, 1.4 * k], DARK),
        shape("Warning", [0, 1.4 * k, -0.81 * k], [0.5 * k, 0.5 * k, 0.02 * k], WARNING),
    ]
    sides = (("In", -1.1 * k), ("Out", 1.1 * k))
    rows = [(prefix, x, spread(i, n, 0.7) * k) for prefix, x in sides for i in range(n)]
    for j, (prefix, x, z) in enumerate(rows):
        model.append(shape("Insulator%d" % j, [x, 2.35 * k, z], [0.18 * k, 0.25 * k, 0.18 * k], PORCELAIN, "Cylinder"))
    ports = [port("%s%d" % (prefix, j % n), [x, 2.6 * k, z]) for j, (prefix, x, z) in enumerate(rows)]
    technology = {
        "type": "GenericEnergyTechnology",
        "InputCableConnector": names("In", n),
        "OutputCableConnector": names("Out", n),
    }
    return building(record, technology, [0, 1.35 * k, 0], [width, 2.7 * k, depth], model, ports, (width, depth))


# ---------------------------------------------------------------------------------------------------
# Research centers: a lab with a glass front and an observatory dome; no cables

RESEARCH_SCALE = {"Small": 1.0, "Medium": 1.3, "Big": 1.6}


def research_center(level):
    record = "ResearchCenter_" + level
    s = RESEARCH_SCALE[level]
    width, height, depth = 4 * s, 2 * s, 3 * s
    model = [
        shape("Pad", [0, 0.1, 0], [width + 0.4, 0.2, depth + 0.4], CONCRETE),
        shape("Lab", [0, 1.1 * s, 0], [width, height, depth], WHITE),
        shape("Glass", [0, 1.2 * s, -(depth / 2 + 0.01)], [width * 0.7, 1.0 * s, 0.05], GLASS),
        shape("Drum", [1.0 * s, 2.3 * s, 0], [1.2 * s, 0.3 * s, 1.2 * s], WHITE, "Cylinder"),
        shape("Dome", [1.0 * s, 2.6 * s, 0], [1.15 * s, 1.15 * s, 1.15 * s], METAL, "Sphere"),
        shape("Antenna", [-width / 3, 2.6 * s, depth / 4], [0.05, 0.6 * s, 0.05], DARK, "Cylinder"),
    ]
    technology = {"type": "GenericResearch"}
    return building(record, technology, [0, 1.6 * s, 0], [width, 3.2 * s, depth], model, [], (width, depth))


# ---------------------------------------------------------------------------------------------------
# The electric central: a brick hall with chimneys, a gantry of six incoming lines on its left

def electric_central():
    inputs = 6
    model = [
        shape("Pad", [0, 0.15, 0], [12.5, 0.3, 8.0], CONCRETE),
        shape("Hall", [0, 2.3, 0], [10.0, 4.0, 7.0], BRICK),
        shape("Roof", [0, 4.4, 0], [10.3, 0.3, 7.3], DARK),
        shape("Chimney0", [2.5, 6.5, 1.4], [0.8, 2.5, 0.8], CONCRETE, "Cylinder"),
        shape("Chimney1", [4.3, 6.0, 1.4], [0.7, 2.0, 0.7], CONCRETE, "Cylinder"),
        shape("Band0", [2.5, 8.3, 1.4], [0.82, 0.2, 0.82], RED, "Cylinder"),
        shape("Door", [0, 1.5, -3.51], [2.0, 2.4, 0.05], DARK),
        shape("Gantry", [-5.6, 1.5, 0], [0.3, 3.0, 7.0], METAL),
    ]
    zs = [spread(i, inputs, 1.1) for i in range(inputs)]
    for i, z in enumerate(zs):
        model.append(shape("Insulator%d" % i, [-5.6, 2.75, z], [0.2, 0.25, 0.2], PORCELAIN, "Cylinder"))
    ports = [port("In%d" % i, [-5.6, 3.0, z]) for i, z in enumerate(zs)]
    technology = {"type": "ElectricCentral", "InputCableConnector": names("In", inputs)}
    return building("ElectricCentral", technology, [0, 4.5, 0], [12.5, 9.0, 8.0], model, ports, (12.5, 8.0))


# ---------------------------------------------------------------------------------------------------

def templates():
    """Every template: {file name: tree}."""
    out = {}
    for make in (solar, eolic, transformator, research_center):
        for level in LEVELS:
            tree = make(level)
            out[tree["name"] + ".json"] = tree
    out["ElectricCentral.json"] = electric_central()
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"),
                        help="the asset folder (default: the repository's assets/)")
    parser.add_argument("--check", action="store_true", help="compare with the files instead of writing them")
    args = parser.parse_args()
    folder = os.path.join(args.out, "Templates")
    stale = []
    for name, tree in sorted(templates().items()):
        text = json.dumps(tree, indent=2) + "\n"
        path = os.path.join(folder, name)
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(path)
            continue
        os.makedirs(folder, exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    if stale:
        for path in stale:
            print("%s: differs from what tools/make_templates.py makes" % os.path.normpath(path), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
