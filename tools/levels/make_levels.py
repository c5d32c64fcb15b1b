#!/usr/bin/env python3
"""Makes the level templates assets/templates/Level4.json .. Level9.json.

    python3 tools/levels/make_levels.py            # writes the templates
    python3 tools/levels/make_levels.py --placements  # prints each level's placement and the
                                                    # paths the ground must lie flat along

A level is described below as the corners of its road, the enemies beside it (by distance along
the road), its helicopters, its road bomb and its switches (night, timer, cutscene). The road's
corners are rounded with arcs, every arc gets a speed zone, the destination stands 12 m before
the road's end. The same description gives the same files.
"""

import json
import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TEMPLATES = os.path.join(ROOT, "assets", "templates")

BEND_RADIUS = 24.0
ZONE_MARGIN = 9.0
DESTINATION_BEFORE_END = 12.0
ENEMY_OFFSET = 15.0

MODELS = ["Pickup", "Jeep", "Van"]


def spread(count, first, last):
    """Enemy cars evenly along the road from `first` to `last` metres, on alternate sides."""
    gap = (last - first) / (count - 1)
    return [(round(first + k * gap), 1 if k % 2 == 0 else -1, 150, MODELS[k % 3])
            for k in range(count)]


# Each enemy car: (distance along the road, side: 1 right or -1 left, how far it drives, model).
# Each helicopter: (distance along the road, side, circle radius).
LEVELS = {
    4: dict(
        origin=(-600, 0, 1000),
        objective="Take the VIP across the plain to the fuel depot.",
        corners=[(0, 0), (0, 180), (110, 290), (110, 450), (20, 540), (20, 660)],
        health=330,
        heli_health=198,
        cars=spread(7, 160, 570),
        helis=[(380, -1, 28)],
        bomb=300,
        scenery=dict(models=[("Barn", 3), ("Silo", 2), ("House", 2), ("WaterTower", 1),
                             ("TreeBroadleaf", 5), ("RockRound", 1), ("RockFlat", 1)],
                     count=60),
    ),
    5: dict(
        origin=(-200, 0, 1000),
        objective="Get the VIP over the river bridge before the time runs out.",
        corners=[(0, 0), (0, 160), (-100, 260), (-100, 420), (40, 520), (40, 700)],
        health=360,
        heli_health=216,
        cars=spread(8, 150, 640),
        helis=[(330, 1, 28)],
        timer=90,
        scenery=dict(models=[("House", 5), ("Shop", 3), ("Flats", 1), ("WaterTower", 1),
                             ("TreeBroadleaf", 4), ("TreePine", 1)],
                     count=80),
    ),
    6: dict(
        origin=(200, 0, 1000),
        objective="Bring the VIP through the pass to the border post.",
        corners=[(0, 0), (0, 200), (120, 300), (120, 440), (-20, 560), (-20, 720)],
        health=360,
        heli_health=216,
        cars=spread(8, 260, 720),
        helis=[(360, -1, 28), (580, 1, 30)],
        bomb=480,
        cutscene=8,
        scenery=dict(models=[("TreePine", 6), ("RockRound", 3), ("RockFlat", 3), ("House", 1),
                             ("Barn", 1)],
                     count=70),
    ),
    7: dict(
        origin=(600, 0, 1000),
        objective="Move the VIP under cover of night to the harbour.",
        corners=[(0, 0), (0, 160), (-100, 260), (-100, 380), (20, 470), (20, 560), (-50, 630),
                 (-50, 710)],
        health=400,
        heli_health=240,
        cars=spread(9, 160, 700),
        helis=[(290, 1, 28), (560, -1, 30)],
        night=True,
        scenery=dict(models=[("TreePine", 6), ("Flats", 2), ("Shop", 2), ("WaterTower", 1),
                             ("RockRound", 1)],
                     count=70),
    ),
    8: dict(
        origin=(1000, 0, 1000),
        objective="Break through the roadblocks and get the VIP to the airstrip.",
        corners=[(0, 0), (0, 170), (110, 270), (110, 390), (0, 490), (0, 580), (80, 660),
                 (80, 740)],
        health=380,
        heli_health=228,
        cars=spread(10, 170, 800),
        helis=[(310, -1, 28), (600, 1, 30)],
        bomb=480,
        scenery=dict(models=[("Silo", 2), ("WaterTower", 2), ("Barn", 2), ("Shop", 2),
                             ("TreeBroadleaf", 3), ("RockFlat", 2), ("RockRound", 1)],
                     count=60),
    ),
    9: dict(
        origin=(1400, 0, 1000),
        objective="Last run: take the VIP through the night to the capital.",
        corners=[(0, 0), (0, 230), (-110, 330), (-110, 450), (10, 550), (10, 640), (-70, 720),
                 (-70, 800)],
        health=360,
        heli_health=216,
        cars=spread(9, 240, 860),
        helis=[(380, 1, 28), (580, -1, 30), (760, 1, 28)],
        bomb=440,
        night=True,
        cutscene=8,
        scenery=dict(models=[("TreePine", 7), ("Flats", 2), ("House", 2), ("Shop", 1),
                             ("RockRound", 1)],
                     count=80),
    ),
}


def r1(v):
    return round(v, 1)


# [SECTION] The road


def rounded_path(corners):
    """The corners with every inner one replaced by an arc of BEND_RADIUS, and the arcs."""
    points = [corners[0]]
    arcs = []
    for i in range(1, len(corners) - 1):
        a, b, c = corners[i - 1], corners[i], corners[i + 1]
        din = unit((b[0] - a[0], b[1] - a[1]))
        dout = unit((c[0] - b[0], c[1] - b[1]))
        turn = math.atan2(din[0] * dout[1] - din[1] * dout[0], din[0] * dout[0] + din[1] * dout[1])
        cut = BEND_RADIUS * math.tan(abs(turn) / 2)
        start = (b[0] - din[0] * cut, b[1] - din[1] * cut)
        # The centre lies to the side the road turns to.
        side = 1 if turn > 0 else -1
        normal = (-din[1] * side, din[0] * side)
        centre = (start[0] + normal[0] * BEND_RADIUS, start[1] + normal[1] * BEND_RADIUS)
        steps = max(3, int(math.degrees(abs(turn)) / 9))
        arc = []
        a0 = math.atan2(start[1] - centre[1], start[0] - centre[0])
        for s in range(steps + 1):
            ang = a0 + turn * s / steps
            arc.append((centre[0] + BEND_RADIUS * math.cos(ang),
                        centre[1] + BEND_RADIUS * math.sin(ang)))
        points.extend(arc)
        arcs.append(arc)
    points.append(corners[-1])
    return points, arcs


def unit(v):
    n = math.hypot(v[0], v[1])
    return (v[0] / n, v[1] / n)


def length(points):
    return sum(math.dist(points[i], points[i + 1]) for i in range(len(points) - 1))


def along(points, s):
    """The point at distance s along the polyline and the heading there."""
    for i in range(len(points) - 1):
        seg = math.dist(points[i], points[i + 1])
        if s <= seg or i == len(points) - 2:
            t = min(1.0, s / seg) if seg > 0 else 0.0
            p = (points[i][0] + (points[i + 1][0] - points[i][0]) * t,
                 points[i][1] + (points[i + 1][1] - points[i][1]) * t)
            return p, unit((points[i + 1][0] - points[i][0], points[i + 1][1] - points[i][1]))
        s -= seg
    raise ValueError("empty path")


def heading(d):
    """The rotation about Y that turns +Z to the direction d."""
    return r1(math.degrees(math.atan2(d[0], d[1])))


def right_of(d):
    return (d[1], -d[0])


def xyz(p, y=0.0):
    return [r1(p[0]), y, r1(p[1])]


# [SECTION] The objects


def speed_zones(arcs):
    zones = []
    for n, arc in enumerate(arcs, 1):
        xs = [p[0] for p in arc]
        zs = [p[1] for p in arc]
        size = [r1(max(xs) - min(xs) + 2 * ZONE_MARGIN), 6.0,
                r1(max(zs) - min(zs) + 2 * ZONE_MARGIN)]
        centre = ((max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2)
        zones.append({"id": f"turn{n}", "name": f"SpeedZone{n}",
                      "transform": {"position": xyz(centre, 2.0)},
                      "components": [{"kind": "BoxCollider", "isTrigger": True, "size": size},
                                     {"kind": "SpeedManager"}]})
    for a in range(len(zones)):
        for b in range(a + 1, len(zones)):
            pa, sa = zones[a]["transform"]["position"], zones[a]["components"][0]["size"]
            pb, sb = zones[b]["transform"]["position"], zones[b]["components"][0]["size"]
            apart_x = abs(pa[0] - pb[0]) >= (sa[0] + sb[0]) / 2
            apart_z = abs(pa[2] - pb[2]) >= (sa[2] + sb[2]) / 2
            if not (apart_x or apart_z):
                raise SystemExit(f"speed zones {a + 1} and {b + 1} overlap")
    return zones


def destination(points):
    """The trigger across the road and the gate straddling it, at the same place and turn."""
    p, d = along(points, length(points) - DESTINATION_BEFORE_END)
    return [
        {"id": "destination", "name": "Destination", "tag": "Destination",
         "transform": {"position": xyz(p, 2.0), "rotation": [0, heading(d), 0]},
         "components": [{"kind": "BoxCollider", "isTrigger": True, "size": [12, 6, 6]},
                        {"kind": "Destination"}]},
        {"id": "gate", "name": "DestinationGate",
         "transform": {"position": xyz(p), "rotation": [0, heading(d), 0]},
         "components": [{"kind": "ModelRenderer", "model": "@model/CheckpointGate"}]},
    ]


# [SECTION] The scenery


SCENERY_GROUND = "#ground2:Terrain"
SCENERY_PARTS = ("scatter", "fences", "poles")
# Trees and rocks stand turned any way; buildings turn their fronts to the road.
UNTURNED = ("TreeBroadleaf", "TreePine", "RockRound", "RockFlat")


def scenery(n, plan):
    """A scatter beside the road, clear of every enemy's track, a fence row on the right and a
    row of poles on the left; their ground is the scene's, set by the placement."""
    look = plan["scenery"]

    def avoid(track_clearance):
        tracks = [{"path": "#enemyPath:PathContainer", "clearance": 6}]
        return tracks + [{"path": f"#e{i}Path:PathContainer", "clearance": track_clearance}
                         for i in range(1, len(plan["cars"]) + 1)]

    models = [dict({"model": f"@model/{name}", "weight": weight},
                   **({"faceRoad": False} if name in UNTURNED else {}))
              for name, weight in look["models"]]
    common = {"kind": "ScenerySpread", "paths": ["#path:PathContainer"]}
    # An enemy's track runs beside the road, 15 m off it: a row at 9.5 m passes between the two,
    # clear of a car's side, so only the scatter keeps the wider berth.
    scatter = dict(common, avoid=avoid(6), mode="Scatter", models=models, clearance=12,
                   count=look["count"], near=look.get("near", 26), far=look.get("far", 80),
                   seed=n * 100 + 1, scaleJitter=0.2, yawJitter=10)
    fences = dict(common, avoid=avoid(3), mode="Row", models=[{"model": "@model/Fence"}],
                  sides="Right", spacing=4, offset=9.5, seed=n * 100 + 2, yawJitter=2)
    poles = dict(common, avoid=avoid(3), mode="Row", models=[{"model": "@model/Pole"}],
                 sides="Left", spacing=32, offset=7, seed=n * 100 + 3, yawJitter=4)
    return {"id": "scenery", "name": "Scenery", "children": [
        {"id": oid, "name": oid.capitalize(), "components": [part]}
        for oid, part in zip(SCENERY_PARTS, (scatter, fences, poles))]}


def enemy_car(n, points, plan, health):
    s, side, run, model = plan
    total = length(points)
    route = []
    for k in range(0, int(run) + 1, 15):
        p, d = along(points, min(s + k, total))
        r = right_of(d)
        route.append((p[0] + r[0] * side * ENEMY_OFFSET, p[1] + r[1] * side * ENEMY_OFFSET))
    first = unit((route[1][0] - route[0][0], route[1][1] - route[0][1]))
    return [
        {"id": f"e{n}Path", "name": f"EnemyCar{n}Path",
         "components": [{"kind": "PathContainer", "points": [xyz(p) for p in route]}]},
        {"id": f"e{n}", "name": f"EnemyCar{n}", "template": "@template/EnemyCar",
         "transform": {"position": xyz(route[0]), "rotation": [0, heading(first), 0]},
         "overrides": {":ModelRenderer": {"model": f"@model/{model}"},
                       ":Enemy": {"health": health},
                       ":PathMover": {"path": f"#e{n}Path:PathContainer"}}},
    ]


def helicopter(n, points, plan, health):
    s, side, radius = plan
    p, d = along(points, s)
    r = right_of(d)
    centre = (p[0] + r[0] * side * 20, p[1] + r[1] * side * 20)
    ring = [(centre[0] + radius * math.sin(2 * math.pi * k / 10),
             centre[1] + radius * math.cos(2 * math.pi * k / 10)) for k in range(10)]
    return [
        {"id": f"h{n}Path", "name": f"Helicopter{n}Path",
         "components": [{"kind": "PathContainer", "points": [xyz(q, 22) for q in ring],
                         "closed": True}]},
        {"id": f"h{n}", "name": f"Helicopter{n}", "template": "@template/Helicopter",
         "transform": {"position": xyz(ring[0], 22)},
         "overrides": {":Helicopter": {"health": health},
                       ":PathMover": {"path": f"#h{n}Path:PathContainer", "speed": 12}}},
    ]


def particles(oid, name, burst, size, colour, material, loop=False, rate=0):
    return {"id": oid, "name": name, "active": False,
            "components": [{"kind": "ParticleSystem", "loop": loop, "duration": 1.0,
                            "emissionRate": rate, "burst": burst, "startLifetime": 1.0,
                            "startSize": size, "startSpeed": 6, "startColour": colour,
                            "maxParticles": 60, "material": material}]}


def road_bomb(points, s):
    p, d = along(points, s)
    return {"id": "bomb", "name": "RoadBomb",
            "transform": {"position": xyz(p, 1.0), "rotation": [0, heading(d), 0]},
            "components": [
                {"kind": "ModelRenderer", "model": "@model/RoadBomb"},
                {"kind": "BoxCollider", "isTrigger": True, "size": [9, 4, 2]},
                {"kind": "AudioSource", "volume": 1},
                {"kind": "Bomb", "Tag": "FirstCar", "blast_effect": "#bombBlast",
                 "ExplosionClip": "@clip/Explosion", "Explosion_Sound": "#bomb:AudioSource",
                 "Explosion_effect": "#bombExplosion", "fire_effect": "#bombFire", "y": 0}],
            "children": [
                particles("bombBlast", "Blast", 50, 3, "#ffc040ff", "@material/Explosion"),
                particles("bombExplosion", "Explosion", 40, 4, "#ffa020ff", "@material/Explosion"),
                particles("bombFire", "Fire", 0, 1.5, "#ff6010ff", "@material/Fire", True, 20)]}


def night():
    return {"id": "night", "name": "Night",
            "children": [
                {"name": "Moon", "transform": {"rotation": [40, -60, 0]},
                 "components": [{"kind": "Light", "colour": [0.55, 0.62, 0.85],
                                 "intensity": 0.35}]},
                {"name": "NightSky",
                 "components": [{"kind": "Sky", "mode": "Night", "fogStart": 60,
                                 "fogEnd": 320}]}]}


def timer(seconds):
    """The countdown's canvas, its text kept on the screen's safe area as the HUD's controls are."""
    text = {"id": "timerText", "name": "TimerText", "layer": 5,
            "components": [
                {"kind": "UiRect", "minAnchor": [0.5, 1], "maxAnchor": [0.5, 1],
                 "size": [220, 70], "pivot": [0.5, 1], "position": [0, -20]},
                {"kind": "Text", "text": "", "fontSize": 44, "colour": "#ffd040",
                 "alignment": "Centre"}]}
    return {"id": "timer", "name": "Timer", "active": False, "layer": 5,
            "components": [{"kind": "Canvas", "mode": "Screen", "sortOrder": 0},
                           {"kind": "TimerScript"},
                           {"kind": "LevelTimer", "seconds": seconds, "text": "#timerText:Text"}],
            "children": [
                {"id": "timerSafe", "name": "SafeArea", "layer": 5,
                 "components": [{"kind": "UiRect", "minAnchor": [0, 0], "maxAnchor": [1, 1],
                                 "size": [0, 0]},
                                {"kind": "SafeAera"}],
                 "children": [text]}]}


def cutscene_camera():
    return {"id": "cutsceneCamera", "name": "CutsceneCamera", "active": False,
            "transform": {"position": [-30, 25, -40], "rotation": [25, 35, 0]},
            "components": [{"kind": "Camera", "fieldOfView": 55, "farClip": 2000, "depth": 1}]}


def cutscene_timeline(n, points, seconds):
    mid, _ = along(points, length(points) * 0.4)
    far, _ = along(points, length(points) * 0.8)
    return {"length": seconds, "tracks": [
        {"target": "CutsceneCamera", "kind": "activation",
         "keys": [{"time": 0, "active": True}, {"time": seconds, "active": False}]},
        {"target": "CutsceneCamera", "kind": "transform",
         "keys": [{"time": 0, "position": [-30, 25, -40], "rotation": [25, 35, 0]},
                  {"time": seconds / 2, "position": [r1(mid[0] + 40), 30, r1(mid[1] - 30)],
                   "rotation": [30, -40, 0]},
                  {"time": seconds, "position": [r1(far[0] - 40), 45, r1(far[1] - 60)],
                   "rotation": [35, 30, 0]}]}]}


def level_template(n, plan):
    points, arcs = rounded_path(plan["corners"])
    model = {"kind": "LevelModel_Handler", "primaryObjective": plan["objective"],
             "secondaryObjectives": [], "containsCutScene": "cutscene" in plan,
             "cutSceneDuration": plan.get("cutscene", 0), "timeAloted": plan.get("timer", 0),
             "timerScript": "#timer:TimerScript" if "timer" in plan else None,
             "isTimeOn": "timer" in plan, "spawnPoint": "#spawn"}
    components = [model]
    if "cutscene" in plan:
        components.append({"kind": "TimelinePlayer", "timeline": f"@timeline/Level{n}Intro",
                           "bindings": ["#cutsceneCamera"], "playOnActivate": True, "delay": 7})
    if plan.get("night"):
        components.append({"kind": "CollosionEvents"})
    start_dir = unit((points[1][0] - points[0][0], points[1][1] - points[0][1]))
    children = [
        {"id": "path", "name": "Path",
         "components": [{"kind": "PathContainer", "points": [xyz(p) for p in points]}]},
        {"id": "road", "name": "Road",
         "components": [{"kind": "MeshRenderer", "mesh": "@mesh/plane",
                         "material": "@material/Road"},
                        {"kind": "RoadRibbon", "path": "#path:PathContainer", "width": 9,
                         "segmentLength": 2, "lift": 0.05, "shoulder": 1.5}]},
        {"id": "spawn", "name": "SpawnPoint",
         "transform": {"position": xyz(points[0]), "rotation": [0, heading(start_dir), 0]}},
    ]
    children += speed_zones(arcs)
    children += destination(points)
    enemy_path = [along(points, length(points) - 14)[0], along(points, length(points) / 2)[0],
                  points[0]]
    children.append({"id": "enemyPath", "name": "EnemyPath",
                     "components": [{"kind": "PathContainer",
                                     "points": [xyz((p[0] - 14, p[1])) for p in enemy_path]}]})
    for i, car in enumerate(plan["cars"], 1):
        children += enemy_car(i, points, car, plan["health"])
    for i, heli in enumerate(plan.get("helis", []), 1):
        children += helicopter(i, points, heli, plan["heli_health"])
    if "bomb" in plan:
        children.append(road_bomb(points, plan["bomb"]))
    if plan.get("night"):
        children.append(night())
    if "timer" in plan:
        children.append(timer(plan["timer"]))
    if "cutscene" in plan:
        children.append(cutscene_camera())
    children.append(scenery(n, plan))
    template = {"id": f"level{n}", "name": f"Level{n}", "components": components,
                "children": children}
    return template, points


# [SECTION] What the scene adds: the placement with its references out of the level


def placement(n, plan):
    overrides = {}
    _, arcs = rounded_path(plan["corners"])
    for z in range(1, len(arcs) + 1):
        overrides[f"turn{z}:SpeedManager"] = {"Convey": "#convoy:Convey"}
    overrides["destination:Destination"] = {"Convey": "#convoy:Convey"}
    for part in SCENERY_PARTS:
        overrides[f"{part}:ScenerySpread"] = {"ground": SCENERY_GROUND}
    for i in range(1, len(plan["cars"]) + 1):
        overrides[f"e{i}:Enemy"] = {"target": "#vipCar"}
    if "bomb" in plan:
        overrides["bomb:Bomb"] = {"Tyres": [f"#leadCarWheel{w}" for w in range(1, 5)],
                                  "sp": "#leadCar:PathMover"}
    if "cutscene" in plan:
        overrides[":TimelinePlayer"] = {
            "finished": [{"target": "#skipButton", "call": "setActive", "args": [False]}]}
    if plan.get("night"):
        overrides[":CollosionEvents"] = {"enable": [
            {"target": "#daySun", "call": "setActive", "args": [False]},
            {"target": "#daySky", "call": "setActive", "args": [False]},
            {"target": "#gameplay:GameplayScript_Handler", "call": "ThermalEffect"}]}
    if "timer" in plan:
        overrides["timer:LevelTimer"] = {"timeUp": [
            {"target": "#gameplay:GameplayScript_Handler",
             "call": "levelFail_CompleteStatusEvent", "args": [False]}]}
    return {"id": f"level{n}", "template": f"@template/Level{n}", "active": False,
            "transform": {"position": list(plan["origin"])}, "overrides": overrides}


def flat_paths(n, plan):
    paths = [f"#level{n}/path:PathContainer"]
    paths += [f"#level{n}/e{i}Path:PathContainer" for i in range(1, len(plan["cars"]) + 1)]
    return paths


def dump_object(o, indent):
    """An object on a line of its own keys, a component a line, its children below it."""
    pad = " " * indent
    own = ", ".join(f"{json.dumps(k)}: {json.dumps(v)}" for k, v in o.items()
                    if k not in ("components", "children"))
    lines = [pad + "{ " + own]
    for key in ("components", "children"):
        if key not in o:
            continue
        lines[-1] += ","
        if key == "components":
            items = [pad + "    " + json.dumps(c) for c in o[key]]
        else:
            items = [dump_object(c, indent + 4) for c in o[key]]
        lines.append(f'{pad}  "{key}": [\n' + ",\n".join(items) + " ]")
    return "\n".join(lines) + " }"


def dump(value):
    if "tracks" in value:
        return json.dumps(value, indent=1) + "\n"
    return dump_object(value, 0) + "\n"


def main():
    if "--placements" in sys.argv:
        for n, plan in LEVELS.items():
            print(json.dumps(placement(n, plan)))
        print(json.dumps([p for n, plan in LEVELS.items() for p in flat_paths(n, plan)]))
        return
    for n, plan in LEVELS.items():
        template, points = level_template(n, plan)
        with open(os.path.join(TEMPLATES, f"Level{n}.json"), "w") as out:
            out.write(dump(template))
        if "cutscene" in plan:
            timeline = cutscene_timeline(n, points, plan["cutscene"])
            with open(os.path.join(ROOT, "assets", "timelines", f"Level{n}Intro.json"), "w") as out:
                out.write(dump(timeline))
        print(f"Level{n}: road {length(points):.0f} m, {len(plan['cars'])} cars, "
              f"{len(plan.get('helis', []))} helicopters")


if __name__ == "__main__":
    main()
