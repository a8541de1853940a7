#!/usr/bin/env python3
"""Soak run: the headless game for hours of game time with hundreds of buildings and random player actions.

The game runs as `voltisle --headless`, driven line by line through standard input exactly as a script
drives it: taps, drags, pinches and presses on the interface, and the testing aids that buy, link, unlink,
repair and destroy buildings. Every checkpoint (a simulated hour by default) it checks that

  - the process's memory does not grow (resident size against the first checkpoint's),
  - no tick stalls (every `ticks 1` ends, and within --stall seconds of real time),
  - the state stays finite (no NaN, infinity or null where a number belongs),

and prints one line of figures. Exit status 0 when every check held, 1 otherwise.

  tools/soak.py                                  # 24 simulated hours, 500 buildings (a few minutes)
  tools/soak.py --hours 0.05 --checkpoint 60     # what CI runs: three simulated minutes
"""

import argparse
import json
import math
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless import Headless  # noqa: E402

RECORDS = ["Solar_Small", "Eolic_Small", "Transformator_Small", "Solar_Medium", "Transformator_Medium",
           "ResearchCenter_Small"]
# Interface elements a player presses; some are hidden at times (the press is then refused, as a tap on
# nothing would do nothing).
WIDGETS = [
    "MenuFrame/SafeArea/LeftMenu/FoldButton",
    "MenuFrame/SafeArea/LeftMenu/Mask/BuildButton",
    "MenuFrame/SafeArea/LeftMenu/Mask/UpgradesButton",
    "MenuFrame/SafeArea/LeftMenu/Mask/ResearchButton",
    "MenuFrame/SafeArea/LeftMenu/Mask/OverviewButton",
    "MenuFrame/SafeArea/LeftMenu/Mask/OptionsButton",
    "MenuFrame/SafeArea/CameraMode",
]
SCREEN_W, SCREEN_H = 1920, 1080


def non_finite(value, path="state"):
    """Paths of the numbers in a JSON value that are not finite (NaN and infinity print as null)."""
    bad = []
    if isinstance(value, float) and not math.isfinite(value):
        bad.append(path)
    elif isinstance(value, dict):
        for key, item in value.items():
            # Links and cables that are empty are null by design; numbers never are.
            if item is None and key in ("money", "research", "totalResearch", "health", "energyReceived",
                                        "capacity", "time", "rotationY"):
                bad.append(f"{path}.{key}")
            else:
                bad.extend(non_finite(item, f"{path}.{key}"))
    elif isinstance(value, list):
        for i, item in enumerate(value):
            if item is None and path.endswith(".position"):
                bad.append(f"{path}[{i}]")
            else:
                bad.extend(non_finite(item, f"{path}[{i}]"))
    return bad


def random_action(game, rng, buildings):
    """One thing a player (or a testing aid) does; refusals are part of the game."""
    kind = rng.random()
    x, y = rng.randrange(SCREEN_W), rng.randrange(SCREEN_H)
    if kind < 0.25:
        game.run(f"tap {x} {y}")
    elif kind < 0.40:
        game.run(f"drag {x} {y} {rng.randrange(SCREEN_W)} {rng.randrange(SCREEN_H)} {rng.uniform(0.1, 0.6):.2f}")
    elif kind < 0.45:
        game.run(f"pinch {x} {y} {rng.uniform(0.5, 2.0):.2f} 0.3")
    elif kind < 0.60:
        game.run(f"press {rng.choice(WIDGETS)}")
    elif kind < 0.70:
        game.run(f"spawn {rng.choice(RECORDS)} {rng.uniform(-120, 120):.1f} {rng.uniform(-120, 120):.1f} "
                 f"{rng.uniform(0, 360):.0f}")
    elif kind < 0.85 and buildings > 2:
        game.run(f"link {rng.randrange(buildings)} {rng.randrange(buildings)}")
    elif kind < 0.90 and buildings > 2:
        game.run(f"unlink {rng.randrange(buildings)} {rng.randrange(buildings)}")
    elif kind < 0.98 and buildings > 2:
        game.run(f"repair {rng.randrange(2, buildings)}")
    elif buildings > 2:
        # Index 0 and 1 are the centrals: destroy refuses them, and the soak tries that too.
        game.run(f"destroy {rng.randrange(buildings)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/release/voltisle", help="the game (default: %(default)s)")
    parser.add_argument("--hours", type=float, default=24.0, help="simulated hours (default: %(default)s)")
    parser.add_argument("--buildings", type=int, default=500, help="buildings placed first (default: %(default)s)")
    parser.add_argument("--checkpoint", type=float, default=3600.0,
                        help="simulated seconds between checks (default: %(default)s)")
    parser.add_argument("--actions", type=int, default=20, help="random actions between two ticks (default: %(default)s)")
    parser.add_argument("--stall", type=float, default=10.0,
                        help="real seconds a tick may take before it counts as a stall (default: %(default)s)")
    parser.add_argument("--growth", type=float, default=0.25,
                        help="allowed growth of the resident size over the first checkpoint's, as a fraction, "
                             "plus 16 MiB (default: %(default)s)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--data-dir", default=None, help="settings and save folders (default: a fresh temporary one)")
    args = parser.parse_args()
    if args.hours <= 0 or args.checkpoint <= 0 or args.buildings < 0:
        parser.error("--hours and --checkpoint must be above 0, --buildings 0 or more")
    if not os.access(args.binary, os.X_OK):
        parser.error(f"no game at {args.binary} (build it: cmake --build --preset release --target voltisle)")

    data_dir = args.data_dir or tempfile.mkdtemp(prefix="voltisle-soak-")
    rng = random.Random(args.seed)
    game = Headless(args.binary, data_dir, prefs=["BasicTutorial=1"])
    failures = []

    # A grid of buildings over the island and beyond it (force: more than the island holds). The first
    # dozen triples (two producers into a transformer, the transformer into a central) carry energy to the
    # centrals; the rest stand unlinked until random links join them. Money pays the repairs.
    side = max(1, math.ceil(math.sqrt(args.buildings)))
    placed = 0

    def top_up(count):
        nonlocal placed
        for _ in range(count):
            i, j = divmod(placed % (side * side), side)
            game.run(f"spawn {RECORDS[placed % 3]} {(i - side / 2) * 8:.1f} {(j - side / 2) * 8:.1f} 0 force")
            placed += 1

    top_up(args.buildings)
    game.run("set money 1000000000000")
    buildings = 2 + args.buildings
    for n in range(0, min(args.buildings, 36) - 2, 3):
        game.run(f"link {2 + n} {2 + n + 2}")
        game.run(f"link {3 + n} {2 + n + 2}")
        game.run(f"link {2 + n + 2} {(n // 3) % 2}")

    end = args.hours * 3600.0
    next_check = args.checkpoint
    first_rss = None
    slowest = 0.0
    ticks = 0
    start_wall = time.monotonic()
    checkpoint = 0
    state = json.loads(game.run("state")[-1])
    while state["time"] < end and not failures:
        for _ in range(args.actions):
            random_action(game, rng, buildings)
        t0 = time.monotonic()
        out = game.run("ticks 1")
        took = time.monotonic() - t0
        ticks += 1
        slowest = max(slowest, took)
        if not out or "ticks ended" not in out[-1]:
            failures.append(f"a tick did not end: {out}")
        if took > args.stall:
            failures.append(f"a tick took {took:.1f} s of real time")
        state = json.loads(game.run("state")[-1])
        if state["buildings"]:
            buildings = state["buildings"][-1]["index"] + 1
        # Buildings that exploded or were destroyed are replaced, so that the count stays near the wanted one.
        standing = len(state["buildings"]) - 2
        if standing < args.buildings * 0.9:
            top_up(args.buildings - standing)
        if state["time"] >= next_check or state["time"] >= end:
            checkpoint += 1
            rss, peak = game.memory_kib()
            if first_rss is None:
                first_rss = rss
            bad = non_finite(state)
            if bad:
                failures.append(f"non-finite values: {bad[:5]}")
            if rss > first_rss * (1.0 + args.growth) + 16 * 1024:
                failures.append(f"memory grew from {first_rss / 1024:.1f} MiB to {rss / 1024:.1f} MiB")
            print(f"checkpoint {checkpoint}: {state['time'] / 3600.0:6.2f} h simulated, {ticks} ticks, "
                  f"{len(state['buildings'])} buildings, money {state['money']:.0f}, memory {rss / 1024:.1f} MiB "
                  f"(peak {peak / 1024:.1f} MiB), slowest tick {slowest * 1000:.0f} ms, "
                  f"{time.monotonic() - start_wall:.0f} s real, {game.errors} refused lines", flush=True)
            while next_check <= state["time"]:
                next_check += args.checkpoint
            game.run("set money 1000000000000")

    status = game.quit()
    if status != 0:
        failures.append(f"the game quit with status {status}")
    for failure in failures:
        print(f"soak: FAILED: {failure}", file=sys.stderr)
    if not failures:
        print(f"soak: passed: {state['time'] / 3600.0:.2f} simulated hours, {ticks} ticks, slowest {slowest * 1000:.0f} ms")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
