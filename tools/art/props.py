# Track objects and finish pieces: the gun, the finish gate and its doors, the grabbing hand, the
# obstacles (wall block, bar and its posts, step, shredder), the escalator, the ramp and the prize
# pedestal. Sizes are the game's (metres); origins at the bottom centre unless a note says otherwise.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

S = A.static_model


# ---- The gun: a chunky golden-drum revolver, barrel along the run (origin at the grip's top) ----
def gun(m):
    m.box((0.16, 0.9, 0.2), at=(0, -0.35, 0.05), c="dark", bevel=0.05)  # barrel
    m.cyl(0.07, 0.08, at=(0, -0.82, 0.05), rot=(90, 0, 0), c="black", verts=10)  # muzzle
    m.cyl(0.16, 0.26, at=(0, 0.05, 0.02), rot=(90, 0, 0), c="gold", verts=12, bevel=0.03)  # drum
    m.box((0.18, 0.35, 0.2), at=(0, 0.28, 0.05), c="dark", bevel=0.05)  # frame
    m.box((0.15, 0.18, 0.42), at=(0, 0.42, -0.22), rot=(-18, 0, 0), c="woodDark", bevel=0.05)  # grip
    m.box((0.04, 0.1, 0.05), at=(0, -0.72, 0.18), c="gold", bevel=0.01)  # sight
    m.torus(0.07, 0.014, at=(0, 0.16, -0.12), rot=(0, 90, 0), c="dark", segs=10, ring=4)  # trigger guard


S("props/gun.glb", gun)


# ---- Finish gate: a golden frame with two swinging doors (rigged: Closed, Open) ----
A.reset()
rig = A.Rig("gateRig", [("root", (0, 0, 0), (0, 0, 1), None),
                        ("doorL", (-4.0, 0, 0.2), (-4.0, 0, 1.2), "root"),
                        ("doorR", (4.0, 0, 0.2), (4.0, 0, 1.2), "root")])
m = A.Mesh()
for x in (-1, 1):
    m.box((0.5, 0.5, 4.6), at=(4.3 * x, 0, 2.3), c="gold", bevel=0.1, bone="root")
    m.box((0.7, 0.7, 0.3), at=(4.3 * x, 0, 0.15), c="goldDark", bevel=0.08, bone="root")
    m.ball(0.35, at=(4.3 * x, 0, 4.9), c="gold", subdiv=2, bone="root")
    for i in range(4):
        # Door: a frame with glassy bars, hinged on the post.
        pass
m.box((9.0, 0.45, 0.5), at=(0, 0, 4.5), c="gold", bevel=0.1, bone="root")
for s, x in (("L", -1), ("R", 1)):
    b = "door" + s
    cx = 2.0 * x
    m.box((3.9, 0.12, 0.18), at=(cx, 0, 0.35), c="red", bevel=0.04, bone=b)
    m.box((3.9, 0.12, 0.18), at=(cx, 0, 3.95), c="red", bevel=0.04, bone=b)
    m.box((0.18, 0.12, 3.7), at=(cx - 1.86 * x, 0, 2.15), c="red", bevel=0.04, bone=b)
    m.box((0.18, 0.12, 3.7), at=(cx + 1.86 * x, 0, 2.15), c="red", bevel=0.04, bone=b)
    for i in range(1, 6):
        m.cyl(0.05, 3.5, at=(cx + (i - 3) * 0.62, 0, 2.15), c="white", verts=6, bone=b)
    m.box((3.6, 0.06, 3.4), at=(cx, 0, 2.15), c="glass", bevel=0.0, bone=b)
m.object("finishGate", rig)
rig.clip("Closed", [(0, {}), (12, {})])
rig.clip("Open", [(0, {}), (10, {"doorL": (0, 0, 95), "doorR": (0, 0, -95)}),
                  (14, {"doorL": (0, 0, 88), "doorR": (0, 0, -88)}), (18, {"doorL": (0, 0, 90), "doorR": (0, 0, -90)})])
A.export("track/finishGate.glb")


# ---- Grabbing hand: a big white glove on a red cuff, reaching over the track from the left ----
A.reset()
bones = [("wrist", (-0.9, 0, 0), (-0.3, 0, 0), None)]
FING = [(-0.27, 0.22), (-0.09, 0.25), (0.09, 0.24), (0.26, 0.2)]
for i, (y, ln) in enumerate(FING):
    bones.append((f"f{i}", (0.25, y, 0), (0.25 + ln, y, 0), "wrist"))
bones.append(("thumb", (-0.1, -0.33, 0.05), (0.1, -0.5, 0.05), "wrist"))
rig = A.Rig("grabRig", bones)
m = A.Mesh()
m.cyl(0.26, 0.45, at=(-0.75, 0, 0), rot=(0, 90, 0), c="red", verts=14, bevel=0.06, bone="wrist")
m.cyl(0.2, 0.3, at=(-0.4, 0, 0), rot=(0, 90, 0), c="white", verts=14, bone="wrist")
m.box((0.6, 0.7, 0.26), at=(0.0, 0, 0), c="white", bevel=0.12, bone="wrist", segments=2)
for i, (y, ln) in enumerate(FING):
    m.box((ln + 0.1, 0.16, 0.16), at=(0.25 + ln / 2, y, 0), c="white", bevel=0.075, bone=f"f{i}")
m.box((0.3, 0.16, 0.16), at=(0.0, -0.42, 0.05), rot=(0, 0, -40), c="white", bevel=0.075, bone="thumb")
m.box((0.55, 0.02, 0.02), at=(0.05, 0, 0.135), c="lightgrey", bevel=0.005, bone="wrist")
m.object("grabHand", rig)
opened = {f"f{i}": (0, 0, (i - 1.5) * -8) for i in range(4)}
opened["thumb"] = (0, 0, -10)
fist = {f"f{i}": (0, 100, 0) for i in range(4)}
fist["thumb"] = (0, 40, 40)
rig.clip("Reach", [(0, opened), (12, dict({f"f{i}": (0, -12 if i % 2 else 10, 0) for i in range(4)},
                                          wrist=(8, 0, 0)))], loop=True)
rig.clip("Grab", [(0, opened), (4, dict(opened, wrist={"loc": (0.5, 0, 0)})),
                  (7, dict(fist, wrist={"loc": (0.5, 0, 0)})), (16, dict(fist, wrist={"loc": (-0.2, 0, 0)})),
                  (24, dict(fist, wrist=(0, 0, 0)))])
A.export("track/grabHand.glb")

# ---- Obstacles ----
def wall_block(m):
    """2.5 wide, 1.5 tall, 0.6 deep: a red and white striped barrier with a warning sign."""
    m.box((2.5, 0.6, 1.2), at=(0, 0, 0.75), c="red", bevel=0.12, segments=2)
    for i in range(4):
        m.box((0.3, 0.62, 1.0), at=(-0.9 + i * 0.6, 0, 0.75), rot=(0, 25, 0), c="white", bevel=0.04)
    for x in (-1, 1):
        m.box((0.35, 0.7, 0.2), at=(1.0 * x, 0, 0.1), c="dark", bevel=0.06)
    m.box((2.6, 0.66, 0.14), at=(0, 0, 1.42), c="yellow", bevel=0.05)


S("track/wallBlock.glb", wall_block, unit=(2.5, 0.6, 1.5))
S("track/barPost.glb", lambda m: (   # in place of a 0.3 x 5 x 0.3 box
    m.cyl(0.25, 0.3, at=(0, 0, 0.15), c="dark", verts=12, bevel=0.06),
    m.cyl(0.15, 4.7, at=(0, 0, 2.65), c="lightgrey", verts=10),
    [m.cyl(0.16, 0.25, at=(0, 0, 0.8 + 0.9 * i), c="yellow", verts=10) for i in range(5)],
    m.ball(0.2, at=(0, 0, 5.0), c="red", subdiv=1)), unit=(0.3, 0.3, 5))
S("track/bar.glb", lambda m: (   # in place of an 8.4 x 0.3 x 0.3 box
    m.box((8.4, 0.3, 0.3), at=(0, 0, 0.15), c="orange", bevel=0.1, segments=2),
    [m.box((0.5, 0.32, 0.32), at=(-3.6 + i * 1.2, 0, 0.15), c="white", bevel=0.1) for i in range(7)]),
  unit=(8.4, 0.3, 0.3))
S("track/step.glb", lambda m: (   # in place of an 8 x 0.3 x 2 box: a stone slab with a bright nose
    m.box((8, 2, 0.26), at=(0, 0, 0.13), c="stone", bevel=0.06),
    m.box((8.04, 0.25, 0.3), at=(0, -0.9, 0.15), c="yellow", bevel=0.07),
    [m.box((0.9, 1.4, 0.02), at=(-3.2 + i * 1.6, 0.2, 0.265), c="lightgrey", bevel=0.01) for i in range(5)]),
  unit=(8, 2, 0.3))


def shredder(m):
    """3.6 wide, 8 long: a dark bed with teeth and two steel rollers across it."""
    m.box((3.6, 8, 0.1), at=(0, 0, 0.05), c="dark", bevel=0.03)
    for x in (-1, 1):
        m.box((0.25, 8, 0.5), at=(1.85 * x, 0, 0.25), c="yellow", bevel=0.06)
    for y in (-1.2, 1.2):
        m.cyl(0.25, 3.6, at=(0, y, 0.3), rot=(0, 90, 0), c="steel", verts=12)
        for i in range(9):
            m.box((0.06, 0.12, 0.62), at=(-1.6 + i * 0.4, y, 0.3), rot=(0 if i % 2 else 45, 0, 0), c="grey",
                  bevel=0.01)
    for i in range(6):
        m.box((3.4, 0.08, 0.02), at=(0, -3.4 + i * 1.35, 0.11), c="red" if i % 2 else "yellow", bevel=0.0)


S("track/shredder.glb", shredder, unit=(3.6, 8, 0.1))


# ---- Escalator (3 wide; belt 4 long rising 2, a top landing) and ramp (3 wide, 5.6 long) ----
def escalator_step(m):
    m.box((2.6, 1.0, 0.1), at=(0, 0, 0.05), c="lightgrey", bevel=0.02)
    for i in range(6):
        m.box((2.6, 0.06, 0.02), at=(0, -0.4 + i * 0.16, 0.11), c="grey", bevel=0.0)
    m.box((2.6, 0.08, 0.03), at=(0, -0.47, 0.11), c="yellow", bevel=0.0)


S("track/escalatorStep.glb", escalator_step, unit=(2.6, 1.0, 0.1))
S("track/escalatorRail.glb", lambda m: (   # one unit long along y, stretched by the template
    m.box((0.2, 1.0, 0.9), at=(0, 0, 0.45), c="glass", bevel=0.03),
    m.box((0.26, 1.0, 0.12), at=(0, 0, 0.95), c="rubber", bevel=0.05)))
S("track/ramp.glb", lambda m: (   # in place of a 3 x 0.3 x 5.6 box
    m.box((3, 5.6, 0.3), at=(0, 0, 0.15), c="orange", bevel=0.08),
    [m.box((3.02, 0.35, 0.31), at=(0, -2.3 + i * 1.15, 0.15), c="white", bevel=0.06) for i in range(5)],
    [m.box((0.12, 5.6, 0.34), at=(1.5 * x, 0, 0.17), c="dark", bevel=0.04) for x in (-1, 1)]),
  unit=(3, 5.6, 0.3))
S("track/slab.glb", lambda m: (   # escalator belts and landings, in place of a 3 x 0.2 x 3 box
    m.box((3, 3, 0.2), at=(0, 0, 0.1), c="concrete", bevel=0.04),
    [m.box((0.15, 3.0, 0.22), at=(1.45 * x, 0, 0.11), c="yellow", bevel=0.03) for x in (-1, 1)]),
  unit=(3, 3, 0.2))


# ---- The range's prize pedestal (1.8 wide, 2.25 tall) ----
S("finish/pedestal.glb", lambda m: (   # in place of a 1.8 x 2.25 x 1.8 cylinder
    m.cyl(0.9, 0.25, at=(0, 0, 0.125), c="purple", verts=20, bevel=0.06),
    m.cyl(0.72, 1.75, at=(0, 0, 1.12), c="white", verts=20),
    [m.cyl(0.74, 0.08, at=(0, 0, 0.5 + 0.5 * i), c="gold", verts=20) for i in range(3)],
    m.cyl(0.9, 0.25, at=(0, 0, 2.125), c="purple", verts=20, bevel=0.06)), unit=(1.8, 1.8, 2.25))
