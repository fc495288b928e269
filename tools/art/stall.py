# The shooting range as a fairground stall: a striped back wall under a scalloped awning with a
# row of bulbs, shelves of plush prizes high on the wall, lamp posts at its sides and a counter
# across the front, where the player stands with the gun. One model, one draw (two with shadows).
# Front at +y (what the game's camera sees); origin at the foot of the back wall, in the middle.
# The counter stands COUNTER metres in front of the wall.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib as A  # noqa: E402

WIDTH = 17.0
HEIGHT = 9.0
COUNTER = 15.5


def bulbs(m, x0, x1, z, y, n):
    for i in range(n):
        x = x0 + (x1 - x0) * i / (n - 1)
        m.ball(0.13, at=(x, y, z), c="yellow" if i % 2 == 0 else "offwhite", subdiv=1)


def teddy(m, at, c):
    x, y, z = at
    m.ball(0.32, at=(x, y, z + 0.3), c=c, subdiv=1)
    m.ball(0.24, at=(x, y, z + 0.78), c=c, subdiv=1)
    for s in (-1, 1):
        m.ball(0.09, at=(x + 0.17 * s, y, z + 0.98), c=c, subdiv=1)
        m.ball(0.1, at=(x + 0.3 * s, y + 0.05, z + 0.35), c=c, subdiv=1)
    m.ball(0.08, at=(x, y + 0.22, z + 0.74), c="offwhite", subdiv=1)


def gift_box(m, at, c, ribbon):
    x, y, z = at
    m.box((0.55, 0.5, 0.5), at=(x, y, z + 0.25), c=c, bevel=0.03)
    m.box((0.1, 0.52, 0.52), at=(x, y, z + 0.25), c=ribbon, bevel=0.0)
    m.box((0.57, 0.1, 0.52), at=(x, y, z + 0.25), c=ribbon, bevel=0.0)


def shelf(m, z, items):
    m.box((WIDTH - 1.6, 0.9, 0.14), at=(0, 0.5, z), c="wood", bevel=0.03)
    for x in (-WIDTH / 2 + 1.2, 0.0, WIDTH / 2 - 1.2):
        m.box((0.12, 0.5, 0.35), at=(x, 0.25, z - 0.22), c="woodDark", bevel=0.02)
    colours = ("pink", "sky", "yellow", "purple", "orange", "teal")
    for i in range(items):
        x = -WIDTH / 2 + 1.5 + i * (WIDTH - 3.0) / (items - 1)
        if i % 3 == 1:
            gift_box(m, (x, 0.55, z + 0.07), colours[(i + 2) % 6], "gold")
        else:
            teddy(m, (x, 0.55, z + 0.07), colours[i % 6])


def stall(m):
    # The back wall: red and white boards, a dark plinth.
    boards = int(WIDTH)
    for i in range(boards):
        x = -WIDTH / 2 + 0.5 + i
        m.box((1.0, 0.3, HEIGHT), at=(x, -0.15, HEIGHT / 2), c="red" if i % 2 == 0 else "offwhite", bevel=0.0)
    m.box((WIDTH, 0.4, 0.7), at=(0, 0.05, 0.35), c="woodDark", bevel=0.04)
    # Shelves high on the wall, over the prizes the player shoots at.
    shelf(m, 5.4, 9)
    shelf(m, 6.9, 11)
    # The awning: a striped roof leaning out, a scalloped edge, bulbs along it.
    for i in range(boards):
        x = -WIDTH / 2 + 0.5 + i
        m.box((1.0, 3.0, 0.12), at=(x, 1.3, HEIGHT + 0.55), rot=(-18, 0, 0), c="red" if i % 2 else "yellow",
              bevel=0.0)
        m.cyl(0.5, 0.12, at=(x, 2.7, HEIGHT - 0.05), rot=(90, 0, 0), c="red" if i % 2 else "yellow", verts=12)
    bulbs(m, -WIDTH / 2 + 0.4, WIDTH / 2 - 0.4, HEIGHT - 0.65, 2.8, 25)
    m.box((WIDTH + 0.4, 0.5, 0.9), at=(0, 0.1, HEIGHT + 1.55), c="purple", bevel=0.08)
    # Posts at the sides with a column of bulbs each.
    for s in (-1, 1):
        x = s * (WIDTH / 2 + 0.3)
        m.box((0.6, 0.6, HEIGHT + 1.6), at=(x, 0.3, (HEIGHT + 1.6) / 2), c="gold", bevel=0.06)
        for k in range(9):
            m.ball(0.13, at=(x, 0.64, 1.0 + k * 0.95), c="yellow" if k % 2 == 0 else "offwhite", subdiv=1)
    # Bunting between the posts, below the awning.
    for i in range(24):
        x = -WIDTH / 2 + 0.5 + i * (WIDTH - 1.0) / 23
        sag = 0.6 * math.sin(math.pi * i / 23)
        m.prism([(-0.22, 0.0), (0.22, 0.0), (0.0, -0.45)], 0.04, at=(x, 4.0, HEIGHT - 1.3 - sag),
                c=("blue", "yellow", "red", "green")[i % 4])
    # The counter across the front, where the player stands: a striped skirt under a wooden top.
    for i in range(12):
        x = -5.5 + i
        m.box((1.0, 0.6, 1.6), at=(x, COUNTER, 0.8), c="red" if i % 2 == 0 else "offwhite", bevel=0.0)
    m.box((12.4, 1.0, 0.16), at=(0, COUNTER, 1.68), c="wood", bevel=0.04)
    bulbs(m, -5.8, 5.8, 1.45, COUNTER + 0.34, 17)


A.static_model("finish/stall.glb", stall)
