#!/usr/bin/env python3
"""Writes the benchmark scenes assets/scenes/bench-heavy.json and bench-light.json.

Each is the gameplay scene's frame (controller, convoy with the gun camera, HUD and dialogs, the
practice level at index 0) with one generated level at index 1 of the controller's `Levels`, the
load of bench/README.md: a convoy on a closed 50-point route of about 2,200 units, enemy cars
each on its own short looped path beside the route, helicopters circling above it, 80
buildings, the gun reaching 500 units for 5 a hit with tracers of 1 s, and a VIP whose health of
1,000,000 outlives the run. Run it from the source tree after changing the gameplay scene:

    bench/make_bench_scenes.py
"""
import json
import math
import random
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCENES = ROOT / "assets" / "scenes"

ROUTE_POINTS = 50
ROUTE_RADIUS = 320.0
BUILDINGS = 80
VIP_HEALTH = 1_000_000
SEED = 20261223
# Detection volumes (layer 2) watch for the convoy alone (moved to layer 1): not for each other,
# nor for the enemies' hulls (layer 3), nor for the buildings and the level's other solids (layer 0).
CONVOY_LAYER = 1
CONVOY_CARS = ("leadCar", "vipCar", "lastCar")
PHYSICS_LAYERS = {"id": "physicsLayers", "name": "PhysicsLayers",
                  "components": [{"kind": "PhysicsLayers", "ignoredPairs": [[2, 2], [2, 3], [0, 2]]}]}


def route():
    pts = []
    for i in range(ROUTE_POINTS):
        a = 2 * math.pi * i / ROUTE_POINTS
        r = ROUTE_RADIUS + 40.0 * math.sin(3.0 * a) + 25.0 * math.cos(7.0 * a)
        pts.append((r * math.cos(a), 0.0, r * math.sin(a)))
    return pts


class Polyline:
    """The closed route by arc length, close enough to its spline for placing things beside it."""

    def __init__(self, pts):
        self.pts = pts + [pts[0]]
        self.cum = [0.0]
        for p, q in zip(self.pts, self.pts[1:]):
            self.cum.append(self.cum[-1] + math.dist(p, q))
        self.length = self.cum[-1]

    def frame(self, s):
        """The point at arc length s and the horizontal normal there."""
        s %= self.length
        i = max(j for j in range(len(self.cum) - 1) if self.cum[j] <= s)
        p, q = self.pts[i], self.pts[i + 1]
        t = (s - self.cum[i]) / (self.cum[i + 1] - self.cum[i])
        point = tuple(p[k] + (q[k] - p[k]) * t for k in range(3))
        dx, dz = q[0] - p[0], q[2] - p[2]
        n = math.hypot(dx, dz)
        return point, (-dz / n, 0.0, dx / n), (dx / n, 0.0, dz / n)


def r2(v):
    return [round(x, 2) for x in v]


def loop_points(rng, radius, count):
    phase = rng.random() * 2 * math.pi
    pts = []
    for j in range(count):
        a = phase + 2 * math.pi * j / count
        r = radius * rng.uniform(0.8, 1.2)
        pts.append(r2((r * math.cos(a), 0.0, r * math.sin(a))))
    return pts


def enemy_car(i, base, path_points):
    eid = f"enemy{i}"
    path = {"id": f"{eid}Path", "name": f"EnemyPath{i}", "transform": {"position": r2(base)},
            "components": [{"kind": "PathContainer", "points": path_points, "closed": True}]}
    car = {"id": eid, "name": f"Enemy{i}", "template": "@template/EnemyCar",
           "transform": {"position": r2(base)},
           "overrides": {
               # Always driving its loop, as the load has it; detection only sets its speed.
               ":Enemy": {"target": "#vipCar", "damage": 1, "health": 100, "isMoving": False},
               ":PathMover": {"path": f"#{eid}Path:PathContainer", "speed": 11,
                              "startOnStart": True, "loop": True}}}
    return [path, car]


def helicopter(i, base, path_points):
    hid = f"heli{i}"
    path = {"id": f"{hid}Path", "name": f"HeliPath{i}", "transform": {"position": r2(base)},
            "components": [{"kind": "PathContainer", "points": path_points, "closed": True}]}
    heli = {"id": hid, "name": f"Helicopter{i}", "template": "@template/Helicopter",
            "transform": {"position": r2(base)},
            "overrides": {":Helicopter": {"health": 100, "damage": 1},
                          ":PathMover": {"path": f"#{hid}Path:PathContainer", "speed": 12}}}
    return [path, heli]


def building(i, line, rng):
    point, normal, _ = line.frame(rng.random() * line.length)
    side = 1.0 if i % 2 == 0 else -1.0
    d = rng.uniform(45.0, 90.0) * side
    h = rng.uniform(5.0, 25.0)
    ex, ez = rng.uniform(4.0, 10.0), rng.uniform(4.0, 10.0)
    at = (point[0] + normal[0] * d, h, point[2] + normal[2] * d)
    return {"name": f"Building{i}", "transform": {"position": r2(at), "scale": r2((2 * ex, 2 * h, 2 * ez))},
            "components": [{"kind": "MeshRenderer", "mesh": "@mesh/box", "material": "@material/Building"},
                           {"kind": "BoxCollider"}]}


def heavy_level(enemies, helis):
    rng = random.Random(SEED)
    pts = route()
    line = Polyline(pts)
    _, _, ahead = line.frame(0.0)
    spawn_yaw = math.degrees(math.atan2(ahead[0], ahead[2]))
    children = [
        {"id": "benchRoute", "name": "Route",
         "components": [{"kind": "PathContainer", "points": [r2(p) for p in pts], "closed": True}]},
        {"id": "benchSpawn", "name": "SpawnPoint",
         "transform": {"position": r2(pts[0]), "rotation": [0, round(spawn_yaw, 2), 0]}},
    ]
    children += [building(i, line, rng) for i in range(BUILDINGS)]
    for i in range(enemies):
        point, normal, _ = line.frame((i + 0.5) * line.length / enemies)
        d = rng.uniform(12.0, 30.0) * (1.0 if i % 2 == 0 else -1.0)
        base = (point[0] + normal[0] * d, 0.0, point[2] + normal[2] * d)
        children += enemy_car(i, base, loop_points(rng, rng.uniform(5.0, 10.0), 6))
    for i in range(helis):
        point, normal, _ = line.frame((i + 0.25) * line.length / max(helis, 1))
        d = rng.uniform(5.0, 20.0) * (1.0 if i % 2 == 0 else -1.0)
        base = (point[0] + normal[0] * d, 12.0, point[2] + normal[2] * d)
        children += helicopter(i, base, loop_points(rng, rng.uniform(15.0, 25.0), 8))
    return {"id": "level1", "name": "BenchLevel", "active": False,
            "components": [{"kind": "LevelModel_Handler",
                            "primaryObjective": f"Benchmark: {enemies} enemy cars, {helis} helicopters.",
                            "containsCutScene": False, "spawnPoint": "#benchSpawn"}],
            "children": children}


def find(obj, oid):
    if obj.get("id") == oid:
        return obj
    for c in obj.get("children", []):
        if (r := find(c, oid)) is not None:
            return r
    return None


def component(obj, kind):
    return next(c for c in obj["components"] if c["kind"] == kind)


def drop_calls_into(obj, oid):
    """Removes every event call whose target is the object `oid` or one of its components."""
    if isinstance(obj, dict):
        for v in obj.values():
            drop_calls_into(v, oid)
    elif isinstance(obj, list):
        obj[:] = [v for v in obj if not (isinstance(v, dict) and "call" in v and
                                          v.get("target", "").split(":")[0] == "#" + oid)]
        for v in obj:
            drop_calls_into(v, oid)


def bench_scene(enemies, helis):
    gameplay = json.loads((SCENES / "1.Gameplay.json").read_text())
    objects = [o for o in gameplay["objects"] if o.get("id") not in ("level1", "level2")]
    roots = {"objects": objects}
    # The gameplay scene's cutscene level is not in the bench; nor are its skip button's calls.
    drop_calls_into(objects, "level2")
    controller = component(find({"children": objects}, "gameplay"), "GameplayScript_Handler")
    controller["Levels"] = ["#level0", "#level1"]
    controller["loadingScreenDisplayTime"] = 1
    component(find({"children": objects}, "vipCar"), "VIP")["health"] = VIP_HEALTH
    for car in CONVOY_CARS:
        find({"children": objects}, car)["layer"] = CONVOY_LAYER
    # The gameplay buttons (the fire button among them) come with the objective dialog's OK.
    ok = component(find({"children": objects}, "objectiveOk"), "Button")["onClick"]
    show = {"target": "#gameplay:GameplayScript_Handler", "call": "showButtons"}
    if show not in ok:
        ok.append(show)
    camera = find({"children": objects}, "camera")
    gun = camera.setdefault("overrides", {}).setdefault("gun:Player", {})
    gun.update({"distance": 500, "damage": 5, "BulletTrail": "@template/BenchTracer"})
    objects.append(heavy_level(enemies, helis))
    objects[:] = [o for o in objects if o.get("id") != "physicsLayers"]
    objects.append(PHYSICS_LAYERS)
    return roots


def main():
    for name, enemies, helis in (("bench-heavy", 200, 20), ("bench-light", 20, 20)):
        out = SCENES / f"{name}.json"
        out.write_text(json.dumps(bench_scene(enemies, helis), indent=None, separators=(",", ":")) + "\n")
        print(f"wrote {out.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
