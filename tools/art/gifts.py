# The gifts the finishes offer, each made as what its label says, about a metre across, origin at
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


def phone(m):
    m.box((0.55, 0.09, 1.0), at=(0, 0, 0.55), c="dark", bevel=0.08)
    m.box((0.48, 0.02, 0.85), at=(0, -0.045, 0.56), c="sky", bevel=0.03)
    for i, c in enumerate(("red", "yellow", "green", "pink")):
        m.box((0.09, 0.01, 0.09), at=(-0.15 + 0.1 * i, -0.056, 0.85), c=c, bevel=0.02)
    m.box((0.06, 0.12, 0.08), at=(0, 0.04, 0.04), c="dark", bevel=0.02)  # stand


def headphones(m):
    m.torus(0.38, 0.05, at=(0, 0, 0.55), rot=(90, 0, 0), c="dark", segs=16, ring=5)
    for x in (-1, 1):
        m.cyl(0.17, 0.14, at=(0.38 * x, 0, 0.35), rot=(0, 90, 0), c="pink", verts=14, bevel=0.05)
        m.cyl(0.13, 0.06, at=(0.3 * x, 0, 0.35), rot=(0, 90, 0), c="dark", verts=14)
    m.box((0.8, 0.3, 0.12), at=(0, 0, 0.06), c="lightgrey", bevel=0.05)


def guitar(m):
    m.ball(0.32, at=(0, 0, 0.36), scale=(1, 0.35, 1), c="orange", subdiv=2)
    m.ball(0.25, at=(0, 0, 0.78), scale=(1, 0.35, 1), c="orange", subdiv=2)
    m.cyl(0.09, 0.04, at=(0, -0.11, 0.6), rot=(90, 0, 0), c="black", verts=12)
    m.box((0.1, 0.06, 0.7), at=(0, -0.02, 1.25), c="woodDark", bevel=0.02)
    m.box((0.16, 0.07, 0.18), at=(0, -0.02, 1.65), c="woodDark", bevel=0.04)
    m.box((0.2, 0.04, 0.06), at=(0, -0.1, 0.3), c="dark", bevel=0.01)


def skateboard(m):
    m.box((0.4, 1.2, 0.06), at=(0, 0, 0.22), c="purple", bevel=0.03)
    for y in (-0.55, 0.55):
        m.box((0.4, 0.2, 0.06), at=(0, y * 1.05, 0.26), rot=(-25 if y < 0 else 25, 0, 0), c="purple", bevel=0.03)
        m.box((0.3, 0.06, 0.06), at=(0, y * 0.7, 0.16), c="lightgrey", bevel=0.01)
        for x in (-0.17, 0.17):
            m.cyl(0.07, 0.06, at=(x, y * 0.7, 0.08), rot=(0, 90, 0), c="yellow", verts=10)
    m.box((0.36, 1.0, 0.01), at=(0, 0, 0.255), c="dark", bevel=0.0)


def tv(m):
    m.box((1.2, 0.1, 0.75), at=(0, 0, 0.55), c="dark", bevel=0.04)
    m.box((1.1, 0.02, 0.65), at=(0, -0.05, 0.55), c="blue", bevel=0.01)
    m.ball(0.12, at=(-0.2, -0.065, 0.6), scale=(1, 0.1, 1), c="yellow", subdiv=1)
    m.prism([(0.05, 0.35), (0.35, 0.65), (0.35, 0.35)], 0.02, at=(0, -0.065, 0.1), c="green")
    m.cyl(0.06, 0.18, at=(0, 0, 0.1), c="grey", verts=8)
    m.box((0.5, 0.25, 0.03), at=(0, 0, 0.015), c="grey", bevel=0.01)


def scooter(m):
    m.box((0.28, 0.9, 0.08), at=(0, 0, 0.14), c="teal", bevel=0.03)
    for y in (-0.5, 0.5):
        m.cyl(0.1, 0.08, at=(0, y, 0.1), rot=(0, 90, 0), c="rubber", verts=12)
    bar(m, (0, -0.5, 0.12), (0, -0.42, 1.05), 0.035, "lightgrey")
    bar(m, (-0.25, -0.42, 1.05), (0.25, -0.42, 1.05), 0.03, "dark")


def motorbike(m):
    for y in (-0.6, 0.6):
        wheel(m, 0.28, 0.14, (0, y, 0.28))
    m.box((0.3, 0.9, 0.3), at=(0, 0.02, 0.55), c="orange", bevel=0.12)
    m.box((0.24, 0.45, 0.12), at=(0, 0.3, 0.74), c="dark", bevel=0.05)
    m.box((0.25, 0.3, 0.25), at=(0, -0.1, 0.35), c="grey", bevel=0.06)
    bar(m, (0, -0.6, 0.28), (0, -0.45, 0.9), 0.04, "lightgrey")
    bar(m, (-0.3, -0.45, 0.92), (0.3, -0.45, 0.92), 0.03, "dark")
    m.ball(0.09, at=(0, -0.5, 0.78), c="yellow", subdiv=1)
    bar(m, (0.15, 0.1, 0.3), (0.15, 0.65, 0.4), 0.04, "lightgrey")


def boat(m):
    m.prism([(-0.45, 0.35), (0.45, 0.35), (0.32, 0.0), (-0.32, 0.0)], 1.6, c="white", bevel=0.04)
    m.prism([(-0.2, 0.0), (0.2, 0.0), (0.0, -0.6)], 0.02, rot=(90, 0, 0), at=(0, -0.8, 0.2), c="white")
    m.box((0.92, 1.62, 0.06), at=(0, 0, 0.12), c="blue", bevel=0.02)
    m.box((0.6, 0.7, 0.3), at=(0, 0.15, 0.5), c="white", bevel=0.08)
    m.box((0.62, 0.5, 0.15), at=(0, 0.1, 0.55), c="glass", bevel=0.05)
    m.cyl(0.03, 0.6, at=(0, 0.3, 0.9), c="dark", verts=6)
    m.box((0.02, 0.25, 0.16), at=(0, 0.42, 1.1), c="red", bevel=0.0)


def plane(m):
    m.cyl(0.2, 1.5, at=(0, 0, 0.45), rot=(90, 0, 0), c="white", verts=12, bevel=0.15)
    m.ball(0.2, at=(0, -0.75, 0.45), scale=(1, 1.2, 1), c="white", subdiv=2)
    m.box((1.6, 0.4, 0.06), at=(0, -0.05, 0.4), c="blue", bevel=0.03)
    m.box((0.6, 0.22, 0.05), at=(0, 0.68, 0.5), c="blue", bevel=0.02)
    m.box((0.05, 0.3, 0.32), at=(0, 0.68, 0.7), c="red", bevel=0.02)
    m.box((0.3, 0.05, 0.1), at=(0, -0.9, 0.5), c="glass", bevel=0.02)
    for x in (-0.45, 0.45):
        m.cyl(0.08, 0.3, at=(x, -0.12, 0.3), rot=(90, 0, 0), c="grey", verts=10)
    m.box((0.06, 0.06, 0.25), at=(0, -0.4, 0.12), c="dark", bevel=0.01)
    m.cyl(0.07, 0.05, at=(0, -0.4, 0.07), rot=(0, 90, 0), c="rubber", verts=10)


def rocket(m):
    m.cyl(0.24, 1.0, at=(0, 0, 0.7), c="white", verts=14)
    m.cyl(0.24, 0.45, radius2=0.0, at=(0, 0, 1.42), c="red", verts=14)
    m.cyl(0.1, 0.04, at=(0, -0.23, 0.95), rot=(90, 0, 0), c="glass", verts=12)
    for i in range(3):
        a = i * 120
        m.prism([(0.0, 0.0), (0.3, -0.1), (0.3, 0.3), (0.0, 0.55)], 0.05, at=(0, 0, 0.15),
                rot=(0, 0, a), c="red")
    m.cyl(0.16, 0.15, radius2=0.2, at=(0, 0, 0.12), c="dark", verts=12)


def crown(m):
    m.cyl(0.42, 0.3, at=(0, 0, 0.15), c="gold", verts=16)
    for i in range(8):
        a = i * math.pi / 4
        m.cyl(0.08, 0.3, radius2=0.0, at=(0.38 * math.cos(a), 0.38 * math.sin(a), 0.45), c="gold", verts=6)
        m.ball(0.05, at=(0.38 * math.cos(a), 0.38 * math.sin(a), 0.62), c="goldDark", subdiv=1)
    for i, c in enumerate(("red", "diamond", "green", "diamond")):
        a = i * math.pi / 2 + math.pi / 4
        m.ball(0.07, at=(0.43 * math.cos(a), 0.43 * math.sin(a), 0.15), c=c, subdiv=1)
    m.cyl(0.45, 0.06, at=(0, 0, 0.03), c="red", verts=16)


def goldbars(m):
    for i, (x, y, z) in enumerate(((-0.3, 0, 0), (0.3, 0, 0), (0, 0, 0.22), (-0.3, 0.45, 0), (0.3, 0.45, 0))):
        m.cyl(0.34, 0.2, radius2=0.26, at=(x, y - 0.2, z + 0.1), verts=4, rot=(0, 0, 45), c="gold", bevel=0.03,
              smooth=False)


def house(m, small=True):
    m.box((1.0, 0.9, 0.6), at=(0, 0, 0.3), c="offwhite", bevel=0.03)
    m.prism([(-0.6, 0.6), (0.6, 0.6), (0, 1.05)], 1.0, c="red", bevel=0.02)
    m.box((0.22, 0.04, 0.38), at=(0, -0.45, 0.19), c="wood", bevel=0.02)
    for x in (-0.3, 0.3):
        m.box((0.2, 0.04, 0.18), at=(x, -0.45, 0.38), c="glass", bevel=0.02)
    m.box((0.14, 0.14, 0.3), at=(0.3, 0.15, 0.95), c="stone", bevel=0.02)


for name, fn in (("bike", bike), ("watch", watch), ("car", car), ("sneaker", sneaker), ("phone", phone),
                 ("headphones", headphones), ("guitar", guitar), ("skateboard", skateboard), ("tv", tv),
                 ("scooter", scooter), ("motorbike", motorbike), ("boat", boat), ("plane", plane),
                 ("rocket", rocket), ("crown", crown), ("goldbars", goldbars), ("house", house)):
    S(f"gifts/{name}.glb", fn)
