# Remakes every model under assets/models/ from code:
#     blender -b -P tools/models/build.py
# Needs Blender's glTF exporter (and numpy for it). Models are built straight in the game's
# space (+Y up, +Z forward, metres) and exported without Blender's axis swap. Every part is a
# few boxes, wedges and cylinders, flat shaded, coloured from the one palette (docs/art.md).
# Each model's top nodes are the parts the game binds by name: a car's Body and wheels, the
# helicopter's Cabin, Tail and rotors, an enemy vehicle's Gunman. A body stays inside its
# collider in the scene (tests/ check it); wheels, rotors and gunmen may reach past it.

import math
import os
import sys

import bmesh
import bpy
from mathutils import Vector

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import characters  # noqa: E402
import scenery  # noqa: E402
import shapes  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "assets", "models")

# Linear RGB, written in docs/art.md as sRGB hex.
PALETTE = {
    "Tyre": "#262628",
    "Rim": "#8c8f94",
    "Glass": "#3c5a6e",
    "Light": "#f2e6a0",
    "ConvoyWhite": "#e8e8e2",
    "ConvoyGrey": "#5a6068",
    "ArmourGreen": "#4b5a3c",
    "ArmourDark": "#33392b",
    "EnemySand": "#b49664",
    "EnemyRust": "#8a4a2a",
    "EnemyBlack": "#303030",
    "Skin": "#c89a74",
    "Cloth": "#5c4a36",
    "Gun": "#1c1c1c",
    "HeliOlive": "#55603f",
    "HeliDark": "#2e3326",
    "BombMetal": "#4a4a40",
    "BombRed": "#b02a1a",
}


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def colour(name):
    h = PALETTE[name].lstrip("#")
    return tuple(srgb_to_linear(int(h[i:i + 2], 16) / 255.0) for i in (0, 2, 4)) + (1.0,)


def material(name):
    m = bpy.data.materials.get(name)
    if m is None:
        m = bpy.data.materials.new(name)
        m.use_nodes = True
        bsdf = m.node_tree.nodes["Principled BSDF"]
        bsdf.inputs["Base Color"].default_value = colour(name)
        bsdf.inputs["Roughness"].default_value = 0.8
    return m


def node(name, parts, position=(0, 0, 0), rotation=(0, 0, 0), parent=None):
    """A node drawing `parts`: (shape, colour) pairs, each shape a list of faces."""
    mesh = bpy.data.meshes.new(name)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    bm = bmesh.new()
    colours = []
    for faces, colour_name in parts:
        if colour_name not in colours:
            colours.append(colour_name)
            mesh.materials.append(material(colour_name))
        index = colours.index(colour_name)
        # Corners shared within a shape, so each shape is closed and its faces can be turned
        # to face out together.
        corners = {}
        for face in faces:
            verts = []
            for v in face:
                key = tuple(round(c, 5) for c in v)
                if key not in corners:
                    corners[key] = bm.verts.new(Vector(v))
                verts.append(corners[key])
            f = bm.faces.new(verts)
            f.material_index = index
            f.smooth = False
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    bm.to_mesh(mesh)
    bm.free()
    obj.location = position
    obj.rotation_euler = tuple(math.radians(a) for a in rotation)
    if parent is not None:
        obj.parent = parent
    return obj


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def export(name):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=False,
                              export_apply=True, export_normals=True, export_texcoords=False,
                              export_materials="EXPORT", export_animations=False,
                              export_extras=False, export_cameras=False, export_lights=False)
    tris = 0
    for obj in bpy.context.scene.objects:
        if obj.type == "MESH":
            tris += sum(len(p.vertices) - 2 for p in obj.data.polygons)
    print("model %s: %d triangles" % (name, tris))


# [SECTION] Wheels


def wheel(name, position, radius, width):
    parts = [(shapes.cylinder_x(radius, width, 10), "Tyre"),
             (shapes.cylinder_x(radius * 0.55, width + 0.02, 6), "Rim")]
    return node(name, parts, position)


def wheels(names, x, y, z_front, z_back, radius, width):
    spots = [(-x, z_front), (x, z_front), (-x, z_back), (x, z_back)]
    for n, (wx, wz) in zip(names, spots):
        wheel(n, (wx, y, wz), radius, width)


# [SECTION] The convoy: lead and last cars (an escort SUV) and the VIP's armoured car. Their
# collider is 2.2 x 1.8 x 4.6 from the ground up; wheels Wheel1..4 at x 0.95, z +-1.4.

CONVOY_WHEELS = ["Wheel1", "Wheel2", "Wheel3", "Wheel4"]


def escort(name, paint):
    body = [
        (shapes.box((0, 0.75, 0), (2.1, 0.7, 4.5)), paint),
        (shapes.wedge((0, 1.45, -0.3), (1.9, 0.7, 3.0), top_front=0.55, top_back=0.05), paint),
        (shapes.box((0, 1.5, 0.92), (1.7, 0.45, 0.05)), "Glass"),
        (shapes.box((1.0, 1.5, -0.35), (0.05, 0.45, 2.2)), "Glass"),
        (shapes.box((-1.0, 1.5, -0.35), (0.05, 0.45, 2.2)), "Glass"),
        (shapes.box((0.7, 0.85, 2.26), (0.4, 0.18, 0.04)), "Light"),
        (shapes.box((-0.7, 0.85, 2.26), (0.4, 0.18, 0.04)), "Light"),
        (shapes.box((0, 0.45, 2.25), (2.0, 0.2, 0.06)), "ConvoyGrey"),
    ]
    reset()
    node("Body", body)
    wheels(CONVOY_WHEELS, 0.95, 0.4, 1.4, -1.4, 0.4, 0.3)
    export(name)


def armoured(name):
    body = [
        (shapes.box((0, 0.8, 0), (2.2, 0.8, 4.6)), "ArmourGreen"),
        (shapes.wedge((0, 1.5, -0.2), (2.0, 0.6, 3.2), top_front=0.5, top_back=0.3), "ArmourGreen"),
        (shapes.box((0, 1.5, 1.19), (1.6, 0.3, 0.05)), "Glass"),
        (shapes.box((1.06, 1.52, -0.2), (0.05, 0.28, 1.8)), "Glass"),
        (shapes.box((-1.06, 1.52, -0.2), (0.05, 0.28, 1.8)), "Glass"),
        (shapes.box((0, 0.55, 2.24), (2.1, 0.3, 0.1)), "ArmourDark"),
        (shapes.box((0, 1.79, -0.4), (1.2, 0.02, 1.6)), "ArmourDark"),
    ]
    reset()
    node("Body", body)
    wheels(CONVOY_WHEELS, 0.95, 0.42, 1.4, -1.4, 0.42, 0.32)
    export(name)


# [SECTION] Enemy vehicles: collider 2.2 x 1.6 x 4.4 from the ground up; wheels WheelFL, WheelFR,
# WheelRL, WheelRR at x 0.95, z +-1.4.

ENEMY_WHEELS = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]


def gunman(position):
    figure = [
        (shapes.box((0, 0.0, 0), (0.5, 0.7, 0.35)), "Cloth"),
        (shapes.box((0, 0.5, 0), (0.3, 0.3, 0.3)), "Skin"),
        (shapes.box((0, 0.3, 0.5), (0.08, 0.08, 1.0)), "Gun"),
        (shapes.box((0.2, 0.2, 0.25), (0.1, 0.1, 0.5)), "Cloth"),
        (shapes.box((-0.2, 0.2, 0.25), (0.1, 0.1, 0.5)), "Cloth"),
    ]
    node("Gunman", figure, position)


def pickup():
    body = [
        (shapes.box((0, 0.7, 0), (2.1, 0.6, 4.3)), "EnemySand"),
        (shapes.wedge((0, 1.3, 0.6), (1.9, 0.6, 1.5), top_front=0.45, top_back=0.0), "EnemySand"),
        (shapes.box((0, 1.3, 1.36), (1.6, 0.4, 0.05)), "Glass"),
        (shapes.box((1.03, 1.05, -1.2), (0.08, 0.3, 1.9)), "EnemySand"),
        (shapes.box((-1.03, 1.05, -1.2), (0.08, 0.3, 1.9)), "EnemySand"),
        (shapes.box((0, 1.05, -2.12), (2.1, 0.3, 0.06)), "EnemySand"),
        (shapes.box((0, 0.4, 2.15), (2.0, 0.16, 0.1)), "EnemyBlack"),
    ]
    reset()
    node("Body", body)
    wheels(ENEMY_WHEELS, 0.95, 0.4, 1.4, -1.4, 0.4, 0.3)
    gunman((0, 1.9, -0.6))
    export("Pickup")


def jeep():
    body = [
        (shapes.box((0, 0.75, 0), (2.0, 0.65, 3.8)), "EnemyRust"),
        (shapes.box((0, 1.35, 0.9), (1.8, 0.5, 0.06)), "Glass"),
        (shapes.box((0.9, 1.3, -0.6), (0.08, 0.5, 0.08)), "EnemyBlack"),
        (shapes.box((-0.9, 1.3, -0.6), (0.08, 0.5, 0.08)), "EnemyBlack"),
        (shapes.box((0, 1.55, -0.6), (1.9, 0.06, 0.08)), "EnemyBlack"),
        (shapes.box((0, 0.95, -2.0), (0.7, 0.7, 0.2)), "Tyre"),
        (shapes.box((0, 0.5, 2.0), (2.0, 0.2, 0.15)), "EnemyBlack"),
    ]
    reset()
    node("Body", body)
    wheels(ENEMY_WHEELS, 0.95, 0.42, 1.3, -1.3, 0.42, 0.32)
    gunman((0, 1.75, -0.9))
    export("Jeep")


def van():
    body = [
        (shapes.box((0, 0.65, 0), (2.1, 0.5, 4.3)), "EnemyBlack"),
        (shapes.wedge((0, 1.2, 0.0), (2.1, 0.7, 4.3), top_front=0.9, top_back=0.0), "EnemyBlack"),
        (shapes.box((0, 1.25, 1.72), (1.8, 0.45, 0.05)), "Glass"),
        (shapes.box((1.06, 1.3, 0.6), (0.04, 0.35, 0.9)), "Glass"),
        (shapes.box((-1.06, 1.3, 0.6), (0.04, 0.35, 0.9)), "Glass"),
        (shapes.box((0, 0.45, 2.15), (2.0, 0.14, 0.06)), "ConvoyGrey"),
    ]
    reset()
    node("Body", body)
    wheels(ENEMY_WHEELS, 0.95, 0.4, 1.45, -1.45, 0.4, 0.3)
    gunman((0, 2.2, -0.5))
    export("Van")


# [SECTION] The helicopter: collider 2.6 x 2.4 x 7 about (0, 0, -1); the tail and rotors reach
# past it. Rotor and TailRotor spin about their own Y.


def helicopter():
    cabin = [
        (shapes.box((0, 0, -0.6), (2.2, 1.9, 3.4)), "HeliOlive"),
        (shapes.wedge((0, -0.1, 1.6), (2.0, 1.6, 1.0), top_front=0.0, top_back=0.0,
                      front_scale=0.55), "Glass"),
        (shapes.box((0, 1.0, -0.8), (1.0, 0.3, 1.4)), "HeliDark"),
        (shapes.box((0.8, -1.15, -0.6), (0.1, 0.1, 3.4)), "HeliDark"),
        (shapes.box((-0.8, -1.15, -0.6), (0.1, 0.1, 3.4)), "HeliDark"),
        (shapes.box((0.8, -1.0, 0.2), (0.06, 0.3, 0.06)), "HeliDark"),
        (shapes.box((-0.8, -1.0, 0.2), (0.06, 0.3, 0.06)), "HeliDark"),
        (shapes.box((0.8, -1.0, -1.4), (0.06, 0.3, 0.06)), "HeliDark"),
        (shapes.box((-0.8, -1.0, -1.4), (0.06, 0.3, 0.06)), "HeliDark"),
    ]
    tail = [
        (shapes.wedge((0, 0.4, -4.6), (0.6, 0.6, 4.6), top_front=0.0, top_back=0.0,
                      front_scale=1.6, back_scale=0.6), "HeliOlive"),
        (shapes.box((0, 0.9, -6.8), (0.1, 1.0, 0.7)), "HeliOlive"),
        (shapes.box((0, 0.5, -6.6), (1.4, 0.06, 0.5)), "HeliDark"),
    ]
    rotor = [
        (shapes.box((0, 0, 0), (9.0, 0.05, 0.35)), "HeliDark"),
        (shapes.box((0, 0, 0), (0.35, 0.05, 9.0)), "HeliDark"),
        (shapes.cylinder_y(0.2, 0.3, 6), "HeliDark"),
    ]
    tail_rotor = [
        (shapes.box((0, 0, 0), (1.6, 0.04, 0.2)), "HeliDark"),
        (shapes.box((0, 0, 0), (0.2, 0.04, 1.6)), "HeliDark"),
    ]
    reset()
    node("Cabin", cabin)
    node("Tail", tail)
    node("Rotor", rotor, (0, 1.3, -0.8))
    node("TailRotor", tail_rotor, (0.35, 0.6, -7.1), rotation=(0, 0, 90))
    export("Helicopter")


# [SECTION] The road bomb: a mine half sunk in the road, its centre 0.9 below the trigger's.


def road_bomb():
    mine = [
        (shapes.cylinder_y(0.6, 0.2, 10), "BombMetal"),
        (shapes.cylinder_y(0.25, 0.3, 6), "BombMetal"),
        (shapes.box((0, 0.16, 0), (0.1, 0.04, 0.1)), "BombRed"),
        (shapes.box((0.35, 0.1, 0.35), (0.3, 0.05, 0.05)), "BombRed"),
    ]
    reset()
    node("Mine", mine, (0, -0.9, 0))
    export("RoadBomb")


def main():
    escort("EscortCar", "ConvoyWhite")
    armoured("ArmouredCar")
    pickup()
    jeep()
    van()
    helicopter()
    road_bomb()
    characters.build(sys.modules[__name__])
    scenery.build(sys.modules[__name__])


main()
