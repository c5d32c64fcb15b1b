# Low-poly shapes as lists of faces (each a list of corner points, counter-clockwise seen from
# outside), in the node's space: +Y up, +Z forward. No Blender needed, so the shapes can be read
# and checked on their own.

import math


def _quad_box(lo, hi, top_front=0.0, top_back=0.0, front_scale=1.0, back_scale=1.0):
    """A box from lo to hi whose top edge is pulled back at the front (top_front, a fraction of
    the depth) and forward at the back, and whose front and back faces are scaled about their
    centres (front_scale, back_scale): a box, a cabin with a sloped screen, a tapered boom."""
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    depth = z1 - z0
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2

    def scaled(x, y, s):
        return cx + (x - cx) * s, cy + (y - cy) * s

    def corner(x, y, z, front):
        s = front_scale if front else back_scale
        sx, sy = scaled(x, y, s)
        if y == y1:
            z = z - top_front * depth if front else z + top_back * depth
        return (sx, sy, z)

    # Bottom (b) and top (t) corners, back (z0) then front (z1).
    b00 = corner(x0, y0, z0, False)
    b10 = corner(x1, y0, z0, False)
    b01 = corner(x0, y0, z1, True)
    b11 = corner(x1, y0, z1, True)
    t00 = corner(x0, y1, z0, False)
    t10 = corner(x1, y1, z0, False)
    t01 = corner(x0, y1, z1, True)
    t11 = corner(x1, y1, z1, True)
    return [
        [b00, b10, b11, b01],  # bottom
        [t00, t01, t11, t10],  # top
        [b01, b11, t11, t01],  # front
        [b10, b00, t00, t10],  # back
        [b11, b10, t10, t11],  # right (+X)
        [b00, b01, t01, t00],  # left (-X)
    ]


def box(centre, size):
    lo = tuple(c - s / 2 for c, s in zip(centre, size))
    hi = tuple(c + s / 2 for c, s in zip(centre, size))
    return _quad_box(lo, hi)


def wedge(centre, size, top_front=0.0, top_back=0.0, front_scale=1.0, back_scale=1.0):
    lo = tuple(c - s / 2 for c, s in zip(centre, size))
    hi = tuple(c + s / 2 for c, s in zip(centre, size))
    return _quad_box(lo, hi, top_front, top_back, front_scale, back_scale)


def _cylinder(radius, length, sides, place):
    """A cylinder along one axis; `place(a, b, t)` maps the ring's (a, b) and the axis' t."""
    ring = [(radius * math.cos(2 * math.pi * i / sides),
             radius * math.sin(2 * math.pi * i / sides)) for i in range(sides)]
    lo, hi = -length / 2, length / 2
    faces = []
    for i in range(sides):
        a0, b0 = ring[i]
        a1, b1 = ring[(i + 1) % sides]
        faces.append([place(a0, b0, lo), place(a1, b1, lo), place(a1, b1, hi), place(a0, b0, hi)])
    faces.append([place(a, b, hi) for a, b in ring])
    faces.append([place(a, b, lo) for a, b in reversed(ring)])
    return faces


def cylinder_x(radius, length, sides):
    """A wheel: its axis along X, centred on the origin."""
    return _cylinder(radius, length, sides, lambda a, b, t: (t, a, b))


def cylinder_y(radius, length, sides):
    """A post or a mine: its axis along Y, centred on the origin."""
    return _cylinder(radius, length, sides, lambda a, b, t: (a, t, b))
