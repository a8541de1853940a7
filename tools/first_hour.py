#!/usr/bin/env python3
"""The first game hour played by a script through the interface, against the balance model's table.

    python3 tools/first_hour.py [--binary build/release/voltisle] [--minutes 60] [--log]

The balance model (tools/balance.py) plays its greedy player for the first hour and lists what it buys and
when. This script plays the same list, in the same order, on the real game (`voltisle --headless`, the
tutorial already seen) through the player's own input alone: `press` on the menu and window buttons,
`drag` of a new building to a free spot and Confirm, `tap` on buildings to open their panels, lay cables in
connection mode and repair by hand. It reads only what a player sees (`widgets`) and the game's `state`.

Each item is done as soon as the game allows it: a building, an upgrade or a research item once the money
or the points are there, a level unlock once the research points are there. Producers are cabled to a
transformer with room (the transformer the model bought with them) and transformers to the island's
central. A building whose health falls below --repair-at is repaired by hand from its panel, as the model's
player pays for wear, until its record's automatic repair is bought.

It prints one row a level, the time the model reaches it, the time the game reached it and the difference,
and exits with 1 when a level the model reaches within the hour is more than --tolerance late or early (or
not reached) in the game. A benchmark: a run takes a few minutes of real time.
"""

import argparse
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance  # noqa: E402
from headless import Headless  # noqa: E402

MENU = "MenuFrame/SafeArea/LeftMenu/Mask/"
WINDOWS = "WindowManager/"
CONTENT = "/Panel/Scroll/Viewport/Content/"
BUILD_OK = "WindowManager/BuildWindow/Panel/Ok_"
BUILD_CANCEL = "WindowManager/BuildWindow/Panel/Cancel_"
PANEL_TAB = "BuildingPanel/Panel/TopWindowMenu/Tab"
OUTPUT_ADD = "BuildingPanel/Panel/Windows/Strip/OutputWindow/AddConnection"
CONNECTION_CANCEL = "WindowManager/ConnectionWindow/Panel/Cancel_"
SCREEN_W, SCREEN_H = 1920, 1080


def spots():
    """Screen points where new buildings are set down, nearest the middle of the view first: the open
    land left of the build window and below the counters."""
    points = []
    for gx in range(-8, 9):
        for gy in range(-4, 5):
            x, y = 760 + gx * 70, 620 + gy * 70
            if 180 < x < 1340 and 300 < y < 960:
                points.append((x, y))
    return sorted(points, key=lambda p: math.hypot(p[0] - 760, p[1] - 600))


class Player:
    """Plays the interface: one method a thing a player does."""

    def __init__(self, game, log):
        self.game, self.log = game, log
        self.free_spots = spots()
        self.carried = {}  # transformer index -> load cabled into it (per tick, at the top of the wind)

    def say(self, text):
        if self.log:
            print(text, flush=True)

    def wait(self, seconds=1.1):
        self.game.run(f"seconds {seconds}")

    def widgets(self):
        return self.game.json("widgets")

    def press(self, path, after=1.1):
        out = self.game.run(f"press {path}")
        if self.game.last_errors:
            raise RuntimeError(f"press {path}: {self.game.last_errors}")
        self.wait(after)
        return out

    def close_windows(self):
        for w in self.widgets():
            if w["path"].startswith(WINDOWS) and w["path"].endswith("/Panel/Header/Close"):
                self.press(w["path"], 0.6)
        self.game.run("key escape")
        self.wait(0.6)
        state = self.game.state()
        if state["panel"] is not None or state["placement"] is not None or state["connectionMode"] is not None:
            self.game.run("key escape")
            self.wait(0.6)

    def press_item(self, window, menu_button, item):
        """Opens a menu window and presses one of its list's items, scrolling the list to it."""
        self.close_windows()
        self.press(MENU + menu_button)
        path = WINDOWS + window + CONTENT + item
        for _ in range(12):
            found = {w["path"]: w for w in self.widgets()}
            scroll = found.get(WINDOWS + window + "/Panel/Scroll")
            if path not in found or scroll is None:
                raise RuntimeError(f"{item} is not in the {window} ({sorted(found)})")
            x, y, w, h = found[path]["rect"]
            sx, sy, sw, sh = scroll["rect"]
            if y >= sy and y + h <= sy + sh:
                self.press(path)
                return True
            # Rows below the view come up with a finger dragged upward, and the other way round.
            cx = sx + sw / 2
            step = min(sh * 0.6, abs((y + h / 2) - (sy + sh / 2)) + 40)
            up = y < sy
            self.game.run(f"drag {cx:.0f} {sy + sh / 2 - (step / 2 if up else -step / 2):.0f} "
                          f"{cx:.0f} {sy + sh / 2 + (step / 2 if up else -step / 2):.0f} 0.4")
            self.wait(0.8)
        raise RuntimeError(f"could not scroll the {window} to {item}")

    def tap_building(self, index):
        b = self.game.state()["buildings"][index]
        if b["screen"] is None:
            raise RuntimeError(f"building {index} ({b['record']}) is not on screen")
        self.game.run(f"tap {b['screen'][0]:.0f} {b['screen'][1]:.0f}")
        self.wait(0.7)

    def open_panel(self, index):
        self.close_windows()
        for _ in range(3):
            self.tap_building(index)
            shown = self.game.state()["panel"]
            if shown and shown.get("building") == index:
                return
            self.close_windows()
        state = self.game.state()
        raise RuntimeError(f"a tap on building {index} at {state['buildings'][index]['screen']} opened {shown}; "
                           f"on screen: {[w['path'] for w in self.widgets()]}")

    def build(self, record):
        """Buys a building from the build menu and sets it down on a free spot; its index."""
        self.press_item("BuildMenuWindow", "BuildButton", "Item_" + record)
        for i, (x, y) in enumerate(self.free_spots):
            placement = self.game.state()["placement"]
            if placement is None:
                raise RuntimeError(f"no placement after buying {record}")
            at = placement["screen"]
            self.game.run(f"drag {at[0]:.0f} {at[1]:.0f} {x} {y} 0.4")
            self.game.run("frames 2")
            if self.game.state()["placement"]["valid"]:
                before = len(self.game.state()["buildings"])
                self.press(BUILD_OK, 0.6)
                state = self.game.state()
                if state["placement"] is None and len(state["buildings"]) == before + 1:
                    del self.free_spots[: i + 1]
                    return before
        self.press(BUILD_CANCEL)
        raise RuntimeError(f"no free spot for {record}")

    def connect(self, source, target):
        """A cable from source's next free output to target, through connection mode."""
        self.open_panel(source)
        self.press(PANEL_TAB + "2", 0.6)
        self.press(OUTPUT_ADD)
        self.tap_building(target)
        self.wait(0.6)
        state = self.game.state()
        if state["connectionMode"] is not None:
            self.press(CONNECTION_CANCEL)
            raise RuntimeError(f"no cable from {source} to {target}: {[n['text'] for n in state['notifications']]}")
        self.close_windows()

    def repair_by_hand(self, index, health):
        """Presses the panel's Repair button until the building is whole (each press mends 5 points)."""
        self.open_panel(index)
        for _ in range(int(math.ceil((100.0 - health) / 5.0))):
            repair = [w for w in self.widgets() if w["path"].endswith("/RepairButton")]
            if not repair:
                break
            self.press(repair[0]["path"], 0.1)
        self.close_windows()


def model_plan(minutes):
    records, tech, scale, wear, prices = balance.load_game()
    game = balance.Game(records, tech, scale, wear, prices, 60).play(minutes / 60.0)
    return game, records, prices


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default="build/release/voltisle")
    ap.add_argument("--minutes", type=float, default=60.0)
    ap.add_argument("--tolerance", type=float, default=0.25, help="allowed difference to the model's times")
    ap.add_argument("--repair-at", type=float, default=60.0, help="health below which a building is repaired")
    ap.add_argument("--log", action="store_true", help="print every action")
    args = ap.parse_args()
    if not os.access(args.binary, os.X_OK):
        ap.error(f"no game at {args.binary} (build it: cmake --build --preset release --target voltisle)")

    model, records, prices = model_plan(args.minutes)
    print("The model (tools/balance.py):\n")
    full = balance.Game(records, model.tech, model.scale, model.wear, prices, 60).play(60)
    balance.report(full, sys.stdout)
    print(f"\nThe game, played through the interface for {args.minutes:.0f} minutes:\n", flush=True)
    plan = [(t, level, kind, items) for t, level, kind, items in model.log]
    game = Headless(args.binary, tempfile.mkdtemp(prefix="voltisle-first-hour-"), prefs=["BasicTutorial=1"])
    player = Player(game, args.log)
    state = game.state()
    start = state["time"]
    central = next(b["index"] for b in state["buildings"] if b["class"] == "ElectricCentral" and b["map"] == 1)
    reached = {}
    upgrades = {}
    transformers = []  # (index, capacity)
    capacity = {r: model.production(records[r]) for r in records if records[r].get("EnergyType") == "Transformator"
                and records[r].get("type") == "SO_Build"}

    def elapsed():
        return game.state()["time"] - start

    def cable_load(rec):
        return model.port_peak(rec)

    def place_building(name):
        index = player.build(name)
        rec = records[name]
        if rec["EnergyType"] == "Transformator":
            player.connect(index, central)
            transformers.append(index)
            player.carried[index] = 0.0
        elif rec["EnergyType"] in balance.PRODUCERS:
            for _ in range(rec["ports"]):
                # The transformer with a free input that the cable fills best (as the model packs them).
                s = game.state()
                free = [t for t in transformers if s["buildings"][t]["freeInputs"] > 0]
                if not free:
                    raise RuntimeError(f"no transformer with a free input for {name}")
                room = lambda t: capacity[s["buildings"][t]["record"]] - player.carried[t]  # noqa: E731
                fits = [t for t in free if room(t) >= cable_load(rec) - 1e-9]
                best = min(fits, key=room) if fits else max(free, key=room)
                player.connect(index, best)
                player.carried[best] += cable_load(rec)

    failures = []
    next_report = 0.0
    while plan:
        t, level, kind, items = plan[0]
        s = game.state()
        now = s["time"] - start
        if now > args.minutes * 60 * (1 + args.tolerance) or s["gameOver"]:
            break
        # The next level as soon as the points are there, whatever the list says next (as the model plays).
        if s["level"] < len(prices) and s["research"] >= prices[s["level"]]:
            unlock = [r for r in records.values() if r.get("UnlockLevel") == s["level"] + 1
                      and r.get("type") == "SO_Build"][0]["name"]
            player.press_item("ResearchWindow", "ResearchButton", "Unlock_" + unlock)
            s = game.state()
            reached[s["level"]] = s["time"] - start
            player.say(f"{balance.fmt_time(reached[s['level']])}: level {s['level']} "
                       f"(model {balance.fmt_time(model.level_times.get(s['level']))})")
            continue
        done = False
        if kind == "level":
            done = s["level"] >= level
        elif kind == "repair":
            name = items[0]
            cost = prices[min(records[name].get("UnlockLevel", 0) + 1, len(prices)) - 1] / 2.0
            if s["research"] >= cost:
                player.press_item("ResearchWindow", "ResearchButton", "Repair_" + name)
                done = True
        elif kind == "upgrade":
            rec = records[items[0]]
            cost = rec["price"] * 2 ** upgrades.get(items[0], 0)
            if s["money"] >= cost:
                player.press_item("UpgradesWindow", "UpgradesButton", "Item_" + items[0])
                upgrades[items[0]] = upgrades.get(items[0], 0) + 1
                done = True
        elif kind == "build":
            cost = sum(records[n]["price"] for n, _ in items)
            if s["money"] >= cost:
                # Transformers first, so the producer has somewhere to send its energy.
                for name, _ in sorted(items, key=lambda i: records[i[0]]["EnergyType"] != "Transformator"):
                    place_building(name)
                done = True
        elif kind == "heliport":
            break  # beyond the first hour
        if done:
            if kind != "level":
                player.say(f"{balance.fmt_time(elapsed())}: {kind} {items} (model {balance.fmt_time(t)})")
            plan.pop(0)
            continue
        if args.log and now >= next_report:
            next_report += 300
            print(f"{balance.fmt_time(now)} {s['clock']}: money {s['money']:,.0f}, research {s['research']:,.0f}, "
                  f"level {s['level']}, {len(s['buildings'])} buildings, waiting for {kind} {items}", flush=True)
        # Wear: repaired by hand where the record's automatic repair is not bought.
        for b in s["buildings"]:
            if (b["class"] not in ("ElectricCentral",) and "health" in b and not b.get("autoRepair")
                    and 0 < b["health"] < args.repair_at and b["screen"] is not None
                    and s["money"] >= records[b["record"]]["price"] * 0.05):
                player.say(f"{balance.fmt_time(now)}: repair {b['index']} ({b['record']}) at health {b['health']:.1f}")
                player.repair_by_hand(b["index"], b["health"])
        game.run("ticks 1")

    s = game.state()
    print(f"After {balance.fmt_time(s['time'] - start)} of play: level {s['level']}, money {s['money']:,.0f}, "
          f"research {s['research']:,.0f}, {len(s['buildings'])} buildings"
          + (f", game over: {s['gameOver']}" if s["gameOver"] else ""))
    print()
    print("| Level | Model | Game | Difference |")
    print("|---|---|---|---|")
    for level in sorted(model.level_times):
        m = model.level_times[level]
        g = reached.get(level)
        diff = (g - m) / m if g is not None else None
        print(f"| {level} | {balance.fmt_time(m)} | {balance.fmt_time(g)} | "
              f"{'-' if diff is None else '%+.0f %%' % (100 * diff)} |")
        if diff is None or abs(diff) > args.tolerance:
            failures.append(level)
    game.quit()
    if failures:
        print(f"\nfirst hour: levels {failures} are more than {args.tolerance:.0%} off the model", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
