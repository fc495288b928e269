# The gifts the finishes offer (the range's bike, watch and car; the shop's stands show these and
# trainers), each made as what its label says, about a metre across, origin at
# the bottom centre. Built with their fronts at -y and turned half round, so they face the camera.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402



def S(name, build):
    A.static_model(name, build, turn=True)


def wheel(m, r, w, at, c="rubber", hub="lightgrey"):
    m.cyl(r, w, at=at, rot=(0, 90, 0), c=c, verts=14, bevel=r * 0.25)
    m.cyl(r * 0.55, w * 1.05, at=at, rot=(0, 90, 0), c=hub, verts=10)


def bar(m, a, b, r, c):
    """A round bar from a to b."""
    a, b = A.Vector(a), A.Vector(b)
    d = b - a
    rot = d.to_track_quat("Z", "Y").to_euler()
    m.cyl(r, d.length, at=tuple((a + b) / 2), rot=tuple(math.degrees(x) for x in rot), c=c, verts=8)


def bike(m):
    for y in (-0.55, 0.55):
        m.torus(0.36, 0.05, at=(0, y, 0.4), rot=(0, 90, 0), c="rubber", segs=18, ring=5)
        m.cyl(0.06, 0.1, at=(0, y, 0.4), rot=(0, 90, 0), c="lightgrey", verts=8)
    for a, b in (((0, -0.55, 0.4), (0, -0.35, 0.95)), ((0, 0.55, 0.4), (0, 0.05, 0.42)),
                 ((0, 0.05, 0.42), (0, -0.35, 0.85)), ((0, 0.05, 0.42), (0, 0.15, 0.9)),
                 ((0, 0.55, 0.4), (0, 0.15, 0.85)), ((0, 0.15, 0.85), (0, -0.35, 0.85))):
        bar(m, a, b, 0.035, "red")
    m.box((0.12, 0.25, 0.06), at=(0, 0.17, 0.95), c="dark", bevel=0.03)
    bar(m, (-0.25, -0.35, 1.0), (0.25, -0.35, 1.0), 0.03, "dark")
    m.cyl(0.1, 0.03, at=(0, 0.05, 0.42), rot=(0, 90, 0), c="gold", verts=10)


def watch(m):
    m.box((0.34, 0.2, 1.2), at=(0, 0.05, 0.6), c="dark", bevel=0.08)  # strap, standing
    m.cyl(0.42, 0.16, at=(0, -0.06, 0.62), rot=(90, 0, 0), c="gold", verts=20, bevel=0.04)
    m.cyl(0.34, 0.04, at=(0, -0.15, 0.62), rot=(90, 0, 0), c="white", verts=20)
    m.box((0.04, 0.02, 0.24), at=(0, -0.18, 0.7), c="black", bevel=0.005)
    m.box((0.18, 0.02, 0.035), at=(0.08, -0.18, 0.62), c="black", bevel=0.005)
    m.cyl(0.06, 0.12, at=(0, -0.06, 1.07), c="gold", verts=8)
    for i in range(12):
        a = i * math.pi / 6
        m.box((0.03, 0.02, 0.06), at=(0.28 * math.sin(a), -0.175, 0.62 + 0.28 * math.cos(a)), rot=(0, math.degrees(a), 0),
              c="goldDark", bevel=0.0)


def car(m):
    m.box((0.9, 1.9, 0.4), at=(0, 0, 0.38), c="red", bevel=0.14, segments=2)
    m.box((0.78, 1.0, 0.38), at=(0, 0.1, 0.72), c="red", bevel=0.14, segments=2)
    m.box((0.8, 0.9, 0.28), at=(0, 0.1, 0.74), c="glass", bevel=0.1)
    for x in (-0.42, 0.42):
        for y in (-0.6, 0.6):
            wheel(m, 0.2, 0.16, (x, y, 0.2))
    for x in (-0.3, 0.3):
        m.ball(0.07, at=(x, -0.94, 0.42), c="yellow", subdiv=1)
        m.ball(0.06, at=(x, 0.95, 0.42), c="orange", subdiv=1)
    m.box((0.5, 0.05, 0.1), at=(0, -0.96, 0.3), c="lightgrey", bevel=0.02)


def sneaker(m):
    m.box((0.4, 0.9, 0.1), at=(0, 0, 0.05), c="white", bevel=0.05)
    m.box((0.38, 0.85, 0.24), at=(0, 0.02, 0.2), c="blue", bevel=0.11, segments=2)
    m.box((0.34, 0.4, 0.22), at=(0, 0.22, 0.4), c="blue", bevel=0.1)
    m.box((0.3, 0.1, 0.12), at=(0, -0.28, 0.33), rot=(30, 0, 0), c="white", bevel=0.03)
    for i in range(3):
        m.box((0.3, 0.03, 0.02), at=(0, -0.1 + 0.1 * i, 0.34 + 0.02 * i), c="white", bevel=0.005)
    m.box((0.02, 0.5, 0.08), at=(0.195, 0.05, 0.2), rot=(0, 0, 0), c="yellow", bevel=0.0)


for name, fn in (("bike", bike), ("watch", watch), ("car", car), ("sneaker", sneaker)):
    S(f"gifts/{name}.glb", fn)
