#!/usr/bin/env python3
"""The balance model: a greedy player over the game's own numbers, printing how long each level takes.

    python3 tools/balance.py [--hours 60] [--fps 60] [--log] [--calibrate] [--nuclear-step 1] [--fuel]

It reads what the game reads: the catalog records (assets/Catalog), the cable ports of each building
(assets/Templates), the technology table and the build levels' factors (src/core/GameManager.*), and the
research shop's list and prices (the SO_UI_Research component in assets/Templates/UI/WindowManager.json).
Standard library only.

The world it plays in:
  - the tick: 0.99 s plus three frames per listed building (both centrals included), at --fps frames a
    second. Every amount is per tick; the model counts real seconds;
  - the day clock: a day is 288 s, a new game starts at 06:00, solar panels make nothing from 18:00 to
    06:00;
  - the wind: its mean, 52.5 km/h (drawn from 5 to 100), for what a turbine makes; its usual top,
    100 km/h, for what a cable must carry;
  - each map's central sells up to its capacity a tick; the valley's central counts once a heliport
    stands; producers go where their record allows and the central has room;
  - a producer's energy reaches a central through transformers the player buys with it: each of its
    cables goes into a transformer's input port, and the cables into one transformer carry at most its
    capacity at their peak (solar by day, wind at its usual top): the wind is drawn anew many times a
    day, and a transformer over its capacity for hours is destroyed;
  - the valley's dam (one on the river) makes its table value times its wheels times (the reservoir's fill
    + 0.1): it comes with one wheel, each further one of its template's places costs half the dam's price;
    the player holds the reservoir about half full for output and never over the top (a dam bursts) for
    what a cable carries;
  - wear: 0.2 health a tick times the level's wear factor, repaired by hand (1 % of the price a point)
    until the record's automatic repair is bought (1 money a point);
  - land: room for --land buildings a map (the plots' room, roughly); on a full map a new building
    takes the place of the weakest one of its kind (a producer, a transformer, a research center),
    which is pulled down for nothing;
  - steam and nuclear burn the harbor's fuel, bought at its price a unit (Porto::kUnitPrice): a steam
    turbine takes a load (5 units, 20 for the large one) for the load's ticks (2 coal, 10 oil, 8 natural
    gas; it burns the fuel that costs least a tick); the nuclear plant takes --nuclear-step units a step
    (1 by default, its coolest setting), lasting 3 + units / 4 ticks, and makes its table value times the
    units a tick. Fuel is paid for whatever the central can sell; the time an order takes to load and sail
    is not counted (the player orders ahead);

The player: buys the next level as soon as the research points are there; buys a record's automatic
repair when its hand repairs cost more than a twentieth of the income; otherwise buys whatever brings the
next level soonest: for each thing it could buy (a building with the grid it needs, an upgrade, a
research center, the heliport) it estimates the wait for the money, then the time to gather the rest of
the points when every later coin goes into research centers, and takes the quickest.

--calibrate prints the research prices that put each level on the paced curve (first unlock at 5 min,
level 8 at 4 h, level 14 at 34 h), found level by level with this same player.
"""

import argparse
import glob
import json
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TYPES = ["Solar", "Eolic", "Transformator", "ElectricCentral", "ResearchCenter", "None", "WaterWheel", "Steam",
         "Nuclear"]
LEVELS = ["Small", "Medium", "Big", "Substation", "HighVoltage"]
PRODUCERS = {"Solar", "Eolic", "WaterWheel", "Steam", "Nuclear"}
DAY = 288.0
WIND_MEAN, WIND_TOP = 52.5, 100.0
NUCLEAR_STEP = 1
DAM = "Barragem"
DAM_FILL_MEAN, DAM_FILL_TOP = 0.5, 1.0  # the reservoir held about half full, never over the top (it bursts)
TARGETS_MIN = {1: 5, 8: 240, 14: 34 * 60}


def read_json(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Content files may open with // comment lines.
    text = "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("//"))
    return json.loads(text)


def load_game():
    records = {}
    for path in sorted(glob.glob(os.path.join(ROOT, "assets", "Catalog", "*.json"))):
        name = os.path.splitext(os.path.basename(path))[0]
        r = read_json(path)
        r["name"] = name
        template = os.path.join(ROOT, "assets", "Templates", name + ".json")
        r["ports"], r["inputs"] = 1, 0
        if r.get("BuildTemplate") and os.path.exists(template):
            t = read_json(template)
            for c in t.get("components", []):
                if "waterWheel" in c:
                    r["wheels"] = len(c["waterWheel"])
                if "OutputCableConnector" in c:
                    r["ports"] = max(1, len(c["OutputCableConnector"]))
                if "InputCableConnector" in c:
                    r["inputs"] = len(c["InputCableConnector"])
        records[name] = r
    with open(os.path.join(ROOT, "src", "core", "GameManager.cpp"), encoding="utf-8") as f:
        cpp = f.read()
    tech = {}
    for base, percent, level, name in re.findall(r"\{([\d.]+)f, ([\d.]+)f, (\d+)\},\s*// (\w+)", cpp):
        tech[name] = float(base)
    with open(os.path.join(ROOT, "src", "core", "GameManager.h"), encoding="utf-8") as f:
        header = f.read()

    def factors(field):
        m = re.search(field + r" = \{([^}]*)\}", header)
        return [float(x.strip().rstrip("f")) for x in m.group(1).split(",")]

    scale, wear = factors("kLevelProduction"), factors("kLevelWear")
    shop = None

    def find(node):
        nonlocal shop
        if isinstance(node, dict):
            if node.get("type") == "SO_UI_Research":
                shop = node
            for v in node.values():
                find(v)
        elif isinstance(node, list):
            for v in node:
                find(v)

    find(read_json(os.path.join(ROOT, "assets", "Templates", "UI", "WindowManager.json")))
    tech["fuel"] = load_fuel()
    return records, tech, scale, wear, shop["unlockPrices"]


def load_fuel():
    """The harbor's price a unit, the steam furnace's loads and ticks, and the nuclear plant's step."""
    def source(name):
        with open(os.path.join(ROOT, "src", "harbor", name), encoding="utf-8") as f:
            return f.read()

    def numbers(text, field):
        m = re.search(field + r"\{([^}]*)\}", text)
        return [int(x) for x in m.group(1).split(",")]

    porto, furnace, nuclear = source("Porto.h"), source("FurnaceTechnology.h"), source("NuclearTechnology.h")
    loads = re.search(r"kLoad = (\d+), kBigLoad = (\d+)", furnace)
    return {
        "price": numbers(porto, r"kUnitPrice"),
        "ticks": numbers(furnace, r"tickCountPerFuelUnit"),
        "load": int(loads.group(1)), "big_load": int(loads.group(2)),
        "nuclear_ticks": int(re.search(r"kTickCountPerFuelUnit = (\d+)", nuclear).group(1)),
    }


class Game:
    def __init__(self, records, tech, scale, wear, prices, fps, land=60, nuclear_step=NUCLEAR_STEP):
        self.records, self.tech, self.scale, self.wear, self.prices, self.fps = records, tech, scale, wear, prices, fps
        self.land = land
        self.nuclear_step = nuclear_step
        self.dam_wheels = 0  # wheels installed on the valley's dam (0: no dam)
        self.t = 0.0
        self.money, self.research, self.level = 20000.0, 0.0, 0
        self.upgrades = {k: 0 for k in TYPES}  # levels bought
        self.percent = {k: 1.0 for k in TYPES}
        self.owned = {}  # (record, map) -> count
        self.autorepair = set()
        self.heliport = False
        self.log = []
        self.level_times = {}
        self.purchases = 0
        self.gaps = []
        self.last_buy = 0.0

    # The game's numbers ------------------------------------------------------------------------------
    def production(self, rec):
        t = rec["EnergyType"]
        p = self.tech[t] * self.percent[t] ** self.upgrades[t]
        return p * self.scale[LEVELS.index(rec["Level"])]

    def central_cap(self):
        return self.tech["ElectricCentral"] * self.percent["ElectricCentral"] ** self.upgrades["ElectricCentral"]

    def mean_output(self, rec, day_now=None):
        t, p = rec["EnergyType"], self.production(rec)
        if t == "Solar":
            return p * (0.5 if day_now is None else (1.0 if day_now else 0.0))
        if t == "Eolic":
            return p * WIND_MEAN / 50.0
        if t == "Nuclear":
            return p * self.nuclear_step
        if rec["name"] == DAM:
            return p * max(self.dam_wheels, 1) * (DAM_FILL_MEAN + 0.1)
        return p

    def fuel_per_tick(self, rec):
        """Money a tick the building's fuel costs while it runs (nothing for a building that burns none)."""
        fuel, t = self.tech["fuel"], rec["EnergyType"]
        if t == "Steam":
            load = fuel["big_load"] if rec["Level"] == "Big" else fuel["load"]
            return min(load / ticks * price for ticks, price in zip(fuel["ticks"][:3], fuel["price"][:3]))
        if t == "Nuclear":
            f = self.nuclear_step
            return f / (fuel["nuclear_ticks"] + f // 4) * fuel["price"][3] if f > 0 else 0.0
        return 0.0

    def port_peak(self, rec):
        p = self.production(rec) * (self.nuclear_step if rec["EnergyType"] == "Nuclear" else 1)
        if rec["name"] == DAM:
            p *= max(self.dam_wheels, 1) * (DAM_FILL_TOP + 0.1)
        return p * (WIND_TOP / 50.0 if rec["EnergyType"] == "Eolic" else 1.0) / rec["ports"]

    def unlocked(self, kind=None):
        for r in self.records.values():
            if r.get("UnlockLevel", 0) > self.level:
                continue
            if kind and r["type"] != kind:
                continue
            yield r

    def buildings(self):
        return 2 + sum(self.owned.values())

    def tick_seconds(self, n=None):
        return 0.99 + 3.0 * (self.buildings() if n is None else n) / self.fps

    def maps(self):
        return [1, 2] if self.heliport else [1]

    def on_map(self, rec, m):
        return rec.get("map%d" % m, True)

    # Rates per real second --------------------------------------------------------------------------
    def per_tick(self, owned=None, day_now=None):
        owned = self.owned if owned is None else owned
        money = research = 0.0
        for m in self.maps():
            out = 0.0
            for (name, mm), n in owned.items():
                if mm != m or n == 0:
                    continue
                r = self.records[name]
                if r["EnergyType"] in PRODUCERS:
                    out += n * self.mean_output(r, day_now)
                    money -= n * self.fuel_per_tick(r)
            money += min(out, self.central_cap())
        for (name, mm), n in owned.items():
            r = self.records[name]
            if r["EnergyType"] == "ResearchCenter":
                research += n * self.production(r)
            if r["EnergyType"] not in ("ResearchCenter", "None"):
                f = self.wear[LEVELS.index(r["Level"])]
                per_point = 1.0 if name in self.autorepair else r["price"] / 100.0
                money -= n * 0.2 * f * per_point
        return money, research

    def rates(self, owned=None):
        m, r = self.per_tick(owned)
        n = 2 + sum((self.owned if owned is None else owned).values())
        t = self.tick_seconds(n)
        return m / t, r / t

    # What a purchase needs --------------------------------------------------------------------------
    def grid_for(self, m, added, owned):
        """Transformers to buy on map m so that every cable of the map's producers, and of `added` (a
        producer record, or None), has a place: each transformer takes one cable an input port, and the
        peaks of its cables (solar by day, wind at its usual top) within its capacity. The cables are
        packed largest first, each into the transformer it fills best; None when a cable fits no
        transformer unlocked."""
        cables, bins = [], []  # bins: [room, free inputs]
        for (name, mm), n in owned.items():
            if mm != m or n == 0:
                continue
            r = self.records[name]
            if r["EnergyType"] == "Transformator":
                bins += [[self.production(r), r["inputs"]] for _ in range(n)]
            elif r["EnergyType"] in PRODUCERS:
                cables += [self.port_peak(r)] * (n * r["ports"])
        if added is not None:
            cables += [self.port_peak(added)] * added["ports"]
        tiers = [r for r in self.unlocked("SO_Build") if r["EnergyType"] == "Transformator" and r.get("BuildTemplate")
                 and self.on_map(r, m) and r["inputs"] > 0]
        bought = []
        for cable in sorted(cables, reverse=True):
            fits = [b for b in bins if b[1] > 0 and b[0] >= cable - 1e-9]
            if not fits:
                able = [r for r in tiers if self.production(r) >= cable - 1e-9]
                if not able:
                    return None
                best = min(able, key=lambda r: (r["price"] + 2000.0) / self.production(r))
                bought.append(best["name"])
                bins.append([self.production(best), best["inputs"]])
                fits = [bins[-1]]
            b = min(fits, key=lambda b: b[0])
            b[0] -= cable
            b[1] -= 1
        return bought

    def candidates(self):
        out = []
        for r in self.unlocked("SO_Build"):
            if not r.get("BuildTemplate") or r["price"] <= 0:
                continue
            t = r["EnergyType"]
            if r["name"] == DAM and self.dam_wheels > 0:
                continue  # one dam on the river
            if t in PRODUCERS:
                for m in self.maps():
                    if not self.on_map(r, m):
                        continue
                    grid = self.grid_for(m, r, self.owned)
                    if grid is None:
                        continue
                    items = [(r["name"], m)] + [(g, m) for g in grid]
                    out.append(("build", items, sum(self.records[n]["price"] for n, _ in items)))
            elif t == "ResearchCenter":
                for m in self.maps():
                    out.append(("build", [(r["name"], m)], r["price"]))
            elif r["name"] == "Heliporto" and not self.heliport:
                out.append(("heliport", [], r["price"]))
        dam = self.records.get(DAM)
        if dam and 0 < self.dam_wheels < dam.get("wheels", 1):
            out.append(("wheel", [DAM], dam["price"] / 2))  # a further wheel costs half the dam
        for r in self.unlocked("SO_Upgrade"):
            t = r["Upgrade"]
            if t == "None" or t == "Transformator":
                continue
            out.append(("upgrade", [r["name"]], r["price"] * 2 ** self.upgrades[t]))
        return out

    def group(self, rec):
        t = rec["EnergyType"]
        return "producer" if t in PRODUCERS else t

    def value(self, rec):
        if rec["name"] == DAM:  # what it comes to with every wheel
            return self.production(rec) * rec.get("wheels", 1) * (DAM_FILL_MEAN + 0.1)
        return self.production(rec) if rec["EnergyType"] != "Solar" else self.production(rec) / 2

    def make_room(self, owned, m, name):
        """Pulls down the weakest building of name's kind on a full map m; False when nothing weaker stands."""
        if sum(n for (_, mm), n in owned.items() if mm == m) < self.land:
            return True
        rec = self.records[name]
        weaker = [(self.value(self.records[k]), k) for (k, mm), n in owned.items()
                  if mm == m and n > 0 and self.group(self.records[k]) == self.group(rec)
                  and self.value(self.records[k]) < self.value(rec)]
        if not weaker:
            return False
        _, k = min(weaker)
        owned[(k, m)] -= 1
        return True

    def apply(self, cand, owned=None):
        """The owned buildings and technology after a candidate (state is restored by the caller); None
        when the map has no room for it."""
        kind, items, price = cand
        owned = dict(self.owned if owned is None else owned)
        if kind == "build":
            for name, m in items:
                if not self.make_room(owned, m, name):
                    return None
                owned[(name, m)] = owned.get((name, m), 0) + 1
                if name == DAM:
                    self.dam_wheels = 1  # a new dam comes with one wheel
        elif kind == "wheel":
            self.dam_wheels += 1
            for m in self.maps():
                for g in self.grid_for(m, None, owned) or []:
                    if not self.make_room(owned, m, g):
                        return None
                    owned[(g, m)] = owned.get((g, m), 0) + 1
        elif kind == "upgrade":
            r = self.records[items[0]]
            t = r["Upgrade"]
            self.upgrades[t] += 1
            self.percent[t] = 1 + r["Percentage"] / 100.0
            # Upgrades that raise production bring the transformers they need.
            if t in PRODUCERS:
                for m in self.maps():
                    grid = self.grid_for(m, None, owned) or []
                    for g in grid:
                        if not self.make_room(owned, m, g):
                            return None
                        owned[(g, m)] = owned.get((g, m), 0) + 1
        elif kind == "heliport":
            owned[("Heliporto", 1)] = 1
        return owned

    def evaluate(self, cand):
        kind, items, price = cand
        saved = (dict(self.upgrades), dict(self.percent), self.heliport, self.dam_wheels)
        owned = self.apply(cand)
        if owned is None:
            self.upgrades, self.percent, self.heliport, self.dam_wheels = saved
            return math.inf
        if kind == "heliport":
            self.heliport = True
        extra_grid = sum(self.records[n]["price"] for (n, m), c in owned.items() for _ in
                         range(c - self.owned.get((n, m), 0)) if self.records[n]["EnergyType"] == "Transformator") \
            if kind in ("upgrade", "wheel") else 0
        m1, r1 = self.rates(owned)
        best_e = self.research_efficiency(owned)
        self.upgrades, self.percent, self.heliport, self.dam_wheels = saved
        m0, r0 = self.rates()
        total = price + extra_grid
        wait = max(0.0, (total - self.money) / m0) if m0 > 0 else (0.0 if total <= self.money else math.inf)
        return wait + self.time_to_level(r1, m1, best_e, wait, r0)

    def research_efficiency(self, owned):
        best = 0.0
        m, r = self.rates(owned)
        for rec in self.unlocked("SO_Build"):
            if rec["EnergyType"] == "ResearchCenter" and rec.get("BuildTemplate"):
                o = dict(owned)
                o[(rec["name"], 1)] = o.get((rec["name"], 1), 0) + 1
                _, r2 = self.rates(o)
                best = max(best, (r2 - r) / rec["price"])
        return best

    def time_to_level(self, r, m, e, wait, r_before):
        if self.level >= len(self.prices):
            return 0.0
        need = self.prices[self.level] - self.research - r_before * wait
        if need <= 0:
            return 0.0
        a = e * max(m, 0.0)
        if a <= 0:
            return need / r if r > 0 else math.inf
        return (-r + math.sqrt(r * r + 2 * a * need)) / a

    # Playing ---------------------------------------------------------------------------------------
    def buy(self, cand):
        kind, items, price = cand
        if kind in ("upgrade", "wheel"):
            before = dict(self.owned)
            self.owned = self.apply(cand)
            added = sum(self.records[n]["price"] * max(0, c - before.get((n, m), 0)) for (n, m), c in self.owned.items())
            self.money -= price + added
        else:
            self.owned = self.apply(cand)
            if kind == "heliport":
                self.heliport = True
            self.money -= price
        self.purchases += 1
        self.gaps.append((self.level, self.t - self.last_buy))
        self.last_buy = self.t
        self.log.append((self.t, self.level, kind, items))

    def repairs(self):
        m, _ = self.per_tick()
        for (name, mm), n in list(self.owned.items()):
            r = self.records[name]
            if name in self.autorepair or r["EnergyType"] in ("ResearchCenter", "None") or n == 0:
                continue
            hand = n * 0.2 * self.wear[LEVELS.index(r["Level"])] * r["price"] / 100.0
            price = self.prices[min(r.get("UnlockLevel", 0) + 1, len(self.prices)) - 1] / 2.0
            if hand > 0.05 * max(m, 1.0) and self.research >= price:
                self.research -= price
                self.autorepair.add(name)
                self.log.append((self.t, self.level, "repair", [name]))

    def step(self):
        while self.level < len(self.prices) and self.research >= self.prices[self.level]:
            self.research -= self.prices[self.level]
            self.level += 1
            self.level_times[self.level] = self.t
            self.log.append((self.t, self.level, "level", []))
        if self.level >= len(self.prices):
            return False
        self.ticks = getattr(self, "ticks", 0) + 1
        # The player looks at the shop every few ticks.
        if self.ticks % 4 == 1:
            self.shop()
        # One tick.
        day_now = (self.t % DAY) < DAY / 2
        m, r = self.per_tick(day_now=day_now)
        self.money += m
        self.research += r
        self.t += self.tick_seconds()
        return True

    def shop(self):
        self.repairs()
        for _ in range(20):
            cands = self.candidates()
            if not cands:
                break
            scored = sorted((self.evaluate(c), i, c) for i, c in enumerate(cands))
            score, _, best = scored[0]
            if score == math.inf:
                break
            kind, items, price = best
            extra = 0
            if kind in ("upgrade", "wheel"):
                saved = (dict(self.upgrades), dict(self.percent), self.dam_wheels)
                after = self.apply(best)
                self.upgrades, self.percent, self.dam_wheels = saved
                if after is None:
                    break
                extra = sum(self.records[n]["price"] * max(0, c - self.owned.get((n, m), 0)) for (n, m), c in after.items())
            if price + extra > self.money:
                break
            self.buy(best)

    def play(self, hours, until_level=None):
        while self.t < hours * 3600 and self.step():
            if until_level is not None and self.level >= until_level:
                break
        return self


def fmt_time(s):
    if s is None:
        return "-"
    m = s / 60.0
    return "%dh%02d" % (m // 60, m % 60) if m >= 60 else "%.1f min" % m


def target(level):
    """The paced curve: log-linear between 5 min at level 1, 4 h at 8 and 34 h at 14."""
    points = sorted(TARGETS_MIN.items())
    for (l0, t0), (l1, t1) in zip(points, points[1:]):
        if l0 <= level <= l1:
            return 60 * t0 * (t1 / t0) ** ((level - l0) / (l1 - l0))
    return None


def report(game, out):
    out.write("| Level | Unlocks | Price (points) | Reached | Paced target | Purchases before it | Mean gap |\n")
    out.write("|---|---|---|---|---|---|---|\n")
    by_level = {}
    for r in game.records.values():
        if r["type"] == "SO_Build" and r.get("UnlockLevel", 0) > 0:
            by_level.setdefault(r["UnlockLevel"], []).append(r["EN_Name"])
    for level in range(1, len(game.prices) + 1):
        gaps = [g for l, g in game.gaps if l == level - 1]
        out.write("| %d | %s | %s | %s | %s | %d | %s |\n" % (
            level, ", ".join(sorted(by_level.get(level, []))) or "-", "{:,.0f}".format(game.prices[level - 1]),
            fmt_time(game.level_times.get(level)), fmt_time(target(level)), len(gaps),
            fmt_time(sum(gaps) / len(gaps)) if gaps else "-"))


def fuel_report(game, out):
    """What the fuel burners make and burn a tick at the table's values (no upgrades), and what one cable
    carries against the largest transformer."""
    fuel = game.tech["fuel"]
    grid = max(game.production(r) for r in game.records.values()
               if r["type"] == "SO_Build" and r["EnergyType"] == "Transformator" and r.get("BuildTemplate"))
    out.write("| Building | Setting | Makes a tick | Fuel a tick | Fuel share | A cable carries | Fits a %s grid |\n"
              % "{:,.0f}".format(grid))
    out.write("|---|---|---|---|---|---|---|\n")
    rows = []
    for r in sorted(game.records.values(), key=lambda r: r["price"]):
        if r["type"] != "SO_Build" or not r.get("BuildTemplate"):
            continue
        if r["EnergyType"] == "Steam":
            load = fuel["big_load"] if r["Level"] == "Big" else fuel["load"]
            rows.append((r, "%d units a load" % load, game.nuclear_step))
        elif r["EnergyType"] == "Nuclear":
            rows += [(r, "%d unit%s a step" % (f, "" if f == 1 else "s"), f) for f in (1, 2, 4, 8, 16)]
    saved = game.nuclear_step
    for r, setting, f in rows:
        game.nuclear_step = f
        makes, burns, cable = game.mean_output(r), game.fuel_per_tick(r), game.port_peak(r)
        out.write("| %s | %s | %s | %s | %.0f %% | %s | %s |\n" % (
            r["EN_Name"], setting, "{:,.0f}".format(makes), "{:,.0f}".format(burns), 100 * burns / makes,
            "{:,.0f}".format(cable), "yes" if cable <= grid + 1e-9 else "no"))
    game.nuclear_step = saved


def calibrate(records, tech, scale, wear, prices, fps, land, first=1):
    """Prices from level `first` on (the earlier ones kept); each at least 15 % above the one before."""
    prices = list(prices)
    for level in range(first, len(prices) + 1):
        lo = prices[level - 2] * 1.15 if level > 1 else 100.0
        hi = lo * 1000
        for _ in range(18):
            mid = math.sqrt(lo * hi)
            prices[level - 1] = mid
            g = Game(records, tech, scale, wear, prices[:level], fps, land).play(target(level) * 1.01 / 3600, level)
            t = g.level_times.get(level)
            if t is None or t > target(level):
                hi = mid
            else:
                lo = mid
        digits = 10 ** max(0, int(math.log10(lo)) - 1)
        prices[level - 1] = round(lo / digits) * digits
        print("level %d: %s" % (level, "{:,.0f}".format(prices[level - 1])), file=sys.stderr)
    return prices


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--hours", type=float, default=60)
    ap.add_argument("--fps", type=float, default=60)
    ap.add_argument("--land", type=int, default=60, help="buildings a map has room for")
    ap.add_argument("--log", action="store_true", help="print every purchase")
    ap.add_argument("--calibrate", action="store_true", help="print research prices on the paced curve")
    ap.add_argument("--from", dest="first", type=int, default=1, help="calibrate from this level on")
    ap.add_argument("--nuclear-step", type=int, default=NUCLEAR_STEP, help="fuel units the nuclear plant takes a step")
    ap.add_argument("--fuel", action="store_true", help="print what the fuel burners make and burn a tick, and exit")
    args = ap.parse_args()
    records, tech, scale, wear, prices = load_game()
    if args.calibrate:
        print(json.dumps([int(p) for p in calibrate(records, tech, scale, wear, prices, args.fps, args.land, args.first)]))
        return 0
    if args.fuel:
        fuel_report(Game(records, tech, scale, wear, prices, args.fps, args.land, args.nuclear_step), sys.stdout)
        return 0
    game = Game(records, tech, scale, wear, prices, args.fps, args.land, args.nuclear_step).play(args.hours)
    if args.log:
        for t, level, kind, items in game.log:
            print("%10s L%-2d %-8s %s" % (fmt_time(t), level, kind, ", ".join(i if isinstance(i, str) else "%s@%d" % i
                                                                             for i in items)))
    report(game, sys.stdout)
    print("\nAfter %s: %d buildings, a tick of %.2f s, money %s, research rate %.0f a tick." % (
        fmt_time(game.t), game.buildings(), game.tick_seconds(), "{:,.0f}".format(game.money),
        game.per_tick()[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
