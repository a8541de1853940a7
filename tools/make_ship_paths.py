#!/usr/bin/env python3
"""Writes the cargo ship's path files, assets/Paths/<name>.bytes: the trips to the harbor's dock and away
from it, for the small harbor (levels 1 and 2: a jetty) and for the big one (level 3: a long quay that
reaches deep water, so its ships come in by a shorter way).

    python3 tools/make_ship_paths.py [--out assets] [--check]

A path is drawn as a chain of pieces: a plain point, or a cubic Bezier curve (four control points) that
contributes the curve's points at t = 1/50 .. 50/50 (the start point belongs to the piece before it).
The file is little-endian: int32 N (the number of floats, three a point), a one-byte loop flag (0), then
the N floats x, y, z point after point. The ship sails at sea level (y = 0).

The harbor's template takes each to-harbor path's sailing time (its length at the ship's speed) from
here: tools/make_templates.py imports `trip_times`.

Standard library only; the output is the same on every run.
"""

import math
import struct
import sys

import generated

SEGMENTS = 50          # points a curve contributes
SHIP_SPEED = 20.0      # world units a second (Navio.moveSpeed)

# Where the harbor stands on the island's south-west coast, and its heading: its local -z points out to sea.
HARBOR_POSITION = (160.0, 160.0)
HARBOR_YAW = 45.0


def world(lx, lz):
    """A point in the harbor's frame (x along the quay, z inland) in world x, z."""
    a = math.radians(HARBOR_YAW)
    c, s = math.cos(a), math.sin(a)
    return (HARBOR_POSITION[0] + lx * c + lz * s, HARBOR_POSITION[1] - lx * s + lz * c)


# Berths: the ship lies bow on to the quay, its middle at local (0, z). Its bow reaches 19.5 ahead of its
# middle and stops half a unit short of the pier's end (-18 for the small harbor, -20 for the big one),
# out in water deep enough to hide the sand.
BERTH_SMALL = -38.0
BERTH_BIG = -40.0


def bezier(t, p0, p1, p2, p3):
    u = 1.0 - t
    return tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d for a, b, c, d in zip(p0, p1, p2, p3))


def sample(pieces):
    """The points of a chain: ("point", p) or ("curve", p0, p1, p2, p3)."""
    points = []
    for piece in pieces:
        if piece[0] == "point":
            points.append(piece[1])
        else:
            points.extend(bezier(k / SEGMENTS, *piece[1:]) for k in range(1, SEGMENTS + 1))
    return [(round(x, 3), 0.0, round(z, 3)) for x, z in points]


def length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def to_berth(berth, start, c1, c2):
    """A trip from the open sea: a curve to the approach point straight out from the berth, then bow on in
    to the berth."""
    approach = world(0.0, berth - 70.0)
    return [("point", start), ("curve", start, c1, c2, approach), ("point", world(0.0, berth - 30.0)),
            ("point", world(0.0, berth))]


def from_berth(berth, c1, c2, end):
    """A trip away: astern and out, then a curve to the open sea, out of sight."""
    out = world(0.0, berth - 40.0)
    return [("point", world(0.0, berth)), ("point", world(0.0, berth - 15.0)), ("curve", out, c1, c2, end)]


def paths():
    return {
        # Levels 1 and 2: the small harbor's jetty lies behind the shallows, so ships round them.
        "ToHarbor_1": to_berth(BERTH_SMALL, (-750.0, -250.0), (-420.0, -250.0), (0.0, 20.0)),
        "ToHarbor_2": to_berth(BERTH_SMALL, (-250.0, -800.0), (-200.0, -450.0), (40.0, -20.0)),
        "FromHarbor_1": from_berth(BERTH_SMALL, (60.0, 40.0), (-350.0, -400.0), (-700.0, -450.0)),
        # Level 3: the long quay's deep berth, reached straight from the open sea.
        "ToHarbor_L3_1": to_berth(BERTH_BIG, (-500.0, -120.0), (-250.0, -120.0), (20.0, 40.0)),
        "ToHarbor_L3_2": to_berth(BERTH_BIG, (-120.0, -540.0), (-100.0, -250.0), (60.0, 10.0)),
        "FromHarbor_L3_1": from_berth(BERTH_BIG, (60.0, 40.0), (-250.0, -250.0), (-480.0, -300.0)),
    }


def sampled():
    return {name: sample(pieces) for name, pieces in paths().items()}


def trip_times():
    """Each to-harbor path's sailing time in seconds (its length at the ship's speed), by name."""
    return {name: round(length(points) / SHIP_SPEED, 2) for name, points in sampled().items() if name.startswith("ToHarbor")}


def path_file(points):
    floats = [v for p in points for v in p]
    return struct.pack("<iB", len(floats), 0) + struct.pack("<%df" % len(floats), *floats)


def make(out):
    return {"Paths/%s.bytes" % name: path_file(points) for name, points in sampled().items()}


def problems(out):
    found = []
    times = trip_times()
    small = [t for n, t in times.items() if "_L3_" not in n]
    big = [t for n, t in times.items() if "_L3_" in n]
    if max(big) >= min(small):
        found.append("tools/make_ship_paths.py: a level-3 trip (%.1f s) is not shorter than the small harbor's (%.1f s)" % (max(big), min(small)))
    return found


if __name__ == "__main__":
    sys.exit(generated.run(__file__, __doc__, make, problems))
