#!/usr/bin/env python3
"""Writes the templates: assets/Templates/<Record>.json for every building record (solar panels, wind
turbines, transformers and research centers in their three sizes, the electric central, the water wheel,
the dam, the steam furnace in both sizes, the nuclear plant and the heliport, and the late grid's two
transformer sizes, the substation and the high-voltage station), the harbor with its three
levels (their stacking areas, paths and sailing times), the cargo ship and its container, and the trees and rocks that the player clears (Tree_Pine, Tree_Broadleaf, Rock_Small, Rock_Big).

    python3 tools/make_templates.py [--out assets] [--check]

Standard library only. The output is deterministic: running the tool again gives byte-identical files
(json.dumps with an indent of 2 and a final newline; the odd float such as 2.6999999999999997 is the
plain arithmetic of the sizes below, kept as it falls). --check writes nothing and fails (exit 1) when
a file under --out differs from what the tool makes.

Every building has the same outline, which the game code relies on:
  - the root, named after its catalog record and tagged "PlaceableObject", with the building's component
    (its "build" is the record; cable ports listed as "./In0", "./Out0", ...; the parts its behaviour
    moves or shows by path), a BoxCollider around the model and a PlaceableObject (the water wheel stands
    in the river, the dam and the harbor have fixed places);
  - "Model": the low-poly shape, boxes, cylinders, cones and spheres in flat colours (the built-in meshes);
  - the cable ports "In<i>" / "Out<i>": empty objects where a cable ends, above an insulator or a
    terminal box;
  - "RedArea": a translucent red quad on the ground, one unit wider than the footprint each way, that
    AdjustRedMesh shows while a spot is not free;
  - energy buildings: the loop hum on the component, and "ExplosionPoint" with the explosion's particle
    systems (fire, smoke, debris; not playing), the first particle system among the children;
  - after it, "Effects": the building's own looping effects (smoke, steam, spray), so that the
    explosion is always found first.
Sizes grow with the level: more panels in the solar grid, a higher tower and longer blades, more
insulators on a bigger transformer, a scaled research center, a second boiler and a taller chimney.
The harbor's root holds its three level models as children 0, 1 and 2 (only the first shown); each level's
empty "Area<i>" objects are where its containers are stacked (room 14, 30, 60: it never shrinks).
"""

import json
import math
import os
import sys

import generated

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


HUM = "SFX/Loop/electric_hum"


def particles(name, position, system, children=None, active=True):
    """An object with a particle system (the fields as ParticleSystem reads them)."""
    obj = {"name": name, "position": position, "components": [dict({"type": "ParticleSystem"}, **system)]}
    if not active:
        obj["active"] = False
    if children:
        obj["children"] = children
    return obj


def explosion(height, size):
    """The explosion the energy node plays when it is destroyed: a burst of fire with smoke rolling after
    it, under an empty at the middle of the building (the explosion object takes that empty's place)."""
    k = max(1.0, size / 3.0)
    fire = {
        "duration": 1.5, "loop": False, "playOnAwake": False,
        "startLifetime": {"min": 0.5, "max": 1.2}, "startSpeed": {"min": 3 * k, "max": 9 * k},
        "startSize": {"min": 1.0 * k, "max": 2.4 * k}, "startColor": [1, 0.62, 0.18, 1],
        "gravityModifier": -0.1, "simulationSpace": "World", "maxParticles": 200, "randomSeed": 7,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": int(60 * k)},
                                                   {"time": 0.12, "count": int(30 * k)}]},
        "shape": {"shapeType": "Sphere", "radius": round(0.3 * size, 2), "radiusThickness": 1},
        "colorOverLifetime": {"enabled": True, "start": [1, 1, 0.8, 1], "end": [0.55, 0.12, 0.05, 0]},
        "sizeOverLifetime": {"enabled": True, "start": 0.6, "end": 1.6},
        "material": {"color": [1, 1, 1, 1], "transparent": True, "unlit": True, "renderQueue": 3100},
    }
    smoke = {
        "duration": 3.0, "loop": False, "playOnAwake": False,
        "startLifetime": {"min": 1.8, "max": 3.5}, "startSpeed": {"min": 1 * k, "max": 3 * k},
        "startSize": {"min": 1.6 * k, "max": 3.2 * k}, "startColor": [0.2, 0.19, 0.18, 0.85],
        "gravityModifier": -0.08, "simulationSpace": "World", "maxParticles": 120, "randomSeed": 11,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0.05, "count": int(25 * k)},
                                                   {"time": 0.4, "count": int(20 * k)}]},
        "shape": {"shapeType": "Sphere", "radius": round(0.35 * size, 2), "radiusThickness": 1},
        "colorOverLifetime": {"enabled": True, "start": [1, 1, 1, 1], "end": [0.5, 0.5, 0.5, 0]},
        "sizeOverLifetime": {"enabled": True, "start": 0.7, "end": 2.2},
        "material": {"color": [1, 1, 1, 1], "transparent": True, "unlit": True, "renderQueue": 3050},
    }
    debris = {
        "duration": 1.0, "loop": False, "playOnAwake": False,
        "startLifetime": {"min": 0.8, "max": 1.6}, "startSpeed": {"min": 6 * k, "max": 14 * k},
        "startSize": {"min": 0.2 * k, "max": 0.5 * k}, "startColor": [0.16, 0.15, 0.14, 1],
        "gravityModifier": 1.5, "simulationSpace": "World", "maxParticles": 60, "randomSeed": 13,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": int(24 * k)}]},
        "shape": {"shapeType": "Cone", "angle": 45, "radius": round(0.2 * size, 2), "radiusThickness": 1},
        "material": {"color": [1, 1, 1, 1]},
    }
    burst = particles("Explosion", [0, 0, 0], fire, children=[
        dict(particles("Smoke", [0, 0, 0], smoke)),
        dict(particles("Debris", [0, 0, 0], debris), rotation=[-90, 0, 0]),
    ])
    return {"name": "ExplosionPoint", "position": [0, round(height / 2, 3), 0], "children": [burst]}


def building(record, technology, center, size, model, ports, footprint, extra=None, placeable=None,
             energy=True, red_areas=None):
    """The root object. technology: the building component (without "type" and "build"). energy: an
    energy node, with its loop hum and an explosion among its children. extra: further children (after
    the explosion, so that the node finds the explosion first). placeable: PlaceableObject fields."""
    component = dict({"type": technology.pop("type"), "build": record}, **technology)
    if energy:
        component["buildingAudioClip"] = HUM
    children = [{"name": "Model", "position": [0, 0, 0], "children": model}] + ports
    children += red_areas if red_areas is not None else [red_area(*footprint)]
    if energy:
        children.append(explosion(size[1], max(size[0], size[2])))
    children += extra or []
    return {
        "name": record,
        "tag": "PlaceableObject",
        "components": [
            component,
            {"type": "BoxCollider", "center": center, "size": size},
            dict({"type": "PlaceableObject"}, **(placeable or {})),
        ],
        "children": children,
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
# Cable outputs: two even on the small turbine, so that each share at the top of the wind fits a transformer.
EOLIC_OUTPUTS = {"Small": 2, "Medium": 2, "Big": 3}


def eolic(level):
    record = "Eolic_" + level
    height, blade = EOLIC_SIZES[level]
    outputs = EOLIC_OUTPUTS[level]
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

TRANSFORMER_LEVELS = ("Small", "Medium", "Big", "Substation", "HighVoltage")
TRANSFORMER_SCALE = {"Small": 1, "Medium": 1.25, "Big": 1.5, "Substation": 1.9, "HighVoltage": 2.3}
TRANSFORMER_PORTS = {"Small": 2, "Medium": 3, "Big": 4, "Substation": 4, "HighVoltage": 4}  # a side


def transformator(level):
    record = "Transformator_" + level
    k = TRANSFORMER_SCALE[level]
    n = TRANSFORMER_PORTS[level]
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
    return building(record, technology, [0, 1.6 * s, 0], [width, 3.2 * s, depth], model, [], (width, depth),
                    energy=False)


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
# Effects that stay with a building (smoke, steam, spray): looping particle systems

def smoke(name, position, color, size, rate, speed=2.0, lifetime=4.0, active=True, spread_angle=12):
    system = {
        "duration": 5.0, "loop": True, "playOnAwake": True,
        "startLifetime": {"min": lifetime * 0.7, "max": lifetime}, "startSpeed": {"min": speed * 0.6, "max": speed},
        "startSize": {"min": size * 0.7, "max": size}, "startColor": color,
        "gravityModifier": -0.02, "simulationSpace": "World", "maxParticles": 200,
        "emission": {"rateOverTime": rate},
        "shape": {"shapeType": "Cone", "angle": spread_angle, "radius": round(size * 0.3, 2), "radiusThickness": 1},
        "colorOverLifetime": {"enabled": True, "start": [1, 1, 1, 1], "end": [1, 1, 1, 0]},
        "sizeOverLifetime": {"enabled": True, "start": 0.6, "end": 2.0},
        "material": {"color": [1, 1, 1, 1], "transparent": True, "unlit": True, "renderQueue": 3000},
    }
    obj = particles(name, position, system, active=active)
    obj["rotation"] = [-90, 0, 0]  # cones emit along +Z: turned to rise
    return obj


def rotated(obj, rotation):
    obj["rotation"] = rotation
    return obj


def group(name, position, children, rotation=None, active=True, components=None):
    g = {"name": name, "position": position, "children": children}
    if rotation:
        g["rotation"] = rotation
    if not active:
        g["active"] = False
    if components:
        g["components"] = components
    return g


WATER = [0.3, 0.55, 0.8, 0.7]
WOOD = [0.55, 0.38, 0.22, 1]
DARK_WOOD = [0.36, 0.24, 0.14, 1]
ORANGE = [0.92, 0.45, 0.12, 1]
YELLOW = [0.96, 0.82, 0.2, 1]
GREEN = [0.2, 0.55, 0.3, 1]
LEAF = [0.28, 0.58, 0.25, 1]
PINE = [0.16, 0.42, 0.24, 1]
BARK = [0.42, 0.28, 0.18, 1]
ROCK = [0.5, 0.5, 0.48, 1]
ROCK_DARK = [0.4, 0.4, 0.39, 1]
CONTAINER_COLORS = [RED, [0.2, 0.4, 0.75, 1], ORANGE, GREEN]


def water(name, position, scale):
    obj = shape(name, position, scale, WATER)
    obj["components"][1]["materials"][0]["transparent"] = True
    obj["components"][1]["castShadows"] = False
    return obj


def wheel(name, position, radius, width, paddles, speed):
    """A paddle wheel turning about its local x axis (RodaAroda)."""
    parts = [rotated(shape("Axle", [0, 0, 0], [0.25, width / 2 + 0.3, 0.25], METAL, "Cylinder"), [0, 0, 90])]
    for side in (-1, 1):
        parts.append(rotated(shape("Rim%s" % ("L" if side < 0 else "R"), [side * width / 2, 0, 0],
                                   [radius * 2, 0.08, radius * 2], DARK_WOOD, "Cylinder"), [0, 0, 90]))
    for i in range(paddles):
        a = 360.0 * i / paddles
        paddle = group("Paddle%d" % i, [0, 0, 0], [shape("Board", [0, radius * 0.62, 0], [width, radius * 0.7, 0.12], WOOD)],
                       rotation=[a, 0, 0])
        parts.append(paddle)
    return group(name, position, parts, components=[{"type": "RodaAroda", "direction": [1, 0, 0], "speed": speed}])


# ---------------------------------------------------------------------------------------------------
# The water wheel: a floating pontoon with a paddle wheel between its hulls, ropes to both banks and a
# cable to a connection box on the bank; it stands in the river

def water_wheel():
    record = "WaterWheel_Small"
    body = group("Body", [0, 0, 0], [
        shape("HullLeft", [-1.6, 0.25, 0], [0.9, 0.7, 5.0], WHITE),
        shape("HullRight", [1.6, 0.25, 0], [0.9, 0.7, 5.0], WHITE),
        shape("StripeLeft", [-1.6, 0.45, 0], [0.92, 0.12, 5.02], RED),
        shape("StripeRight", [1.6, 0.45, 0], [0.92, 0.12, 5.02], RED),
        shape("DeckFront", [0, 0.68, 2.1], [4.1, 0.15, 0.8], WOOD),
        shape("DeckBack", [0, 0.68, -2.1], [4.1, 0.15, 0.8], WOOD),
        shape("FrameLeft", [-1.2, 1.35, 0], [0.2, 1.5, 0.3], METAL),
        shape("FrameRight", [1.2, 1.35, 0], [0.2, 1.5, 0.3], METAL),
        shape("Generator", [-1.6, 1.15, 0], [0.7, 0.8, 0.9], DARK),
        shape("Lamp", [-1.6, 1.65, 0], [0.25, 0.25, 0.25], YELLOW, "Sphere"),
        wheel("Wheel", [0, 1.1, 0], 1.5, 2.0, 8, -60),
        {"name": "CableOut", "position": [-1.6, 1.6, -0.4]},
        {"name": "RopeLeft", "position": [-2.0, 0.7, 2.3]},
        {"name": "RopeRight", "position": [2.0, 0.7, 2.3]},
    ])
    box = group("ConnectionBox", [6.0, 0, 0], [
        shape("Post", [0, 0.6, 0], [0.15, 1.2, 0.15], METAL),
        shape("Box", [0, 1.3, 0], [0.6, 0.7, 0.4], DARK),
        shape("Warning", [0, 1.35, -0.21], [0.3, 0.3, 0.02], WARNING),
        port("Out0", [0, 1.8, 0]),
    ])
    spray = smoke("Splash", [0, 0.3, 2.0], [0.85, 0.93, 1.0, 0.6], 0.5, 14, speed=1.5, lifetime=0.8, spread_angle=30)
    technology = {
        "type": "WaterWheelTechnology",
        "OutputCableConnector": ["./ConnectionBox/Out0"],
        "motionSpeed": 0.5,
        "mesh": "./Model/Body",
        "connectionBox": "./ConnectionBox",
        "vfx": "./Effects/Splash",
        "cableOutput": "./Model/Body/CableOut",
        "rightRopeOutput": "./Model/Body/RopeRight",
        "leftRopeOutput": "./Model/Body/RopeLeft",
    }
    return building(record, technology, [0, 1.3, 0], [4.3, 2.6, 5.0], [body], [box], (4.3, 5.0),
                    extra=[group("Effects", [0, 0, 0], [spray])], placeable={"placeOnTerrain": False})


# ---------------------------------------------------------------------------------------------------
# The dam: a concrete wall across the river with four wheel bays below its spillways, a control house
# with the cable ports, and the parts that break away when it bursts

DAM_WHEELS = 4
DAM_WIDTH, DAM_HEIGHT, DAM_DEPTH = 28.0, 9.0, 5.0


def barragem():
    record = "Barragem"
    blocks = []
    columns, rows = 7, 3
    bw, bh = DAM_WIDTH / columns, DAM_HEIGHT / rows
    for r in range(rows):
        for c in range(columns):
            shade = CONCRETE if (r + c) % 2 == 0 else [0.58, 0.58, 0.56, 1]
            blocks.append(shape("Block%d_%d" % (r, c), [spread(c, columns, bw), bh * (r + 0.5), 0],
                                [bw - 0.04, bh - 0.04, DAM_DEPTH * (1 - 0.12 * r)], shade))
    wall = group("Wall", [0, 0, 0], blocks)
    model = [
        wall,
        shape("Crest", [0, DAM_HEIGHT + 0.2, 0], [DAM_WIDTH + 0.6, 0.4, 2.2], [0.7, 0.7, 0.68, 1]),
        shape("RailFront", [0, DAM_HEIGHT + 0.8, -1.0], [DAM_WIDTH + 0.6, 0.1, 0.1], RED),
        shape("RailBack", [0, DAM_HEIGHT + 0.8, 1.0], [DAM_WIDTH + 0.6, 0.1, 0.1], RED),
        shape("House", [DAM_WIDTH / 2 - 2.5, DAM_HEIGHT + 1.7, 0], [3.0, 2.6, 2.0], WHITE),
        shape("HouseRoof", [DAM_WIDTH / 2 - 2.5, DAM_HEIGHT + 3.1, 0], [3.3, 0.25, 2.3], DARK),
        shape("HouseWindow", [DAM_WIDTH / 2 - 2.5, DAM_HEIGHT + 1.9, -1.01], [1.6, 0.7, 0.04], GLASS),
    ]
    wheel_x = [spread(i, DAM_WHEELS, 5.5) for i in range(DAM_WHEELS)]
    jets, slots = [], []
    for i, x in enumerate(wheel_x):
        model.append(shape("Spillway%d" % i, [x, 2.4, -(DAM_DEPTH / 2 + 0.3)], [2.6, 1.6, 0.6], DARK))
        jets.append(rotated(water("Jet%d" % i, [x, 1.2, -(DAM_DEPTH / 2 + 1.4)], [2.0, 0.4, 2.6]), [30, 0, 0]))
        slot = group("WheelSlot%d" % i, [x, 0, -(DAM_DEPTH / 2 + 2.6)], [
            shape("BearingLeft", [-1.3, 1.6, 0], [0.3, 3.2, 0.5], METAL),
            shape("BearingRight", [1.3, 1.6, 0], [0.3, 3.2, 0.5], METAL),
            wheel("Wheel", [0, 1.8, 0], 1.6, 2.0, 8, -80),
        ], active=False)
        slots.append(slot)
    model.append(group("Jets", [0, 0, 0], jets))
    model.append(group("Wheels", [0, 0, 0], slots))
    outputs = 2
    ports = [port("Out%d" % i, [DAM_WIDTH / 2 - 1.2, DAM_HEIGHT + 3.4, spread(i, outputs, 0.6)]) for i in range(outputs)]
    burst = group("Burst", [0, DAM_HEIGHT / 2, -DAM_DEPTH], [
        smoke("Spray", [0, 0, 0], [0.85, 0.92, 1.0, 0.8], 4.0, 60, speed=8.0, lifetime=2.5, spread_angle=40),
        smoke("Dust", [0, -2, 0], [0.55, 0.5, 0.45, 0.7], 5.0, 30, speed=3.0, lifetime=3.5, spread_angle=60),
    ], active=False)
    technology = {
        "type": "BarragemTechnology",
        "OutputCableConnector": names("Out", outputs),
        "barragemLevel": 0,
        "waterFlow": ["./Model/Jets/Jet%d" % i for i in range(DAM_WHEELS)],
        "waterWheel": ["./Model/Wheels/WheelSlot%d" % i for i in range(DAM_WHEELS)],
        "efeitosEstourar": "./Effects/Burst",
        "estoura": ["./Model/Wall"],
    }
    top = DAM_HEIGHT + 3.3
    return building(record, technology, [0, top / 2, 0], [DAM_WIDTH, top, DAM_DEPTH], model, ports,
                    (DAM_WIDTH, DAM_DEPTH), extra=[group("Effects", [0, 0, 0], [burst])],
                    placeable={"staticObject": True})


# ---------------------------------------------------------------------------------------------------
# Steam furnaces: a brick boiler house with a fuel hopper, a turbine hall and a chimney; the big one
# has a second boiler and a taller chimney

STEAM_SIZES = {"Medium": (1.0, 1, 12.0), "Big": (1.35, 2, 17.0)}  # scale, boilers, chimney height


def steam(level):
    record = "Steam_" + level
    k, boilers, chimney = STEAM_SIZES[level]
    width, depth = 9.0 * k, 6.0 * k
    model = [
        shape("Pad", [0, 0.15, 0], [width + 0.6, 0.3, depth + 0.6], CONCRETE),
        shape("TurbineHall", [-width / 4, 1.8 * k, 0], [width / 2, 3.0 * k, depth], [0.8, 0.78, 0.74, 1]),
        shape("HallRoof", [-width / 4, 3.4 * k, 0], [width / 2 + 0.3, 0.25, depth + 0.3], DARK),
        shape("HallDoor", [-width / 4, 1.3 * k, -(depth / 2 + 0.01)], [1.8 * k, 2.0 * k, 0.05], DARK),
    ]
    for b in range(boilers):
        z = spread(b, boilers, depth / 2)
        model += [
            shape("Boiler%d" % b, [width / 4, 2.6 * k, z], [2.6 * k, 2.2 * k, 2.6 * k], BRICK, "Cylinder"),
            shape("BoilerCap%d" % b, [width / 4, 4.9 * k, z], [2.7 * k, 0.2, 2.7 * k], DARK, "Cylinder"),
            rotated(shape("Pipe%d" % b, [0.2 * width / 4, 3.0 * k, z], [0.35, 1.3 * k, 0.35], METAL, "Cylinder"),
                    [0, 0, 90]),
        ]
    model += [
        shape("Hopper", [width / 2 - 0.4, 1.2 * k, -depth / 2 + 1.0], [1.4 * k, 2.0 * k, 1.4 * k], DARK),
        shape("Coal", [width / 2 - 0.4, 2.25 * k, -depth / 2 + 1.0], [1.2 * k, 0.2, 1.2 * k], [0.1, 0.1, 0.1, 1]),
        shape("Chimney", [width / 2 - 1.0, chimney / 2, depth / 2 - 1.0], [1.2 * k, chimney / 2, 1.2 * k], BRICK, "Cylinder"),
        shape("ChimneyBand", [width / 2 - 1.0, chimney - 0.6, depth / 2 - 1.0], [1.25 * k, 0.25, 1.25 * k], WHITE, "Cylinder"),
        shape("ChimneyBand2", [width / 2 - 1.0, chimney - 1.4, depth / 2 - 1.0], [1.25 * k, 0.25, 1.25 * k], RED, "Cylinder"),
    ]
    outputs = LEVELS.index(level) + 1
    ports = [port("Out%d" % i, [-width / 2 + 0.3, 3.7 * k, spread(i, outputs, 0.7)]) for i in range(outputs)]
    for i in range(outputs):
        model.append(shape("Insulator%d" % i, [-width / 2 + 0.3, 3.45 * k, spread(i, outputs, 0.7)],
                           [0.18, 0.25, 0.18], PORCELAIN, "Cylinder"))
    effects = group("Effects", [width / 2 - 1.0, chimney + 0.2, depth / 2 - 1.0], [
        smoke("WhiteSmoke", [0, 0, 0], [0.92, 0.92, 0.92, 0.7], 1.6 * k, 8, speed=2.5, lifetime=5.0, active=False),
        smoke("BlueFire", [-(width / 2 - 1.0 - width / 4), 5.0 * k - chimney - 0.2, -(depth / 2 - 1.0)],
              [0.3, 0.5, 1.0, 0.85], 1.1 * k, 30, speed=1.6, lifetime=0.8, active=False),
    ])
    technology = {
        "type": "FurnaceTechnology",
        "OutputCableConnector": names("Out", outputs),
        "vfx_blueFire": "./Effects/BlueFire",
        "vfx_whiteSmoke": "./Effects/WhiteSmoke",
    }
    return building(record, technology, [0, chimney / 2, 0], [width + 0.6, chimney, depth + 0.6], model, ports,
                    (width + 0.6, depth + 0.6), extra=[effects])


# ---------------------------------------------------------------------------------------------------
# The nuclear plant: two cooling towers, a domed reactor and a turbine hall behind a yellow-striped fence

def cooling_tower(name, position, height):
    rings = []
    profile = [(0.0, 7.0), (0.25, 5.6), (0.5, 4.6), (0.7, 4.4), (0.85, 4.7), (1.0, 5.2)]
    for i in range(len(profile) - 1):
        (t0, r0), (t1, r1) = profile[i], profile[i + 1]
        h = (t1 - t0) * height
        r = (r0 + r1) / 2
        rings.append(shape("Ring%d" % i, [0, (t0 + t1) / 2 * height, 0], [r, h / 2, r], WHITE, "Cylinder"))
    rings.append(shape("Band", [0, 0.6 * height, 0], [4.55, 0.4, 4.55], RED, "Cylinder"))
    rings.append(shape("Mouth", [0, height + 0.01, 0], [4.9, 0.05, 4.9], DARK, "Cylinder"))
    return group(name, position, rings)


def nuclear():
    record = "Nuclear_Big"
    tower_h = 16.0
    model = [
        shape("Pad", [0, 0.15, 0], [26.0, 0.3, 18.0], CONCRETE),
        cooling_tower("TowerLeft", [-7.5, 0.3, 3.5], tower_h),
        cooling_tower("TowerRight", [-7.5, 0.3, -4.5], tower_h * 0.9),
        shape("ReactorDrum", [4.0, 3.5, 3.0], [7.0, 3.2, 7.0], [0.85, 0.85, 0.83, 1], "Cylinder"),
        shape("ReactorDome", [4.0, 6.7, 3.0], [7.0, 5.0, 7.0], [0.8, 0.8, 0.8, 1], "Sphere"),
        shape("ReactorBand", [4.0, 5.8, 3.0], [7.05, 0.3, 7.05], YELLOW, "Cylinder"),
        shape("TurbineHall", [5.0, 2.3, -5.0], [9.0, 4.0, 5.0], [0.7, 0.72, 0.76, 1]),
        shape("HallRoof", [5.0, 4.4, -5.0], [9.3, 0.25, 5.3], DARK),
        shape("Trefoil", [5.0, 2.8, -7.52], [1.4, 1.4, 0.04], YELLOW),
        shape("TrefoilCore", [5.0, 2.8, -7.55], [0.5, 0.5, 0.04], DARK),
        shape("Stack", [10.5, 6.0, 6.5], [0.9, 6.0, 0.9], WHITE, "Cylinder"),
        shape("StackBand", [10.5, 11.2, 6.5], [0.95, 0.3, 0.95], RED, "Cylinder"),
    ]
    for i, (x, z, w, d) in enumerate(((0, 8.8, 26.0, 0.1), (0, -8.8, 26.0, 0.1), (12.8, 0, 0.1, 17.6), (-12.8, 0, 0.1, 17.6))):
        model.append(shape("Fence%d" % i, [x, 0.9, z], [w, 1.2, max(d, 0.1)], [0.75, 0.77, 0.8, 1]))
        model.append(shape("FenceStripe%d" % i, [x, 1.45, z], [w + 0.02, 0.12, max(d, 0.1) + 0.02], YELLOW))
    outputs = 4
    zs = [spread(i, outputs, 0.9) for i in range(outputs)]
    model.append(shape("Gantry", [11.5, 2.0, -5.0], [0.3, 3.6, 4.0], METAL))
    for i, z in enumerate(zs):
        model.append(shape("Insulator%d" % i, [11.5, 4.0, -5.0 + z], [0.2, 0.25, 0.2], PORCELAIN, "Cylinder"))
    ports = [port("Out%d" % i, [11.5, 4.25, -5.0 + z]) for i, z in enumerate(zs)]
    effects = group("Effects", [0, 0, 0], [
        smoke("SteamLeft", [-7.5, tower_h + 0.5, 3.5], [0.95, 0.95, 0.97, 0.55], 5.0, 4, speed=1.8, lifetime=7.0,
              active=False),
        smoke("SteamRight", [-7.5, tower_h * 0.9 + 0.5, -4.5], [0.95, 0.95, 0.97, 0.55], 4.5, 4, speed=1.8, lifetime=7.0,
              active=False),
    ])
    technology = {"type": "NuclearTechnology", "OutputCableConnector": names("Out", outputs),
                  "vfx_steam": ["./Effects/SteamLeft", "./Effects/SteamRight"]}
    return building(record, technology, [0, 8.5, 0], [26.0, 17.0, 18.0], model, ports, (26.0, 18.0), extra=[effects])


# ---------------------------------------------------------------------------------------------------
# The heliport: a pad with its H and lights, a windsock and a small tower, and the helicopter on it

def helicopter():
    blades = [group("Blade%d" % i, [0, 0, 0], [shape("Vane", [0, 0, 2.6], [0.35, 0.05, 5.2], DARK)], rotation=[0, 90 * i, 0])
              for i in range(4)]
    tail_blades = [group("Blade%d" % i, [0, 0, 0], [shape("Vane", [0, 0.55, 0], [0.05, 1.1, 0.18], DARK)], rotation=[120 * i, 0, 0])
                   for i in range(3)]
    # The main rotor turns about its own up axis, the tail rotor about its sideways axis.
    rotors = {"type": "Helicoptero", "helices": ["./Rotor", "./TailRotor"], "axes": [[0, 1, 0], [1, 0, 0]]}
    return group("Helicoptero", [0, 0.3, 0], [
        shape("Cabin", [0, 1.4, 0.3], [2.2, 1.9, 3.4], RED, "Sphere"),
        shape("Window", [0, 1.65, 1.45], [1.6, 1.0, 1.2], GLASS, "Sphere"),
        shape("Boom", [0, 1.6, -2.8], [0.35, 0.4, 3.8], RED),
        shape("Fin", [0, 2.2, -4.55], [0.1, 1.2, 0.6], WHITE),
        shape("SkidLeft", [-0.9, 0.1, 0.3], [0.12, 0.12, 3.4], DARK),
        shape("SkidRight", [0.9, 0.1, 0.3], [0.12, 0.12, 3.4], DARK),
        shape("StrutLeft", [-0.8, 0.4, 0.3], [0.08, 0.6, 0.08], DARK),
        shape("StrutRight", [0.8, 0.4, 0.3], [0.08, 0.6, 0.08], DARK),
        shape("Mast", [0, 2.55, 0.3], [0.2, 0.3, 0.2], METAL, "Cylinder"),
        group("Rotor", [0, 2.85, 0.3], [shape("Hub", [0, 0, 0], [0.4, 0.2, 0.4], METAL, "Sphere")] + blades),
        group("TailRotor", [0.25, 2.2, -4.55], [shape("Hub", [0, 0, 0], [0.2, 0.2, 0.2], METAL, "Sphere")] + tail_blades),
    ], components=[rotors])


def heliporto():
    record = "Heliporto"
    model = [
        shape("Pad", [0, 0.2, 0], [12.0, 0.2, 12.0], [0.3, 0.32, 0.34, 1], "Cylinder"),
        shape("Ring", [0, 0.41, 0], [9.0, 0.01, 9.0], YELLOW, "Cylinder"),
        shape("RingInner", [0, 0.42, 0], [8.4, 0.01, 8.4], [0.3, 0.32, 0.34, 1], "Cylinder"),
        shape("HLeft", [-1.4, 0.44, 0], [0.6, 0.02, 4.0], WHITE),
        shape("HRight", [1.4, 0.44, 0], [0.6, 0.02, 4.0], WHITE),
        shape("HBar", [0, 0.44, 0], [2.2, 0.02, 0.6], WHITE),
        shape("Tower", [7.5, 2.0, 4.0], [2.2, 4.0, 2.2], WHITE),
        shape("TowerCab", [7.5, 4.5, 4.0], [2.6, 1.0, 2.6], GLASS),
        shape("TowerRoof", [7.5, 5.1, 4.0], [2.9, 0.2, 2.9], DARK),
        shape("SockPole", [-6.5, 2.0, 5.0], [0.1, 2.0, 0.1], METAL, "Cylinder"),
        rotated(shape("Sock", [-6.0, 3.8, 5.0], [0.5, 1.0, 0.5], ORANGE, "Cone"), [0, 0, 90]),
    ]
    for i in range(8):
        a = 6.283185307179586 * i / 8
        model.append(shape("Light%d" % i, [round(5.7 * math.cos(a), 3), 0.45, round(5.7 * math.sin(a), 3)],
                           [0.3, 0.2, 0.3], GREEN if i % 2 else YELLOW, "Sphere"))
    technology = {"type": "Heliporto", "helicoptero": "./Helicoptero"}
    return building(record, technology, [1.5, 2.7, 0], [15.0, 5.4, 12.0], model, [], (15.0, 12.0),
                    extra=[helicopter()], energy=False)


# ---------------------------------------------------------------------------------------------------
# The harbor at its three levels (one child model each, only the current one shown): a wooden jetty
# with a small crane, a concrete quay with two cranes, a long quay with three gantry cranes

def crane(name, position, height, reach, color):
    return group(name, position, [
        shape("Base", [0, 0.4, 0], [1.6, 0.8, 1.6], DARK),
        shape("Tower", [0, height / 2, 0], [0.6, height, 0.6], color),
        shape("Jib", [0, height, -reach / 2 + 1.0], [0.5, 0.5, reach], color),
        shape("Counter", [0, height, 1.6], [1.0, 0.8, 1.0], CONCRETE),
        shape("Cable", [0, height - 1.5, -reach + 1.5], [0.05, 3.0, 0.05], DARK),
        shape("Hook", [0, height - 3.0, -reach + 1.5], [0.4, 0.3, 0.4], YELLOW),
    ])


def gantry(name, position, height, span, color):
    return group(name, position, [
        shape("LegFL", [-span / 2, height / 2, -1.5], [0.5, height, 0.5], color),
        shape("LegFR", [span / 2, height / 2, -1.5], [0.5, height, 0.5], color),
        shape("LegBL", [-span / 2, height / 2, 1.5], [0.5, height, 0.5], color),
        shape("LegBR", [span / 2, height / 2, 1.5], [0.5, height, 0.5], color),
        shape("Beam", [0, height, 0], [span + 0.8, 0.8, 3.6], color),
        shape("Boom", [0, height + 0.2, -7.0], [1.0, 0.6, 12.0], color),
        shape("Trolley", [0, height - 0.5, -9.0], [1.4, 0.6, 1.4], DARK),
    ])


def containers(name, position, columns, rows, layers):
    boxes = []
    for layer in range(layers):
        for r in range(rows):
            for c in range(columns):
                color = CONTAINER_COLORS[(c * 3 + r * 5 + layer) % len(CONTAINER_COLORS)]
                boxes.append(shape("C%d_%d_%d" % (layer, r, c), [spread(c, columns, 2.8), 0.65 + layer * 1.3, spread(r, rows, 6.4)],
                                   [2.5, 1.25, 6.0], color))
    return group(name, position, boxes)


# The stacking grids: rows STACK_UP apart, neighbours in a row STACK_FORWARD apart (the container is
# 6 long, 1.25 high and 2.5 wide). Each level's room never shrinks: 14, 30, 60 containers.
STACK_UP = 1.3
STACK_FORWARD = 2.8
HARBOR_AREAS = {
    1: [(3, 4), (2, 1)],   # (rows, containers a row) of Area0, Area1, ...
    2: [(3, 5), (3, 5)],
    3: [(4, 3)] * 5,
}


def area(name, position):
    return group(name, position, [])


def harbor_levels():
    """The Porto fields of the three levels: areas, paths and their sailing times."""
    import make_ship_paths
    times = make_ship_paths.trip_times()
    fields = {"levelIcons": ["Icons/Harbor", "Icons/Harbor_2", "Icons/Harbor_3"]}
    for level, areas in HARBOR_AREAS.items():
        fields["containerAreaLVL%d" % level] = [
            {"startPoint": "./Level%d/Area%d" % (level, i), "maxHeight": rows, "maxWidth": width}
            for i, (rows, width) in enumerate(areas)]
    small = ["ToHarbor_1", "ToHarbor_2"]
    big = ["ToHarbor_L3_1", "ToHarbor_L3_2"]
    fields.update({
        "toPathLVL12": small, "fromPathLVL12": ["FromHarbor_1"], "timeToHarborLVL12": [times[n] for n in small],
        "toPathLVL3": big, "fromPathLVL3": ["FromHarbor_L3_1"], "timeToHarborLVL3": [times[n] for n in big],
    })
    return fields


def container():
    """One container: its body takes the look (colour) it is given; dark ribs and doors on it."""
    return {"name": "Container", "children": [
        shape("Body", [0, 0.625, 0], [6.0, 1.25, 2.5], [0.6, 0.6, 0.6, 1]),
        shape("Doors", [3.01, 0.625, 0], [0.04, 1.1, 2.3], DARK),
        shape("Rib0", [-1.5, 0.625, 1.26], [0.12, 1.25, 0.04], DARK),
        shape("Rib1", [1.5, 0.625, 1.26], [0.12, 1.25, 0.04], DARK),
    ]}


def ship():
    """The cargo ship, bow towards +z: its first child is the model (hull, bridge, funnel) with the three
    cargo areas on the deck, 3 rows of 3 each."""
    hull = [
        shape("Hull", [0, 0.6, 0], [9.0, 3.2, 30.0], [0.2, 0.24, 0.3, 1]),
        rotated(shape("Bow", [0, 0.6, 15.0], [6.36, 3.2, 6.36], [0.2, 0.24, 0.3, 1]), [0, 45, 0]),
        shape("Waterline", [0, -0.7, 0], [9.1, 0.5, 30.1], [0.62, 0.16, 0.14, 1]),
        shape("Deck", [0, 2.25, 1.0], [8.6, 0.1, 30.0], [0.45, 0.42, 0.38, 1]),
        shape("Bridge", [0, 4.6, -12.5], [8.0, 4.6, 4.0], WHITE),
        shape("BridgeWindows", [0, 6.0, -10.48], [7.0, 0.8, 0.04], GLASS),
        shape("Funnel", [0, 8.0, -13.5], [1.6, 2.4, 1.6], ORANGE, "Cylinder"),
    ]
    areas = [area("Area%d" % i, [0, 2.3, -8.0 + 8.8 * i]) for i in range(3)]
    return {
        "name": "Ship",
        "components": [{"type": "Navio", "yAxisUp": STACK_UP, "zAxisForward": STACK_FORWARD, "audioSrc": "./Horn",
                        "containerArea": [
                            {"startPoint": "./Model/Area%d" % i, "maxHeight": 3, "maxWidth": 3} for i in range(3)]}],
        "children": [
            group("Model", [0, 0, 0], hull + areas + [wake("Wake", [0, -0.4, -15.5], 180, 5.0, 9.0),
                                                      wake("BowWave", [0, -0.4, 17.5], 0, 2.5, 3.0)], active=False),
            {"name": "Horn", "components": [{"type": "AudioSource", "clip": "SFX/Navio/horn", "playOnAwake": False,
                                             "spatialBlend": 1.0, "rolloffMode": "Linear", "minDistance": 40.0,
                                             "maxDistance": 900.0, "volume": 0.9}]},
        ],
    }


def wake(name, position, heading, size, lifetime):
    """Foam on the water where the ship cuts it: white puffs that stay where they fell (world space),
    spread and fade; only while the ship moves (the ship plays and stops it)."""
    system = {
        "duration": 5.0, "loop": True, "playOnAwake": False,
        "startLifetime": {"min": lifetime * 0.6, "max": lifetime}, "startSpeed": {"min": 0.5, "max": 2.0},
        "startSize": {"min": size * 0.5, "max": size}, "startColor": [0.93, 0.97, 1.0, 0.75],
        "gravityModifier": 0.0, "simulationSpace": "World", "maxParticles": 160, "randomSeed": 11,
        "emission": {"rateOverTime": 14},
        "shape": {"shapeType": "Cone", "angle": 35, "radius": round(size * 0.5, 2), "radiusThickness": 1},
        "colorOverLifetime": {"enabled": True, "start": [1, 1, 1, 1], "end": [1, 1, 1, 0]},
        "sizeOverLifetime": {"enabled": True, "start": 0.7, "end": 2.4},
        "material": {"color": [1, 1, 1, 1], "transparent": True, "unlit": True, "renderQueue": 3000},
    }
    obj = particles(name, position, system)
    obj["rotation"] = [0, heading, 0]  # cones emit along +z: astern for the wake, ahead for the bow wave
    return obj


def harbor():
    # The piers reach out to where the ship's bow stops (tools/make_ship_paths.py: the berths).
    piles = [shape("Pile%d" % i, [spread(i % 4, 4, 3.0), -0.5, -4.0 - 4.5 * (i // 4)], [0.3, 1.5, 0.3], DARK_WOOD, "Cylinder")
             for i in range(12)]
    level1 = group("Level1", [0, 0, 0], [
        shape("Yard", [0, 0.2, 6.0], [14.0, 0.4, 10.0], CONCRETE),
        shape("Jetty", [0, 0.9, -9.0], [10.0, 0.3, 18.0], WOOD),
        shape("Shed", [-4.0, 2.0, 7.5], [5.0, 3.6, 4.0], [0.3, 0.5, 0.7, 1]),
        shape("ShedRoof", [-4.0, 4.0, 7.5], [5.4, 0.3, 4.4], DARK),
        crane("Crane", [3.0, 1.0, -13.0], 8.0, 7.0, YELLOW),
        shape("Bollard0", [-4.5, 1.25, -17.5], [0.3, 0.4, 0.3], DARK, "Cylinder"),
        shape("Bollard1", [4.5, 1.25, -17.5], [0.3, 0.4, 0.3], DARK, "Cylinder"),
        area("Area0", [3.0, 1.025, 2.2]),
        area("Area1", [-4.0, 1.025, 2.0]),
    ] + piles)
    level2 = group("Level2", [0, 0, 0], [
        shape("Yard", [0, 0.25, 5.0], [24.0, 0.5, 14.0], CONCRETE),
        shape("Quay", [0, 0.6, -7.0], [24.0, 1.2, 10.0], [0.55, 0.55, 0.53, 1]),
        shape("Edge", [0, 1.25, -11.9], [24.0, 0.1, 0.2], YELLOW),
        shape("Pier", [0, 0.6, -15.0], [10.0, 1.2, 6.0], [0.55, 0.55, 0.53, 1]),
        shape("PierEdge", [0, 1.25, -17.9], [10.0, 0.1, 0.2], YELLOW),
        shape("Warehouse", [-7.0, 2.6, 8.0], [8.0, 4.6, 6.0], [0.3, 0.5, 0.7, 1]),
        shape("WarehouseRoof", [-7.0, 5.0, 8.0], [8.4, 0.3, 6.4], DARK),
        crane("Crane0", [-3.5, 1.2, -14.0], 11.0, 9.0, YELLOW),
        crane("Crane1", [3.5, 1.2, -14.0], 11.0, 9.0, ORANGE),
        area("Area0", [6.5, 1.125, -0.5]),
        area("Area1", [0.0, 1.125, -0.5]),
    ], active=False)
    level3 = group("Level3", [0, 0, 0], [
        shape("Yard", [0, 0.25, 6.0], [40.0, 0.5, 18.0], CONCRETE),
        shape("Quay", [0, 0.6, -8.0], [40.0, 1.2, 12.0], [0.55, 0.55, 0.53, 1]),
        shape("Edge", [0, 1.25, -13.9], [40.0, 0.1, 0.2], YELLOW),
        shape("Pier", [0, 0.6, -17.0], [14.0, 1.2, 6.0], [0.55, 0.55, 0.53, 1]),
        shape("PierEdge", [0, 1.25, -19.9], [14.0, 0.1, 0.2], YELLOW),
        shape("Warehouse0", [-13.0, 3.0, 10.0], [10.0, 5.5, 7.0], [0.3, 0.5, 0.7, 1]),
        shape("Warehouse1", [-1.5, 3.0, 10.0], [10.0, 5.5, 7.0], [0.7, 0.35, 0.3, 1]),
        shape("Office", [13.0, 4.0, 11.0], [6.0, 7.5, 5.0], WHITE),
        shape("OfficeGlass", [13.0, 4.5, 8.49], [5.0, 5.5, 0.04], GLASS),
        gantry("Gantry0", [-10.0, 1.2, -10.0], 14.0, 6.0, RED),
        gantry("Gantry1", [0.0, 1.2, -16.0], 14.0, 6.0, RED),
        gantry("Gantry2", [10.0, 1.2, -10.0], 14.0, 6.0, RED),
    ] + [area("Area%d" % i, [-15.0 + 6.5 * i, 1.125, -2.2]) for i in range(5)], active=False)
    tree = {
        "name": "Harbor",
        "tag": "PlaceableObject",
        "components": [
            dict({"type": "Porto", "build": "Harbor", "yAxisUp": STACK_UP, "zAxisForward": STACK_FORWARD},
                 **harbor_levels()),
            {"type": "BoxCollider", "center": [0, 3.0, 0], "size": [40.0, 6.0, 32.0]},
            {"type": "PlaceableObject", "staticObject": True},
        ],
        "children": [level1, level2, level3, red_area(40.0, 32.0)],
    }
    return tree


# ---------------------------------------------------------------------------------------------------
# Trees and rocks that the player clears: a pine, a broadleaf, a small and a big rock

def removable(name, kind, collider, model):
    return {
        "name": name,
        "tag": "PlaceableObject",
        "components": [{"type": "RemovableSceneObject", "SceneObjectType": kind}, collider],
        "children": [{"name": "Model", "position": [0, 0, 0], "children": model}],
    }


def scenery():
    pine = removable("Tree_Pine", "Tree", {"type": "CapsuleCollider", "center": [0, 3.5, 0], "radius": 1.4, "height": 7.0}, [
        shape("Trunk", [0, 1.0, 0], [0.45, 1.0, 0.45], BARK, "Cylinder"),
        shape("Crown0", [0, 1.6, 0], [3.2, 2.6, 3.2], PINE, "Cone"),
        shape("Crown1", [0, 3.2, 0], [2.5, 2.3, 2.5], PINE, "Cone"),
        shape("Crown2", [0, 4.7, 0], [1.7, 2.1, 1.7], [0.2, 0.48, 0.28, 1], "Cone"),
    ])
    broadleaf = removable("Tree_Broadleaf", "Tree", {"type": "CapsuleCollider", "center": [0, 3.0, 0], "radius": 1.8, "height": 6.0}, [
        shape("Trunk", [0, 1.3, 0], [0.55, 1.3, 0.55], BARK, "Cylinder"),
        shape("Crown0", [0, 3.6, 0], [3.4, 2.8, 3.4], LEAF, "Sphere"),
        shape("Crown1", [0.9, 3.1, 0.6], [2.2, 1.9, 2.2], [0.32, 0.62, 0.27, 1], "Sphere"),
        shape("Crown2", [-0.8, 3.3, -0.5], [2.0, 1.8, 2.0], [0.25, 0.52, 0.22, 1], "Sphere"),
    ])
    rock_small = removable("Rock_Small", "Rock", {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [2.4, 1.2, 2.0]}, [
        shape("Stone0", [0, 0.45, 0], [2.2, 1.2, 1.8], ROCK, "Sphere"),
        shape("Stone1", [0.8, 0.3, 0.5], [1.0, 0.7, 0.9], ROCK_DARK, "Sphere"),
    ])
    rock_big = removable("Rock_Big", "Rock", {"type": "BoxCollider", "center": [0, 1.3, 0], "size": [4.6, 2.6, 4.0]}, [
        rotated(shape("Stone0", [0, 1.0, 0], [4.0, 2.6, 3.4], ROCK, "Sphere"), [0, 25, 8]),
        shape("Stone1", [1.6, 0.6, 1.0], [1.8, 1.4, 1.6], ROCK_DARK, "Sphere"),
        shape("Stone2", [-1.5, 0.5, -0.9], [1.4, 1.0, 1.3], [0.55, 0.54, 0.5, 1], "Sphere"),
        shape("Moss", [0.2, 2.15, 0.1], [1.6, 0.3, 1.3], [0.35, 0.5, 0.25, 1], "Sphere"),
    ])
    return [pine, broadleaf, rock_small, rock_big]


# ---------------------------------------------------------------------------------------------------

def templates():
    """Every template: {file name: tree}."""
    out = {}
    for make in (solar, eolic, research_center):
        for level in LEVELS:
            tree = make(level)
            out[tree["name"] + ".json"] = tree
    for level in TRANSFORMER_LEVELS:
        tree = transformator(level)
        out[tree["name"] + ".json"] = tree
    out["ElectricCentral.json"] = electric_central()
    for tree in [water_wheel(), barragem(), steam("Medium"), steam("Big"), nuclear(), heliporto(), harbor(), container(),
                 ship()] + scenery():
        out[tree["name"] + ".json"] = tree
    return out


def main():
    return generated.run(__file__, __doc__, lambda out: {
        os.path.join("Templates", name): json.dumps(tree, indent=2) + "\n" for name, tree in templates().items()})


if __name__ == "__main__":
    sys.exit(main())
