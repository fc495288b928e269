# The dream house the shooting finish builds part by part (each part centred on its origin, in the
# sizes the finish lays them out), its yard, and the three places the branch finish leads to: home,
# bar and hospital, in one model (origin at the bar's bottom centre, entrances towards the camera).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

S = A.static_model


def foundation(m):
    m.box((6, 5, 0.6), c="stone", bevel=0.08)
    for i in range(6):
        m.box((0.9, 0.04, 0.22), at=(-2.5 + i, 2.51, 0.1 if i % 2 else -0.12), c="concrete", bevel=0.0)
    m.box((1.6, 0.6, 0.2), at=(0, 2.7, -0.2), c="concrete", bevel=0.04)  # doorstep


def walls(m):
    m.box((5.4, 4.4, 3.0), c="offwhite", bevel=0.06)
    for x in (-1.7, 1.7):
        m.box((1.1, 0.06, 1.0), at=(x, 2.21, 0.2), c="glass", bevel=0.0)
        m.box((1.3, 0.1, 0.12), at=(x, 2.23, -0.36), c="white", bevel=0.02)
        m.box((0.08, 0.07, 1.0), at=(x, 2.24, 0.2), c="white", bevel=0.0)
        m.box((0.35, 0.06, 1.05), at=(x - 0.75, 2.23, 0.2), c="blue", bevel=0.02)
        m.box((0.35, 0.06, 1.05), at=(x + 0.75, 2.23, 0.2), c="blue", bevel=0.02)
    for y in (-1.2, 1.2):
        m.box((0.06, 1.0, 1.0), at=(2.71, y, 0.2), c="glass", bevel=0.0)
        m.box((0.06, 1.0, 1.0), at=(-2.71, y, 0.2), c="glass", bevel=0.0)


def roof(m):
    m.prism([(-3.1, -0.7), (3.1, -0.7), (0, 0.7)], 5.2, c="red", bevel=0.05)
    m.prism([(-2.6, -0.72), (2.6, -0.72), (0, 0.5)], 5.25, c="terracotta")


def door(m):
    m.box((1.2, 0.15, 2.0), c="wood", bevel=0.04)
    m.box((0.9, 0.17, 0.7), at=(0, 0, 0.45), c="woodDark", bevel=0.03)
    m.box((0.9, 0.17, 0.7), at=(0, 0, -0.45), c="woodDark", bevel=0.03)
    m.ball(0.07, at=(0.4, -0.1, 0), c="gold", subdiv=1)
    m.ball(0.07, at=(0.4, 0.1, 0), c="gold", subdiv=1)


def chimney(m):
    m.box((0.7, 0.7, 1.6), c="terracotta", bevel=0.05)
    m.box((0.85, 0.85, 0.2), at=(0, 0, 0.8), c="stone", bevel=0.04)


S("buildings/foundation.glb", foundation)
S("buildings/walls.glb", walls)
S("buildings/roof.glb", roof)
S("buildings/door.glb", door)
S("buildings/chimney.glb", chimney)


def facade(m, body, trim, w=6.0, d=5.0, h=5.0, sign=None):
    m.box((w, d, h), at=(0, 0, h / 2), c=body, bevel=0.08)
    m.box((w + 0.3, d + 0.3, 0.35), at=(0, 0, h + 0.17), c=trim, bevel=0.06)
    m.box((1.6, 0.1, 2.4), at=(0, d / 2 + 0.03, 1.2), c="glass", bevel=0.02)
    m.box((1.8, 0.12, 0.2), at=(0, d / 2 + 0.05, 2.45), c=trim, bevel=0.03)
    for x in (-2.0, 2.0):
        for z in (1.6, 3.6):
            m.box((1.0, 0.08, 1.0), at=(x, d / 2 + 0.02, z), c="glass", bevel=0.02)
    if sign:
        sign(m, w, d, h)


def home_sign(m, w, d, h):
    m.prism([(-w / 2 - 0.3, 0), (w / 2 + 0.3, 0), (0, 2.0)], d + 0.4, at=(0, 0, h + 0.3), c="red", bevel=0.05)


def bar_sign(m, w, d, h):
    m.box((3.2, 0.3, 1.0), at=(0, d / 2 + 0.2, h - 0.7), c="purple", bevel=0.1)
    for i, c in enumerate(("yellow", "pink", "teal")):
        m.ball(0.22, at=(-0.9 + i * 0.9, d / 2 + 0.38, h - 0.7), c=c, subdiv=1)
    m.box((w - 0.4, 0.8, 0.1), at=(0, d / 2 + 0.4, 2.8), rot=(-15, 0, 0), c="red", bevel=0.03)


def hospital_sign(m, w, d, h):
    m.box((1.6, 0.3, 1.6), at=(0, d / 2 + 0.2, h - 0.9), c="white", bevel=0.08)
    m.box((1.1, 0.34, 0.35), at=(0, d / 2 + 0.22, h - 0.9), c="red", bevel=0.02)
    m.box((0.35, 0.34, 1.1), at=(0, d / 2 + 0.22, h - 0.9), c="red", bevel=0.02)


def town(m):
    """The three places at the ends of the branch finish's roads, 14 m apart: one model."""
    for x, args in ((-14, dict(body="yellow", trim="white", h=4.0, sign=home_sign)),
                    (0, dict(body="woodDark", trim="orange", sign=bar_sign)),
                    (14, dict(body="white", trim="blue", w=7.0, h=6.0, sign=hospital_sign))):
        m.place(at=(x, 0, 0))
        facade(m, **args)
    m.place()


S("buildings/branchTown.glb", town)


# The house's yard: a lawn with a fence and a flag that jumps up each time a part is bought. The
# house's animator plays it: one clip per stage of the build.
A.reset()
rig = A.Rig("yardRig", [("root", (0, 0, 0), (0, 0, 0.5), None), ("flag", (3.6, 2.6, 0), (3.6, 2.6, 1), "root")])
m = A.Mesh()
m.box((8.0, 7.0, 0.1), at=(0, 0.6, 0.02), c="green", bevel=0.04, bone="root")
for i in range(11):
    x = -4.0 + i * 0.8
    if abs(x) > 0.9:
        m.box((0.12, 0.12, 0.7), at=(x, -2.9, 0.35), c="white", bevel=0.03, bone="root")
for x in (-2.45, 2.45):
    m.box((3.1, 0.08, 0.1), at=(x, -2.9, 0.5), c="white", bevel=0.02, bone="root")
m.cyl(0.06, 3.2, at=(3.6, 2.6, 1.6), c="lightgrey", verts=8, bone="root")
m.box((0.9, 0.05, 0.55), at=(4.05, 2.6, 2.9), c="red", bevel=0.02, bone="flag")
m.ball(0.1, at=(3.6, 2.6, 3.25), c="gold", subdiv=1, bone="root")
m.object("yard", rig)
low = {"flag": {"rot": (0, 0, 0), "loc": (0, 0, -1.6)}}
for name, top in (("Part0", -1.6), ("Part2", -0.8), ("Complete", 0.0)):
    wave = {"flag": {"rot": (0, 0, 12), "loc": (0, 0, top)}}
    rig.clip(name, [(0, {"flag": {"rot": (0, 0, -12), "loc": (0, 0, top)}}), (12, wave)], loop=True)
for name, frames, frm, to in (("Buy1", 24, -1.6, -0.8), ("Buy2", 29, -1.6, -0.8), ("Buy3", 24, -0.8, 0.0)):
    rig.clip(name, [(0, {"flag": {"loc": (0, 0, frm)}}), (8, {"flag": {"rot": (0, 0, 180), "loc": (0, 0, to + 0.3)}}),
                    (16, {"flag": {"rot": (0, 0, 360), "loc": (0, 0, to)}}), (frames, {"flag": {"loc": (0, 0, to)}})])
A.export("buildings/yard.glb")
