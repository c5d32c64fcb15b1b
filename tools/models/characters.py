# The people and the player's gun, made with build.py's helpers (its node, reset and export,
# and its palette, which this module adds its colours to):
#     blender -b -P tools/models/build.py
#
# A person stands with its feet on its origin and faces +Z. Its top nodes are the parts a
# walking character swings, each placed at its joint so that turning the node turns the limb
# about it: Body (torso, at the hips), Head (at the neck), ArmL and ArmR (at the shoulders),
# LegL and LegR (at the hips). A cap, a helmet or a vest is part of the Head or Body node. The
# whole figure stays inside the character controller's capsule (the skin included; tests/ check
# it), so arms hang close to the body.
#
# The gun is drawn in the gun object's space: its barrel on the +Z axis through the origin, so
# that the object's forward axis is the barrel's. Its GunEndPoint and BulletTrailPoint nodes,
# empty, place the scene's muzzle and tracer objects of those names at the barrel's end.

import bpy
import shapes

# sRGB, as in build.py's palette; written in docs/art.md.
COLOURS = {
    "Eye": "#141414",
    "Hair": "#2a2018",
    "SkinDark": "#9a6a44",
    "ShirtBlue": "#2e6fd8",
    "ShirtRed": "#c8302c",
    "ShirtGreen": "#3f6b3a",
    "ShirtYellow": "#e8b820",
    "ShirtPurple": "#8a44c8",
    "ShirtTeal": "#2f7f7a",
    "ShirtRust": "#a4512f",
    "TrousersNavy": "#22304a",
    "TrousersBlack": "#1c1c20",
    "TrousersKhaki": "#8a7a52",
    "TrousersGrey": "#5a5e66",
    "TrousersBrown": "#5a3a24",
    "Boots": "#3a2a1e",
    "HelmetOlive": "#4e5a36",
    "HelmetWhite": "#e8e4d8",
    "VestOlive": "#3c4630",
    "VestOrange": "#e8661c",
    "VestBlack": "#26282a",
    "GunGrey": "#5a5e62",
    "GunMetal": "#7a7e82",
}


def cylinder_z(radius, length, sides, centre):
    """A barrel: its axis along Z through `centre`."""
    cx, cy, cz = centre
    return shapes._cylinder(radius, length, sides, lambda a, b, t: (cx + a, cy + b, cz + t))


# [SECTION] People


class Look:
    """What tells one person from another: colours, headgear ("cap", "helmet" or None), a vest,
    and the build (height and breadth as scales of a 1.75 m figure)."""

    def __init__(self, shirt, trousers, skin="Skin", boots="Boots", headgear=None, headgear_colour=None,
                 vest=None, height=1.0, breadth=1.0):
        self.shirt = shirt
        self.trousers = trousers
        self.skin = skin
        self.boots = boots
        self.headgear = headgear
        self.headgear_colour = headgear_colour
        self.vest = vest
        self.height = height
        self.breadth = breadth


def person(build, name, look):
    h, w = look.height, look.breadth

    def box(centre, size):
        return shapes.box((centre[0] * w, centre[1] * h, centre[2] * w),
                          (size[0] * w, size[1] * h, size[2] * w))

    hip_y, shoulder_y, neck_y = 0.86, 1.40, 1.46
    legs = [(box((0, -0.38, 0), (0.17, 0.76, 0.2)), look.trousers),
            (box((0, -0.80, 0.03), (0.18, 0.12, 0.27)), look.boots)]
    body = [(box((0, 0.06, 0), (0.34, 0.14, 0.22)), look.trousers),
            (box((0, 0.36, 0), (0.44, 0.48, 0.24)), look.shirt),
            (box((0, 0.58, 0), (0.34, 0.06, 0.2)), look.shirt)]
    if look.vest is not None:
        body.append((box((0, 0.36, 0), (0.47, 0.38, 0.28)), look.vest))
    arms = [(box((0, -0.27, 0), (0.11, 0.58, 0.13)), look.shirt),
            (box((0, -0.62, 0), (0.09, 0.12, 0.1)), look.skin)]
    head = [(box((0, 0.04, 0), (0.1, 0.08, 0.1)), look.skin),
            (box((0, 0.18, 0), (0.2, 0.24, 0.22)), look.skin),
            (box((-0.05, 0.2, 0.11), (0.03, 0.03, 0.01)), "Eye"),
            (box((0.05, 0.2, 0.11), (0.03, 0.03, 0.01)), "Eye")]
    if look.headgear == "cap":
        head += [(box((0, 0.31, 0), (0.22, 0.06, 0.24)), look.headgear_colour),
                 (box((0, 0.29, 0.16), (0.18, 0.02, 0.1)), look.headgear_colour)]
    elif look.headgear == "helmet":
        head += [(box((0, 0.31, 0), (0.26, 0.09, 0.28)), look.headgear_colour),
                 (box((0, 0.25, 0), (0.25, 0.05, 0.27)), look.headgear_colour)]
    else:
        head.append((box((0, 0.28, -0.02), (0.21, 0.06, 0.2)), "Hair"))

    build.reset()
    build.node("Body", body, (0, hip_y * h, 0))
    build.node("Head", head, (0, neck_y * h, 0))
    for side, x in (("L", -0.28), ("R", 0.28)):
        build.node("Arm" + side, arms, (x * w, shoulder_y * h, 0))
    for side, x in (("L", -0.1), ("R", 0.1)):
        build.node("Leg" + side, legs, (x * w, hip_y * h, 0))
    build.export(name)


# The store's five, in store order, and the walking levels' two (the ranger broader and taller).
STORE = [
    Look("ShirtBlue", "TrousersNavy"),
    Look("ShirtRed", "TrousersBlack", skin="SkinDark", headgear="cap", headgear_colour="TrousersBlack"),
    Look("ShirtGreen", "TrousersKhaki", headgear="helmet", headgear_colour="HelmetOlive",
         vest="VestOlive"),
    Look("ShirtYellow", "TrousersGrey", skin="SkinDark", headgear="helmet",
         headgear_colour="HelmetWhite", vest="VestOrange"),
    Look("ShirtPurple", "TrousersBrown", headgear="cap", headgear_colour="ShirtPurple",
         vest="VestBlack"),
]
WALKERS = {
    "Hiker": Look("ShirtTeal", "TrousersNavy"),
    "Ranger": Look("ShirtRust", "TrousersKhaki", headgear="cap", headgear_colour="VestOlive",
                   height=1.06, breadth=1.12),
}


# [SECTION] The player's gun: a short rifle held at the lower right of the view, its muzzle 0.63
# ahead of the gun's origin. Drawn a little smaller than life, as guns held before the camera are,
# so that it does not fill the lower half of a phone's screen.

GUN_SCALE = 0.6


def empty(name, position):
    obj = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(obj)
    obj.location = position
    return obj


def scaled(faces, s):
    return [[(x * s, y * s, z * s) for x, y, z in face] for face in faces]


def gun(build):
    parts = [
        (cylinder_z(0.022, 0.62, 8, (0, 0, 0.72)), "GunMetal"),
        (cylinder_z(0.032, 0.07, 8, (0, 0, 1.015)), "Gun"),
        (shapes.box((0, -0.01, 0.42), (0.075, 0.085, 0.34)), "GunGrey"),
        (shapes.box((0, -0.02, 0.05), (0.08, 0.11, 0.44)), "GunGrey"),
        (shapes.box((0, -0.15, 0.14), (0.05, 0.18, 0.08)), "Gun"),
        (shapes.box((0, -0.13, -0.08), (0.045, 0.13, 0.06)), "Gun"),
        (shapes.wedge((0, -0.05, -0.3), (0.06, 0.13, 0.2), top_back=0.3), "GunGrey"),
        (shapes.box((0, 0.055, 0.02), (0.03, 0.03, 0.14)), "Gun"),
        (shapes.box((0, 0.05, 0.56), (0.012, 0.05, 0.015)), "Gun"),
    ]
    build.reset()
    build.node("Gun", [(scaled(faces, GUN_SCALE), c) for faces, c in parts])
    empty("GunEndPoint", (0, 0, 1.05 * GUN_SCALE))
    empty("BulletTrailPoint", (0, 0, 1.1 * GUN_SCALE))
    build.export("Gun")


def build(build_module):
    """Exports every person and the gun; `build_module` is build.py's helpers and palette."""
    build_module.PALETTE.update(COLOURS)
    for i, look in enumerate(STORE):
        person(build_module, "StoreCharacter%d" % i, look)
    for name, look in WALKERS.items():
        person(build_module, name, look)
    gun(build_module)
