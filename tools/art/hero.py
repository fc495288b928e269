# The hero: a chunky runner in a blue shirt and red trainers, about 1.9 m, origin at the feet,
# facing the run (Blender's -y). The stack rides on the separate hand model in front of the chest.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402
import figures as F  # noqa: E402

A.reset()
rig = A.Rig("heroRig", F.bones())
m = A.Mesh()
F.body(m, phone_face=True)
m.object("hero", rig)

rig.clip("Idle", F.IDLE, loop=True)
rig.clip("Run", F.cycle(16, F.run_pose), loop=True)
rig.clip("CarryRun", F.cycle(16, lambda t: F.run_pose(t, arms_forward=True)), loop=True)
rig.clip("Walk", F.cycle(28, lambda t: F.run_pose(t, k=0.45)), loop=True)


def dance(t):
    s, c = F.wave(t)
    return {
        "hips": {"rot": (0, 10 * s, 0), "loc": (0.04 * s, 0, 0.08 * abs(c) - 0.04)},
        "spine": (0, -14 * s, 8 * s),
        "head": (0, 10 * s, 0),
        "upperArm.L": (-160 + 15 * s, 0, 0),
        "upperArm.R": (-160 - 15 * s, 0, 0),
        "forearm.L": (-20, 0, 35 * c),
        "forearm.R": (-20, 0, -35 * c),
        "thigh.L": (-20 * max(0, s), 0, 0),
        "thigh.R": (-20 * max(0, -s), 0, 0),
        "shin.L": (40 * max(0, s), 0, 0),
        "shin.R": (40 * max(0, -s), 0, 0),
    }


rig.clip("WinDance", F.cycle(24, dance), loop=True)
sad = {
    "hips": {"rot": (0, 0, 0), "loc": (0, 0.05, -0.42)},
    "spine": (35, 0, 0),
    "head": (30, 0, 0),
    "thigh.L": (-95, 0, 5), "thigh.R": (-95, 0, -5),
    "shin.L": (120, 0, 0), "shin.R": (120, 0, 0),
    "foot.L": (-25, 0, 0), "foot.R": (-25, 0, 0),
    "upperArm.L": (-20, 0, 10), "upperArm.R": (-20, 0, -10),
    "forearm.L": (-50, 0, -30), "forearm.R": (-50, 0, 30),
}
rig.clip("Lose", [(0, {}), (8, {"spine": (-10, 0, 0), "head": (-15, 0, 0), "upperArm.L": (0, 60, 0),
                                "upperArm.R": (0, -60, 0)}), (20, sad), (30, sad)])


def climb(t):
    s, _ = F.wave(t)
    return {
        "hips": {"rot": (-5, 0, 0), "loc": (0, 0, 0.03 * s)},
        "upperArm.L": (-150 - 25 * s, 0, 10), "upperArm.R": (-150 + 25 * s, 0, -10),
        "forearm.L": (-20 + 20 * s, 0, 0), "forearm.R": (-20 - 20 * s, 0, 0),
        "thigh.L": (-45 + 40 * s, 0, 0), "thigh.R": (-45 - 40 * s, 0, 0),
        "shin.L": (60 - 40 * s, 0, 0), "shin.R": (60 + 40 * s, 0, 0),
        "foot.L": (-10, 0, 0), "foot.R": (-10, 0, 0),
    }


rig.clip("Climb", F.cycle(24, climb), loop=True)
aim = {
    "spine": (0, 0, 12), "head": (0, 0, -8),
    "upperArm.R": (-88, 0, -8), "forearm.R": (-4, 0, 0), "hand.R": (0, 0, 0),
    "upperArm.L": (-70, 0, -35), "forearm.L": (-40, 0, -30),
    "thigh.L": (-10, 0, 4), "thigh.R": (6, 0, -4), "shin.L": (12, 0, 0),
}
rig.clip("HoldGun", [(0, aim), (24, dict(aim, spine=(1.5, 0, 12)))], loop=True)
kick = dict(aim, **{"upperArm.R": (-104, 0, -8), "forearm.R": (-14, 0, 0), "spine": (-4, 0, 12),
                    "upperArm.L": (-82, 0, -35)})
rig.clip("Shoot", [(0, aim), (2, kick), (9, aim)])
A.export("hero/hero.glb")
