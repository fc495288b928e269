# The one skeleton every person shares (hero, girl, the range's figure) and a body builder with a
# few styles, so they read as one cast. Blender axes: z up, facing -y, origin at the feet.
import math

import artlib as A


def bones(h=1.0):
    b = [
        ("hips", (0, 0, 0.88 * h), (0, 0, 1.05 * h), None),
        ("spine", (0, 0, 1.05 * h), (0, 0, 1.42 * h), "hips"),
        ("head", (0, 0, 1.45 * h), (0, 0, 1.9 * h), "spine"),
    ]
    for s, x in (("L", 1), ("R", -1)):
        b += [
            (f"upperArm.{s}", (0.27 * x, 0, 1.37 * h), (0.32 * x, 0, 1.1 * h), "spine"),
            (f"forearm.{s}", (0.32 * x, 0, 1.1 * h), (0.35 * x, -0.02, 0.86 * h), f"upperArm.{s}"),
            (f"hand.{s}", (0.35 * x, -0.02, 0.86 * h), (0.36 * x, -0.03, 0.74 * h), f"forearm.{s}"),
            (f"thigh.{s}", (0.12 * x, 0, 0.9 * h), (0.12 * x, 0, 0.5 * h), "hips"),
            (f"shin.{s}", (0.12 * x, 0, 0.5 * h), (0.12 * x, 0.02, 0.12 * h), f"thigh.{s}"),
            (f"foot.{s}", (0.12 * x, 0.02, 0.12 * h), (0.12 * x, -0.14, 0.04), f"shin.{s}"),
        ]
    return b


def body(m, shirt="shirt", sleeve="shirtDark", shorts="shorts", shoe="shoe", hair="hair", skin="skin",
         dress=None, long_hair=False, sleeves=True, bare=False, phone_face=False):
    """A chunky stylised person: big head, rounded torso, tapered limbs, trainers. phone_face: eyes
    with whites and brows and bigger hands with a thumb, so the face and the hands still read when
    the whole person is a few dozen pixels tall."""
    torso = skin if bare else shirt
    m.box((0.48, 0.31, 0.42), at=(0, 0, 1.2), c=torso, bevel=0.11, bones=("hips", "spine"), segments=2)
    m.box((0.46, 0.3, 0.1), at=(0, 0, 1.42), c=torso, bevel=0.05, bone="spine")
    if not bare and not dress:
        for y in (-0.16, 0.16):  # a runner's bib, front and back
            m.box((0.16, 0.02, 0.16), at=(0, y, 1.22), c="white", bevel=0.01, bone="spine")
    m.box((0.46, 0.29, 0.22), at=(0, 0, 0.93), c=shorts, bevel=0.07, bone="hips")
    if dress:
        m.cyl(0.26, 0.42, at=(0, 0, 0.86), radius2=0.2, verts=14, c=dress, bevel=0.03, bone="hips")
        m.box((0.47, 0.31, 0.3), at=(0, 0, 1.22), c=dress, bevel=0.11, bones=("hips", "spine"), segments=2)
    m.cyl(0.075, 0.16, at=(0, 0, 1.51), c=skin, bone="head")
    m.ball(0.24, at=(0, 0, 1.72), c=skin, scale=(1, 0.95, 1.04), bone="head")
    m.ball(0.245, at=(0, 0.035, 1.78), c=hair, scale=(1.02, 0.98, 0.8), bone="head")
    m.box((0.34, 0.09, 0.09), at=(0, -0.18, 1.87), c=hair, bevel=0.04, rot=(-20, 0, 0), bone="head")
    if long_hair:
        m.box((0.44, 0.16, 0.5), at=(0, 0.13, 1.56), c=hair, bevel=0.07, bone="head")
        m.ball(0.09, at=(0, 0.24, 1.9), c="pink", subdiv=1, bone="head")  # bow
    for x in (-1, 1):
        m.ball(0.055, at=(0.235 * x, 0.0, 1.71), c=skin, scale=(0.6, 1, 1), subdiv=1, bone="head")
        if phone_face:
            m.ball(0.052, at=(0.088 * x, -0.2, 1.735), c="white", scale=(1, 0.6, 1.25), subdiv=1, bone="head")
            m.ball(0.03, at=(0.088 * x, -0.228, 1.728), c="black", scale=(1, 0.6, 1.3), subdiv=1, bone="head")
            m.box((0.1, 0.03, 0.028), at=(0.09 * x, -0.212, 1.815), c="hair", bevel=0.01, rot=(0, -8 * x, 0),
                  bone="head")
        else:
            m.ball(0.032, at=(0.085 * x, -0.215, 1.73), c="black", scale=(1, 0.6, 1.3), subdiv=1, bone="head")
        m.ball(0.03, at=(0.14 * x, -0.2, 1.64), c="pink", scale=(1.2, 0.5, 0.7), subdiv=1, bone="head")
    m.ball(0.032, at=(0, -0.235, 1.68), c="skinShade", subdiv=1, bone="head")
    m.box((0.08, 0.02, 0.02), at=(0, -0.225, 1.6), c="woodDark", bevel=0.008, bone="head")  # smile
    for s, x in (("L", 1), ("R", -1)):
        arm = sleeve if sleeves and not bare else skin
        m.cyl(0.1, 0.22, at=(0.29 * x, 0, 1.27), c=arm, rot=(0, 12 * x, 0), bone=f"upperArm.{s}")
        m.cyl(0.078, 0.16, at=(0.315 * x, 0, 1.14), c=skin, rot=(0, 12 * x, 0), bone=f"upperArm.{s}")
        m.cyl(0.074, 0.27, at=(0.335 * x, -0.01, 0.98), c=skin, rot=(5, 7 * x, 0), radius2=0.062,
              bone=f"forearm.{s}")
        if phone_face:
            m.ball(0.115, at=(0.36 * x, -0.03, 0.79), c=skin, scale=(0.8, 1, 1.1), subdiv=1, bone=f"hand.{s}")
            m.ball(0.05, at=(0.33 * x, -0.12, 0.82), c=skin, scale=(1, 1.2, 0.9), subdiv=1, bone=f"hand.{s}")
        else:
            m.ball(0.09, at=(0.355 * x, -0.025, 0.8), c=skin, scale=(0.8, 1, 1.15), subdiv=1,
                   bone=f"hand.{s}")
        leg = dress and skin or shorts
        m.cyl(0.115, 0.22, at=(0.12 * x, 0, 0.81), c=leg, radius2=0.11, bone=f"thigh.{s}")
        m.cyl(0.09, 0.26, at=(0.12 * x, 0, 0.6), c=skin, radius2=0.083, bone=f"thigh.{s}")
        m.cyl(0.083, 0.3, at=(0.12 * x, 0.01, 0.33), c=skin, radius2=0.068, bone=f"shin.{s}")
        m.cyl(0.072, 0.08, at=(0.12 * x, 0.015, 0.16), c="white", bone=f"shin.{s}")
        m.box((0.16, 0.32, 0.12), at=(0.12 * x, -0.05, 0.08), c=shoe, bevel=0.055, bone=f"foot.{s}")
        m.box((0.17, 0.33, 0.04), at=(0.12 * x, -0.05, 0.02), c="sole", bevel=0.015, bone=f"foot.{s}")


def wave(t):
    return math.sin(t * 2 * math.pi), math.cos(t * 2 * math.pi)


def run_pose(t, arms_forward=False, k=1.0):
    s, c = wave(t)
    pose = {
        "hips": {"rot": (-8 * k, 0, 6 * s * k), "loc": (0, 0, 0.05 * abs(c) * k - 0.02 * k)},
        "spine": (-4 * k, 0, -10 * s * k),
        "head": (6 * k, 0, 4 * s * k),
        "thigh.L": (45 * s * k, 0, 0), "thigh.R": (-45 * s * k, 0, 0),
        "shin.L": (max(0, 80 * -c) * k + 10 * k, 0, 0), "shin.R": (max(0, 80 * c) * k + 10 * k, 0, 0),
        "foot.L": (-15 * s * k, 0, 0), "foot.R": (15 * s * k, 0, 0),
    }
    if arms_forward:
        for side, x in (("L", 1), ("R", -1)):
            pose[f"upperArm.{side}"] = (-38 + 4 * c, 0, -22 * x)
            pose[f"forearm.{side}"] = (-55, 0, -12 * x)
            pose[f"hand.{side}"] = (-10, 0, 0)
    else:
        pose["upperArm.L"] = (-50 * s * k, 0, 8)
        pose["upperArm.R"] = (50 * s * k, 0, -8)
        pose["forearm.L"] = (-70 * k, 0, 0)
        pose["forearm.R"] = (-70 * k, 0, 0)
    return pose


def cycle(frames, fn, steps=8):
    return [(round(frames * i / steps), fn(i / steps)) for i in range(steps)]


IDLE = [
    (0, {"upperArm.L": (0, 0, 4), "upperArm.R": (0, 0, -4), "forearm.L": (-10, 0, 0), "forearm.R": (-10, 0, 0)}),
    (24, {"spine": (3, 0, 0), "head": (-3, 0, 0), "upperArm.L": (0, 0, 7), "upperArm.R": (0, 0, -7),
          "forearm.L": (-14, 0, 0), "forearm.R": (-14, 0, 0), "hips": {"loc": (0, 0, -0.01)}}),
]
