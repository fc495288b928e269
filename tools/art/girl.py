# The girl at the shooting finish (walks between her two spots, idles, blows a kiss) and the
# range's figure that is dressed part by part (idles, poses, blows a kiss, covers up when bare);
# its clothes are separate models the finish shows or hides. Same skeleton as the hero.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import figures as F  # noqa: E402

KISS = [
    (0, {}),
    (8, {"upperArm.R": (-95, 0, 20), "forearm.R": (-80, 0, 30), "head": (-5, 0, -10), "spine": (0, 0, -8)}),
    (14, {"upperArm.R": (-100, 0, 15), "forearm.R": (-95, 0, 35), "head": (5, 0, -10), "spine": (0, 0, -8)}),
    (22, {"upperArm.R": (-120, 0, -30), "forearm.R": (-10, 0, -10), "head": (-5, 0, 5), "spine": (0, 0, 5),
          "thigh.L": (-30, 0, 0), "shin.L": (70, 0, 0)}),
    (32, {}),
]
HIP = {"upperArm.L": (0, 0, 35), "forearm.L": (-90, 0, 60), "upperArm.R": (0, 0, -6), "forearm.R": (-10, 0, 0)}
FOOT = dict(HIP, **{"thigh.R": (-25, 0, 0), "shin.R": (75, 0, 0), "foot.R": (30, 0, 0), "hips": (0, 0, -6),
                    "head": (0, 8, 0)})

A.reset()
rig = A.Rig("girlRig", F.bones())
m = A.Mesh()
F.body(m, shirt="pink", sleeve="pink", shorts="purple", shoe="purple", hair="blonde", dress="pink", long_hair=True,
       sleeves=False)
m.object("girl", rig)
# Her two spots: "left" where the finish places her, "right" 2.5 m to the screen's right (she faces
# the camera, so that is her -x). Walking turns her sideways and carries her across in 1.2 s.
SPOT = {"Left": (0, 0, 0), "Right": (-2.5, 0, 0)}


def at(pose, spot, turn=0.0, lift=0.0):
    p = dict(pose)
    hips = p.get("hips", (0, 0, 0))
    rot = hips["rot"] if isinstance(hips, dict) else hips
    x, y, z = SPOT[spot] if isinstance(spot, str) else spot
    p["hips"] = {"rot": (rot[0], rot[1], rot[2] + turn), "loc": (x, y, z + lift)}
    return p


for spot in SPOT:
    rig.clip("Stand" + spot, [(0, at(HIP, spot)), (24, at(dict(HIP, spine=(2, 0, 3), head=(0, 4, 0)), spot))],
             loop=True)
    rig.clip("Foot" + spot, [(0, at(FOOT, spot)), (20, at(dict(FOOT, **{"foot.R": (10, 0, 0)}), spot))], loop=True)


def walk(src, dst, turn):
    keys = []
    for i in range(9):
        t = i / 8
        x = SPOT[src][0] + (SPOT[dst][0] - SPOT[src][0]) * t
        turn_now = turn * min(1.0, min(t, 1 - t) * 6)
        keys.append((round(29 * t), at(F.run_pose((t * 2.5) % 1.0, k=0.4), (x, 0, 0), turn_now)))
    return keys


rig.clip("WalkRight", walk("Left", "Right", -90))
rig.clip("WalkLeft", walk("Right", "Left", 90))
rig.clip("Kiss", [(f, at(p, "Left")) for f, p in KISS])
A.export("characters/girl.glb")

# The range's figure: underwear only; hat, glasses, scarf, coat and boots come as parts.
A.reset()
rig = A.Rig("figureRig", F.bones())
m = A.Mesh()
F.body(m, shorts="red", shoe="skin", hair="hair", bare=True)
m.box((0.47, 0.3, 0.12), at=(0, 0, 1.28), c="red", bevel=0.05, bone="spine")
m.object("figure", rig)
rig.clip("Idle", [(0, HIP), (24, dict(HIP, spine=(2, 0, 3)))], loop=True)
rig.clip("Kiss", KISS)
pose = {"upperArm.L": (0, 0, 150), "upperArm.R": (0, 0, -150), "forearm.L": (0, 0, 20), "forearm.R": (0, 0, -20),
        "hips": (0, 0, 10)}
rig.clip("Pose", [(0, {}), (8, pose), (18, dict(pose, hips=(0, 0, -10))), (26, {})])
shy = {"spine": (25, 0, 0), "head": (25, 0, 20), "upperArm.L": (-40, 0, -30), "forearm.L": (-60, 0, -70),
       "upperArm.R": (-40, 0, 30), "forearm.R": (-60, 0, 70), "thigh.L": (-10, 0, -8), "thigh.R": (-10, 0, 8),
       "shin.L": (20, 0, 0), "shin.R": (20, 0, 0)}
rig.clip("Shy", [(0, shy), (18, dict(shy, head=(30, 0, -20)))], loop=True)
A.export("characters/figure.glb")

# Clothes, each fitted to the figure's rest pose (model units; the finish scales figure and parts alike).
A.static_model("characters/hat.glb", lambda m: (
    m.cyl(0.36, 0.04, at=(0, 0, 0.02), verts=18, c="pink", bevel=0.015),
    m.cyl(0.22, 0.24, at=(0, 0, 0.14), radius2=0.2, verts=16, c="pink", bevel=0.03),
    m.cyl(0.225, 0.06, at=(0, 0, 0.06), verts=16, c="black")))
A.static_model("characters/glasses.glb", lambda m: (
    [m.cyl(0.075, 0.03, at=(0.09 * x, 0, 0), rot=(90, 0, 0), verts=12, c="black") for x in (-1, 1)],
    [m.cyl(0.06, 0.032, at=(0.09 * x, -0.003, 0), rot=(90, 0, 0), verts=12, c="purple") for x in (-1, 1)],
    m.box((0.06, 0.02, 0.02), c="black", bevel=0.005),
    [m.box((0.02, 0.2, 0.02), at=(0.165 * x, 0.1, 0), c="black", bevel=0.005) for x in (-1, 1)]))
A.static_model("characters/scarf.glb", lambda m: (
    m.torus(0.13, 0.055, c="yellow", segs=14, ring=6),
    m.box((0.1, 0.04, 0.3), at=(0.07, -0.15, -0.14), rot=(10, 0, 8), c="yellow", bevel=0.02),
    m.box((0.1, 0.045, 0.04), at=(0.07, -0.15, -0.22), rot=(10, 0, 8), c="red", bevel=0.01)))
A.static_model("characters/coat.glb", lambda m: (
    m.box((0.56, 0.38, 0.62), at=(0, 0, 0.31), c="teal", bevel=0.13, segments=3),
    [m.cyl(0.12, 0.46, at=(0.33 * x, 0, 0.4), rot=(0, 10 * x, 0), radius2=0.095, c="teal") for x in (-1, 1)],
    m.box((0.04, 0.02, 0.55), at=(0, -0.19, 0.3), c="white", bevel=0.01),
    [m.ball(0.025, at=(0.05, -0.195, z), c="gold", subdiv=1) for z in (0.15, 0.3, 0.45)]))
A.static_model("characters/boots.glb", lambda m: [
    (m.cyl(0.1, 0.34, at=(0.12 * x, 0.01, 0.26), radius2=0.095, c="woodDark"),
     m.box((0.19, 0.35, 0.14), at=(0.12 * x, -0.05, 0.07), c="woodDark", bevel=0.06),
     m.cyl(0.105, 0.05, at=(0.12 * x, 0.01, 0.42), c="wood")) for x in (-1, 1)])
