# Track scenery in three themes: an edge segment (24 m of the track's right side with its props,
# outwards at +x; the game turns it round for the left side), and the chequered arch that stands
# over the start line and every finish line.
# Origins at the bottom centre; the game's camera looks at the +y side.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

S = A.static_model


def kerb(m, a, b, dots=None, length=8):
    """8 m of the track's edge along y: kerb blocks of two colours, with a few tufts or marks of the
    theme's colour on the verge beyond."""
    for i in range(length):
        m.box((0.4, 0.98, 0.22), at=(0.2, -length / 2 + 0.5 + i, 0.0), c=a if i % 2 == 0 else b, bevel=0.05)
    if dots:
        for i, (x, y) in enumerate(((1.6, -2.6), (3.4, 1.2), (2.2, 3.1), (5.5, -0.8))):
            m.box((0.5, 0.5, 0.05), at=(x, y, 0.0), rot=(0, 0, 30 * i), c=dots, bevel=0.02)


# ---- Meadow: grass verges, a white and red kerb, round trees, pines, bushes and flowers ----


def tree(m):
    m.cyl(0.22, 1.4, at=(0, 0, 0.7), radius2=0.16, c="wood", verts=8)
    m.ball(1.0, at=(0, 0, 2.1), c="leaf", subdiv=1, smooth=False)
    m.ball(0.7, at=(0.45, 0.2, 2.75), c="green", subdiv=1, smooth=False)
    m.ball(0.6, at=(-0.5, -0.2, 2.5), c="greenDark", subdiv=1, smooth=False)


def pine(m):
    m.cyl(0.18, 0.8, at=(0, 0, 0.4), c="woodDark", verts=8)
    for i, (r, z) in enumerate(((1.1, 0.7), (0.85, 1.6), (0.6, 2.4))):
        m.cyl(r, 1.2, radius2=0.0, at=(0, 0, z + 0.6), c="greenDark" if i % 2 else "green", verts=8, smooth=False)


def bush(m):
    for x, y, r in ((0, 0, 0.6), (0.55, 0.1, 0.45), (-0.5, -0.1, 0.42)):
        m.ball(r, at=(x, y, r * 0.8), c="green", subdiv=1, smooth=False)
    for x, z in ((0.2, 0.95), (-0.35, 0.7), (0.6, 0.7)):
        m.ball(0.08, at=(x, -0.35, z), c="pink", subdiv=1)


def flowers(m):
    m.box((1.6, 1.0, 0.12), at=(0, 0, 0.06), c="woodDark", bevel=0.04)
    for i in range(8):
        x = -0.6 + (i % 4) * 0.4
        y = -0.25 + (i // 4) * 0.5
        m.cyl(0.025, 0.4, at=(x, y, 0.3), c="greenDark", verts=5)
        m.ball(0.12, at=(x, y, 0.52), c=("yellow", "pink", "red", "white")[i % 4], subdiv=1, smooth=False)




# ---- City: pavements, yellow-black kerbs, tower blocks, street lamps, hydrants, benches ----


def tower(m, w=3.0, d=3.0, h=9.0, c="sky", floors=6):
    m.box((w, d, h), at=(0, 0, h / 2), c=c, bevel=0.08)
    m.box((w + 0.2, d + 0.2, 0.3), at=(0, 0, h + 0.15), c="lightgrey", bevel=0.05)
    for f in range(floors):
        z = 1.2 + f * (h - 1.6) / floors
        for i in range(3):
            x = -w / 3 + i * w / 3
            m.box((w / 4.5, 0.04, 0.7), at=(x, d / 2 + 0.01, z), c="glass", bevel=0.0)
            m.box((0.04, d / 4.5, 0.7), at=(w / 2 + 0.01, -d / 3 + i * d / 3, z), c="glass", bevel=0.0)
    m.box((w / 3, 0.06, 1.0), at=(0, d / 2 + 0.02, 0.5), c="dark", bevel=0.0)


def lamp(m):
    m.cyl(0.12, 3.6, at=(0, 0, 1.8), c="dark", verts=8)
    m.box((0.9, 0.18, 0.12), at=(-0.4, 0, 3.6), c="dark", bevel=0.04)
    m.box((0.4, 0.3, 0.15), at=(-0.75, 0, 3.5), c="yellow", bevel=0.05)
    m.cyl(0.25, 0.2, at=(0, 0, 0.1), c="dark", verts=8)


def hydrant(m):
    m.cyl(0.22, 0.7, at=(0, 0, 0.35), c="red", verts=10)
    m.ball(0.22, at=(0, 0, 0.72), c="red", subdiv=1)
    m.cyl(0.09, 0.5, at=(0, 0, 0.45), rot=(0, 90, 0), c="red", verts=8)
    m.cyl(0.3, 0.1, at=(0, 0, 0.05), c="dark", verts=10)


def bench(m):
    for x in (-0.7, 0.7):
        m.box((0.1, 0.5, 0.45), at=(x, 0, 0.22), c="dark", bevel=0.02)
    m.box((1.8, 0.5, 0.08), at=(0, 0, 0.48), c="wood", bevel=0.02)
    m.box((1.8, 0.08, 0.4), at=(0, -0.25, 0.75), c="wood", bevel=0.02)




# ---- Desert: sandy verges, terracotta kerbs, cacti, rocks, palms, a dune ----


def cactus(m):
    m.cyl(0.3, 2.4, at=(0, 0, 1.2), c="cactus", verts=8, bevel=0.1)
    m.ball(0.3, at=(0, 0, 2.4), c="cactus", subdiv=1)
    for x, z, h in ((0.55, 1.2, 0.9), (-0.55, 1.5, 0.7)):
        m.cyl(0.18, 0.5, at=(x * 0.6, 0, z), rot=(0, 90, 0), c="cactus", verts=8)
        m.cyl(0.18, h, at=(x, 0, z + h / 2), c="cactus", verts=8)
        m.ball(0.18, at=(x, 0, z + h), c="cactus", subdiv=1)
    m.ball(0.1, at=(0, 0, 2.72), c="pink", subdiv=1)


def rocks(m):
    m.ball(0.9, at=(0, 0, 0.4), scale=(1.3, 1, 0.8), c="sandDark", subdiv=1, smooth=False)
    m.ball(0.55, at=(0.9, -0.3, 0.25), c="terracotta", subdiv=1, smooth=False)
    m.ball(0.4, at=(-0.9, 0.3, 0.2), c="sandDark", subdiv=1, smooth=False)


def palm(m):
    for i in range(6):
        m.cyl(0.2 - i * 0.015, 0.7, at=(i * 0.06, 0, 0.35 + i * 0.62), rot=(0, 5, 0), c="wood" if i % 2 else "woodDark",
              verts=8)
    for i in range(6):
        a = i * 60
        m.box((1.6, 0.35, 0.06), at=(0.4 + 0.7 * math.cos(math.radians(a)), 0.7 * math.sin(math.radians(a)), 3.75),
              rot=(0, 20, a), c="green", bevel=0.02)
    m.ball(0.22, at=(0.36, 0, 3.75), c="woodDark", subdiv=1)



# ---- Finish arch (every theme): chequered banner on posts, 9.2 wide, 5.8 tall ----


def finish_arch(m):
    """White posts, a red banner for the finish's name (centred 5.2 up) and a chequered crest."""
    for x in (-1, 1):
        m.box((0.5, 0.5, 5.9), at=(4.35 * x, 0, 2.95), c="white", bevel=0.12)
        m.box((0.7, 0.7, 0.3), at=(4.35 * x, 0, 0.15), c="dark", bevel=0.08)
        m.ball(0.3, at=(4.35 * x, 0, 6.05), c="gold", subdiv=1)
    m.box((8.6, 0.3, 0.85), at=(0, 0, 5.2), c="red", bevel=0.08)
    for i in range(24):
        for j in range(2):
            m.box((0.36, 0.32, 0.16), at=(-4.14 + i * 0.36, 0, 5.72 + j * 0.16),
                  c="black" if (i + j) % 2 == 0 else "white", bevel=0.0)


S("scenery/finishArch.glb", finish_arch)


# ---- Each theme's edge: 24 m of kerb and verge with its props standing on it, so a whole side of
# the track is one model repeated (a handful of draws for all the scenery) ----
LENGTH = 24


def edge(m, a, b, verge, dots, props, verge_w=40.0):
    # One flat verge for the whole segment, unbevelled and a hair longer than the repeat, so the
    # ground beside the track runs on without a seam or a step; wide enough to meet the haze.
    m.box((verge_w, LENGTH + 0.04, 0.1), at=(0.4 + verge_w / 2, 0, -0.06), c=verge, bevel=0.0)
    for k in range(LENGTH // 8):
        m.place(at=(0, -LENGTH / 2 + 4 + 8 * k, 0))
        kerb(m, a, b, dots=dots)
    for fn, x, y, turn, scale in props:
        m.place(at=(x, y, 0), turn=turn, scale=scale)
        fn(m)
    m.place()


S("scenery/meadow/edge.glb", lambda m: edge(m, "white", "red", "green", "leaf", [
    (tree, 3.0, -9, 0, 1.0), (bush, 1.4, -4, 30, 0.9), (pine, 6.0, -1, 0, 1.2), (flowers, 1.6, 3, 0, 1.0),
    (tree, 8.5, 6, 70, 1.3), (pine, 3.2, 9.5, 20, 0.9), (bush, 5.0, 11, 0, 1.1)]))
S("scenery/city/edge.glb", lambda m: edge(m, "yellow", "dark", "concrete", "lightgrey", [
    (lamp, 0.8, -10, 0, 1.0), (tower, 6.0, -7, 0, 1.0), (hydrant, 1.0, -3, 0, 1.0), (lamp, 0.8, 2, 0, 1.0),
    (lambda mm: tower(mm, 3.4, 3.0, 14.0, "pink", 9), 8.0, 1.5, 0, 1.0), (bench, 1.6, 6, 90, 1.0),
    (tower, 6.5, 9, 0, 1.15)]))
S("scenery/desert/edge.glb", lambda m: edge(m, "terracotta", "offwhite", "sand", "sandDark", [
    (cactus, 2.2, -9, 0, 1.0), (rocks, 4.5, -5, 40, 1.0), (palm, 3.0, -0.5, 0, 1.1), (cactus, 6.0, 3, 90, 1.3),
    (lambda mm: mm.ball(2.5, at=(0, 0, -0.8), scale=(1.6, 1, 0.6), c="sand", subdiv=2), 10.0, 7, 0, 1.0),
    (rocks, 1.8, 8, 0, 0.7), (palm, 5.5, 11, 120, 0.9)]))
