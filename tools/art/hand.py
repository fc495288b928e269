# The hero's big hand that carries the stack, palm up, fingers pointing along the run, and the
# jewellery it wears as the hero gets richer. The hand is white: the game tints it with its skin
# material (clean or dirty). Origin at the middle of the palm's top, where the stack rests.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

A.reset()
PALM_W, PALM_L, PALM_T = 0.5, 0.5, 0.14
FINGERS = [(-0.18, 0.1, 0.16), (-0.06, 0.105, 0.19), (0.06, 0.1, 0.18), (0.175, 0.09, 0.14)]  # x, width, length
front = -PALM_L / 2
bones = [("palm", (0, PALM_L / 2 + 0.1, -PALM_T / 2), (0, 0, -PALM_T / 2), None)]
for i, (x, w, ln) in enumerate(FINGERS):
    bones += [(f"finger{i}a", (x, front, -PALM_T / 2), (x, front - ln, -PALM_T / 2), "palm"),
              (f"finger{i}b", (x, front - ln, -PALM_T / 2), (x, front - 2 * ln * 0.85, -PALM_T / 2), f"finger{i}a")]
bones += [("thumbA", (-0.26, 0.05, -PALM_T / 2), (-0.36, -0.1, -PALM_T / 2), "palm"),
          ("thumbB", (-0.36, -0.1, -PALM_T / 2), (-0.42, -0.24, -PALM_T / 2), "thumbA")]
rig = A.Rig("handRig", bones)

m = A.Mesh()
m.box((PALM_W, PALM_L, PALM_T), at=(0, 0, -PALM_T / 2), c="white", bevel=0.06, bone="palm", segments=2)
m.cyl(0.19, 0.22, at=(0, PALM_L / 2 + 0.06, -PALM_T / 2), rot=(90, 0, 0), verts=14, c="white", bevel=0.03,
      bone="palm")  # wrist
m.cyl(0.2, 0.1, at=(0, PALM_L / 2 + 0.2, -PALM_T / 2), rot=(90, 0, 0), verts=14, c="shirtDark", bevel=0.02,
      bone="palm")  # sleeve cuff
for i, (x, w, ln) in enumerate(FINGERS):
    m.box((w, ln + 0.02, w * 1.05), at=(x, front - ln / 2 + 0.01, -PALM_T / 2), c="white", bevel=w * 0.45,
          bone=f"finger{i}a", segments=2)
    l2 = ln * 0.85
    m.box((w * 0.95, l2, w), at=(x, front - ln - l2 / 2 + 0.01, -PALM_T / 2), c="white", bevel=w * 0.45,
          bone=f"finger{i}b", segments=2)
    m.box((w * 0.6, 0.05, 0.02), at=(x, front - ln - l2 + 0.04, -PALM_T / 2 + w * 0.5), c="pink", bevel=0.008,
          bone=f"finger{i}b")  # nail
m.box((0.12, 0.2, 0.12), at=(-0.31, -0.02, -PALM_T / 2), rot=(0, 0, -33), c="white", bevel=0.055, bone="thumbA")
m.box((0.11, 0.16, 0.11), at=(-0.39, -0.17, -PALM_T / 2), rot=(0, 0, -25), c="white", bevel=0.05, bone="thumbB")
m.object("hand", rig)


def fingers(a, b, thumb, spread=0.0):
    pose = {}
    for i, (x, _, _) in enumerate(FINGERS):
        pose[f"finger{i}a"] = (a, 0, spread * x * 40)
        pose[f"finger{i}b"] = (b, 0, 0)
    pose["thumbA"] = (0, thumb * 0.4, -thumb)
    pose["thumbB"] = (0, 0, -thumb * 0.5)
    return pose


open_pose = fingers(6, 4, -8, spread=1.0)
hold = fingers(-55, -45, 35)
closed = fingers(-95, -100, 70)
# Open breathes a little so the hand never looks frozen; Hold and Closed settle into their grip.
A.FPS = 24
rig.clip("Open", [(0, open_pose), (24, fingers(0, 0, -4, spread=0.6))], loop=True)
rig.clip("Hold", [(0, open_pose), (6, hold), (12, hold)])
rig.clip("Closed", [(0, hold), (5, closed), (10, closed)])
A.export("hero/hand.glb")

# Jewellery: one model per round, in the hand's space (so it sits on the wrist and the ring finger
# whatever the hand's pose does to the fingertips).
import math  # noqa: E402


def bracelet(m, at, scale=(1, 1, 1)):
    m.place(at=at)
    m.torus(0.2 * scale[0], 0.035 * scale[2], rot=(90, 0, 0), c="gold", segs=18, ring=6)
    for c, s in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        m.box((0.05, 0.05, 0.05), at=(0.2 * c * scale[0], 0, 0.2 * s * scale[0]), rot=(0, 45, 0), c="goldDark",
              bevel=0.01)


def ring(m, at, gem="red", size=1.2):
    m.place(at=at, scale=size)
    m.torus(0.06, 0.018, rot=(90, 0, 0), c="gold", segs=14, ring=5)
    m.ball(0.04, at=(0, 0, 0.075), c=gem, subdiv=1)


def rich(m):
    bracelet(m, (0, 0.33, -0.07))
    ring(m, (0.06, -0.31, -0.07))
    m.place()


def millionaire(m):
    bracelet(m, (0, 0.31, -0.07), scale=(1.05, 1, 1.3))
    m.place(at=(0, 0.42, -0.07))
    m.torus(0.2, 0.03, rot=(90, 0, 0), c="white", segs=18, ring=6)
    for i in range(8):
        a = i * math.pi / 4
        m.ball(0.035, at=(0.2 * math.cos(a), 0, 0.2 * math.sin(a)), c="diamond", subdiv=1)
    ring(m, (-0.06, -0.31, -0.07), gem="gold")
    m.place(at=(-0.06, -0.31, 0.06), scale=0.6)
    m.cyl(0.16, 0.08, at=(0, 0, 0.04), radius2=0.1, verts=8, c="diamond", smooth=False)
    m.cyl(0.16, 0.16, at=(0, 0, -0.08), radius2=0.0, verts=8, c="sky", smooth=False)
    m.place()


A.static_model("hero/jewelsRich.glb", rich)
A.static_model("hero/jewelsMillionaire.glb", millionaire)
