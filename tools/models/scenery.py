# The scenery models: buildings, trees, rocks, a fence section, a pole and the destination's
# checkpoint gate. build.py calls build(); each model is one node named after it, standing on its
# origin (the ground under its centre), its front (door, shop window, barn door) facing +Z, which
# a ScenerySpread turns towards the road. A fence section runs along X, so a row lays sections
# end to end along the road. The gate spans a road along Z, its pillars 6.2 either side.
# Shapes here are lists of faces like those of shapes.py; node() turns each closed shape's faces
# outwards, so their winding need not be exact.

import math
import random

import shapes

# Linear RGB like build.py's palette, written in docs/art.md as sRGB hex.
PALETTE = {
    "Plaster": "#d8cbb0",
    "Brick": "#9a5a44",
    "RoofRed": "#8e3b2e",
    "RoofGrey": "#4e5258",
    "Wood": "#7a5a3a",
    "WoodDark": "#4f3a26",
    "BarnRed": "#8a2f26",
    "Trim": "#e4e0d4",
    "Concrete": "#a8a8a0",
    "Metal": "#7d8288",
    "Sign": "#c8a030",
    "Awning": "#2f6e8c",
    "Leaf": "#4f7a34",
    "LeafDark": "#3e6229",
    "PineGreen": "#2f5230",
    "Bark": "#5a4030",
    "Rock": "#8a8478",
    "RockDark": "#6a655c",
    "CheckRed": "#b03a2e",
    "CheckWhite": "#ececec",
}

# Name, triangle budget; the figure made is printed when the model is exported.
BUDGETS = {
    "House": 300,
    "Shop": 300,
    "Flats": 400,
    "Barn": 300,
    "WaterTower": 300,
    "Silo": 300,
    "TreeBroadleaf": 150,
    "TreePine": 150,
    "RockRound": 60,
    "RockFlat": 60,
    "Fence": 60,
    "Pole": 80,
    "CheckpointGate": 400,
}


# [SECTION] Shapes


def prism_x(centre, size):
    """A gable roof whose ridge runs along X over the middle of its depth."""
    cx, cy, cz = centre
    sx, sy, sz = size
    x0, x1, y0, y1 = cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2
    z0, z1 = cz - sz / 2, cz + sz / 2
    a, b, c, d = (x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)
    e, f = (x0, y1, cz), (x1, y1, cz)
    return [[a, b, c, d], [a, e, f, b], [d, c, f, e], [a, d, e], [b, f, c]]


def prism_z(centre, size):
    """A gable roof whose ridge runs along Z over the middle of its width."""
    cx, cy, cz = centre
    sx, sy, sz = size
    x0, x1, y0, y1 = cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2
    z0, z1 = cz - sz / 2, cz + sz / 2
    a, b, c, d = (x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)
    e, f = (cx, y1, z0), (cx, y1, z1)
    return [[a, b, c, d], [a, d, f, e], [b, e, f, c], [a, e, b], [d, c, f]]


def frustum(centre, bottom, top, height, sides):
    """An upright cylinder narrowing from radius `bottom` to `top` (0: a cone), its base at the
    centre's height."""
    cx, cy, cz = centre

    def ring(r, y):
        return [(cx + r * math.cos(2 * math.pi * i / sides), y,
                 cz + r * math.sin(2 * math.pi * i / sides)) for i in range(sides)]

    low = ring(bottom, cy)
    faces = [list(reversed(low))]
    if top <= 0:
        apex = (cx, cy + height, cz)
        for i in range(sides):
            faces.append([low[i], low[(i + 1) % sides], apex])
        return faces
    high = ring(top, cy + height)
    for i in range(sides):
        j = (i + 1) % sides
        faces.append([low[i], low[j], high[j], high[i]])
    faces.append(high)
    return faces


_ICOSAHEDRON_FACES = [
    (0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
    (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9),
    (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1),
]


def blob(centre, size, seed, roughness=0.18):
    """A lumpy ball of 20 faces (an icosahedron whose corners are pushed in or out a little, the
    same every build for one seed), `size` across on each axis: a canopy or a rock."""
    t = (1 + math.sqrt(5)) / 2
    corners = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t),
               (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    rng = random.Random(seed)
    norm = math.sqrt(1 + t * t)
    points = []
    for x, y, z in corners:
        k = (1 + rng.uniform(-roughness, roughness)) / norm
        points.append(tuple(c + s / 2 * v * k for c, s, v in zip(centre, size, (x, y, z))))
    return [[points[i] for i in face] for face in _ICOSAHEDRON_FACES]


# [SECTION] Buildings


def window_x(x, y, z, w=1.4, h=1.0):
    """A window on a wall facing +-Z."""
    return (shapes.box((x, y, z), (w, h, 0.06)), "Glass")


def window_z(x, y, z, w=1.4, h=1.0):
    """A window on a wall facing +-X."""
    return (shapes.box((x, y, z), (0.06, h, w)), "Glass")


def house():
    return [
        (shapes.box((0, 1.5, 0), (8, 3, 7)), "Plaster"),
        (prism_x((0, 4.1, 0), (8.6, 2.2, 7.8)), "RoofRed"),
        (shapes.box((1.6, 1.0, 3.52), (1.0, 2.0, 0.06)), "Wood"),
        window_x(-2.0, 1.7, 3.52),
        window_x(-2.0, 1.7, -3.52),
        window_x(2.0, 1.7, -3.52),
        window_z(4.02, 1.7, 0),
        window_z(-4.02, 1.7, 0),
        (shapes.box((-2.5, 4.6, -1.2), (0.6, 1.8, 0.6)), "Brick"),
    ]


def shop():
    return [
        (shapes.box((0, 2.0, 0), (10, 4, 8)), "Brick"),
        (shapes.box((0, 4.1, 0), (10.4, 0.2, 8.4)), "RoofGrey"),
        (shapes.box((0, 4.75, 4.05), (8, 1.1, 0.2)), "Sign"),
        (shapes.box((-1.5, 1.6, 4.02), (5.0, 2.0, 0.06)), "Glass"),
        (shapes.box((3.0, 1.1, 4.02), (1.2, 2.2, 0.06)), "Wood"),
        (shapes.box((-1.5, 2.9, 4.6), (5.6, 0.12, 1.2)), "Awning"),
        window_z(5.02, 2.2, -1.5),
        window_z(-5.02, 2.2, -1.5),
    ]


def flats():
    parts = [
        (shapes.box((0, 3.5, 0), (12, 7, 9)), "Concrete"),
        (shapes.box((0, 7.15, 0), (12.3, 0.3, 9.3)), "RoofGrey"),
        (shapes.box((0, 1.1, 4.52), (1.4, 2.2, 0.06)), "WoodDark"),
        (shapes.box((0, 2.45, 4.75), (2.2, 0.12, 0.6)), "RoofGrey"),
    ]
    for y in (1.8, 5.0):
        for x in (-4.5, -2.2, 2.2, 4.5):
            if y < 2 and abs(x) < 3:
                continue
            parts.append(window_x(x, y, 4.52))
        for x in (-4.5, -1.5, 1.5, 4.5):
            parts.append(window_x(x, y, -4.52))
        for side in (-6.02, 6.02):
            parts.append(window_z(side, y, 0))
    return parts


def barn():
    return [
        (shapes.box((0, 2.5, 0), (10, 5, 14)), "BarnRed"),
        (prism_z((0, 6.75, 0), (10.8, 3.5, 14.6)), "RoofGrey"),
        (shapes.box((0, 2.0, 7.02), (4.0, 4.0, 0.06)), "WoodDark"),
        (shapes.box((0, 4.1, 7.05), (4.4, 0.2, 0.06)), "Trim"),
        (shapes.box((-2.1, 2.0, 7.05), (0.2, 4.2, 0.06)), "Trim"),
        (shapes.box((2.1, 2.0, 7.05), (0.2, 4.2, 0.06)), "Trim"),
        window_z(5.02, 3.2, -3.0, w=1.0, h=0.8),
        window_z(5.02, 3.2, 3.0, w=1.0, h=0.8),
        window_z(-5.02, 3.2, -3.0, w=1.0, h=0.8),
        window_z(-5.02, 3.2, 3.0, w=1.0, h=0.8),
    ]


def water_tower():
    parts = []
    for x in (-1.6, 1.6):
        for z in (-1.6, 1.6):
            parts.append((shapes.box((x, 4.5, z), (0.3, 9, 0.3)), "Metal"))
    for y in (3.0, 6.5):
        for z in (-1.6, 1.6):
            parts.append((shapes.box((0, y, z), (3.2, 0.15, 0.15)), "Metal"))
        for x in (-1.6, 1.6):
            parts.append((shapes.box((x, y, 0), (0.15, 0.15, 3.2)), "Metal"))
    parts.append((frustum((0, 9.0, 0), 2.4, 2.4, 4.0, 12), "Metal"))
    parts.append((frustum((0, 13.0, 0), 2.6, 0, 1.3, 12), "RoofGrey"))
    return parts


def silo():
    return [
        (frustum((0, 0, 0), 2.8, 2.8, 12.0, 12), "Metal"),
        (frustum((0, 3.8, 0), 2.86, 2.86, 0.3, 12), "RoofGrey"),
        (frustum((0, 8.0, 0), 2.86, 2.86, 0.3, 12), "RoofGrey"),
        (frustum((0, 12.0, 0), 2.9, 0, 1.8, 12), "RoofGrey"),
        (shapes.box((0, 6.0, 2.88), (0.5, 12.0, 0.1)), "WoodDark"),
    ]


# [SECTION] Trees and rocks


def tree_broadleaf():
    return [
        (frustum((0, -0.2, 0), 0.3, 0.2, 2.8, 6), "Bark"),
        (blob((0, 4.2, 0), (4.8, 3.8, 4.6), seed=11), "Leaf"),
        (blob((0.9, 5.5, -0.4), (3.0, 2.6, 3.0), seed=12), "LeafDark"),
        (blob((-1.0, 3.9, 0.7), (3.0, 2.4, 2.8), seed=13), "Leaf"),
    ]


def tree_pine():
    return [
        (frustum((0, -0.2, 0), 0.25, 0.2, 1.8, 6), "Bark"),
        (frustum((0, 1.2, 0), 2.2, 0, 3.0, 8), "PineGreen"),
        (frustum((0, 3.0, 0), 1.7, 0, 2.8, 8), "PineGreen"),
        (frustum((0, 4.8, 0), 1.1, 0, 2.8, 8), "PineGreen"),
    ]


def rock_round():
    return [
        (blob((0, 0.45, 0), (2.6, 1.9, 2.3), seed=21, roughness=0.25), "Rock"),
        (blob((1.5, 0.15, 0.6), (1.0, 0.8, 0.9), seed=22, roughness=0.25), "RockDark"),
    ]


def rock_flat():
    return [
        (blob((0, 0.2, 0), (4.2, 1.2, 3.0), seed=31, roughness=0.22), "RockDark"),
        (blob((-1.2, 0.55, 0.3), (1.6, 0.9, 1.4), seed=32, roughness=0.25), "Rock"),
    ]


# [SECTION] Fence, pole and the destination


def fence():
    return [
        (shapes.box((-1.9, 0.6, 0), (0.14, 1.2, 0.14)), "Wood"),
        (shapes.box((1.9, 0.6, 0), (0.14, 1.2, 0.14)), "Wood"),
        (shapes.box((0, 0.45, 0), (3.96, 0.12, 0.06)), "Wood"),
        (shapes.box((0, 0.95, 0), (3.96, 0.12, 0.06)), "Wood"),
    ]


def pole():
    parts = [
        (frustum((0, -0.3, 0), 0.16, 0.12, 8.3, 6), "Wood"),
        (shapes.box((0, 7.4, 0), (1.8, 0.12, 0.12)), "WoodDark"),
    ]
    for x in (-0.75, 0.75):
        parts.append((shapes.box((x, 7.56, 0), (0.08, 0.2, 0.08)), "Trim"))
    return parts


def checkpoint_gate():
    parts = []
    for x in (-6.2, 6.2):
        parts.append((shapes.box((x, 0.2, 0), (1.4, 0.4, 1.4)), "RoofGrey"))
        parts.append((shapes.box((x, 2.95, 0), (1.0, 5.1, 1.0)), "Concrete"))
        parts.append((shapes.box((x, 7.8, 0), (0.08, 3.0, 0.08)), "Metal"))
        flag_x = x + 0.62 if x > 0 else x - 0.62
        parts.append((shapes.box((flag_x, 8.8, 0), (1.2, 0.8, 0.04)), "Sign"))
    stripes = 10
    width = 13.4 / stripes
    for i in range(stripes):
        x = -6.7 + width * (i + 0.5)
        parts.append((shapes.box((x, 5.9, 0), (width, 0.8, 0.8)), "CheckRed" if i % 2 == 0
                      else "CheckWhite"))
    parts.append((shapes.box((0, 6.95, 0), (5.0, 1.1, 0.2)), "Sign"))
    return parts


MODELS = [
    ("House", house),
    ("Shop", shop),
    ("Flats", flats),
    ("Barn", barn),
    ("WaterTower", water_tower),
    ("Silo", silo),
    ("TreeBroadleaf", tree_broadleaf),
    ("TreePine", tree_pine),
    ("RockRound", rock_round),
    ("RockFlat", rock_flat),
    ("Fence", fence),
    ("Pole", pole),
    ("CheckpointGate", checkpoint_gate),
]


def build(b):
    """Makes every scenery model with build.py's node(), reset() and export(), `b`."""
    b.PALETTE.update(PALETTE)
    for name, make in MODELS:
        parts = make()
        triangles = sum(len(face) - 2 for faces, _ in parts for face in faces)
        if triangles > BUDGETS[name]:
            raise SystemExit("model %s: %d triangles, over its budget of %d"
                             % (name, triangles, BUDGETS[name]))
        b.reset()
        b.node(name, parts)
        b.export(name)
