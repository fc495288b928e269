# The game's textures, drawn by rule into content/textures/ (plain Python, no image library):
#   note<Currency>.png  a bundle of banknotes per currency: the printed face in the upper three
#                       quarters, the stacked edges of the notes in the lowest quarter (the
#                       built-in "note" mesh maps its top and sides so), a paper band round the middle
#   bullseye.png        rings for the targets of the range, white so the game's marker colour tints them
#   contactShadow.png   a soft dark disc that lies under the hero and the stack
#   blueprint.png       a face of a part not built yet: a bright outline and a fine grid on a faint fill
# Sides are powers of two of at most 512 (the game mipmaps them). Run: python3 tools/art/textures.py
# The same script writes the same bytes every time: nothing random, fixed compression.
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "content", "textures")


def write_png(name, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..1, y from the top row down."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            for c in pixel(x, y):
                rows.append(max(0, min(255, int(round(c * 255)))))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path = os.path.join(OUT, name)
    os.makedirs(OUT, exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)
    print("ART WROTE", os.path.relpath(path, ROOT), len(png), "bytes")


def halved(pixel):
    """The picture drawn at twice the size, each pixel the mean of its four: the notes are drawn
    on a 256 grid and shipped at 128, which is all a banknote shows on a phone."""
    def at(x, y):
        quad = [pixel(2 * x + i, 2 * y + j) for j in (0, 1) for i in (0, 1)]
        return tuple(sum(q[c] for q in quad) / 4 for c in range(len(quad[0])))
    return at


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


# Per currency: paper colour, ink colour, the motif in the middle of the face.
CURRENCIES = {
    "Dollar": ((0.55, 0.85, 0.45), (0.12, 0.4, 0.16), "oval"),
    "Euro": ((0.42, 0.64, 1.0), (0.1, 0.22, 0.65), "arch"),
    "Pound": ((0.82, 0.52, 0.9), (0.4, 0.12, 0.5), "crown"),
    "Ruble": ((1.0, 0.72, 0.35), (0.62, 0.3, 0.06), "columns"),
    "Yuan": ((1.0, 0.48, 0.46), (0.58, 0.08, 0.1), "rosette"),
}
BAND = (0.97, 0.94, 0.84)
BAND_INK = (0.75, 0.62, 0.3)


def motif(kind, x, y):
    """1 where the motif's ink is, for x, y in -1..1 across the middle of the face."""
    r = math.hypot(x, y)
    if kind == "oval":  # a portrait in an oval frame
        o = math.hypot(x / 0.75, y)
        head = math.hypot(x / 0.32, (y - 0.18) / 0.36) < 1
        shoulders = math.hypot(x / 0.6, (y + 0.75) / 0.45) < 1 and y < -0.35
        return 1.0 if (0.86 < o < 1.0) or head or shoulders else 0.0
    if kind == "arch":  # a window with a round arch
        inside = abs(x) < 0.55 and y < 0.25 and y > -0.9 or math.hypot(x, y - 0.25) < 0.55
        outer = abs(x) < 0.75 and y < 0.25 and y > -1.0 or math.hypot(x, y - 0.25) < 0.75
        bars = inside and (abs(x) < 0.06 or abs(y + 0.3) < 0.05)
        return 1.0 if (outer and not inside) or bars else 0.0
    if kind == "crown":  # a crown over a band
        base = abs(x) < 0.7 and -0.6 < y < -0.3
        points = -0.3 <= y < 0.5 and abs(x) < 0.7 and (y + 0.3) < 0.8 * (1 - abs(math.sin(x * math.pi * 1.5)))
        jewel = math.hypot(x, y - 0.62) < 0.12
        return 1.0 if base or points or jewel else 0.0
    if kind == "columns":  # a front with columns
        roof = -0.8 < x < 0.8 and 0.45 < y < 0.45 + 0.4 * (1 - abs(x) / 0.8)
        step = abs(x) < 0.85 and -0.95 < y < -0.78
        cols = -0.75 < y < 0.4 and abs(x) < 0.75 and (math.fmod(x + 0.75, 0.3) < 0.14)
        return 1.0 if roof or step or cols else 0.0
    # rosette: rings of petals
    a = math.atan2(y, x)
    petal = r < 0.85 * (0.75 + 0.25 * math.cos(a * 8))
    return 1.0 if petal and not (r < 0.3 or 0.5 < r < 0.58) else 0.0


def note(paper, ink, kind):
    def pixel(px, py):
        u = (px + 0.5) / 256
        v = 1 - (py + 0.5) / 256  # up the texture
        band = abs(u - 0.5) < 0.07
        if v < 0.25:  # the edges of the stacked notes, seen from the side: fine sheets
            t = v / 0.25
            sheet = 0.5 + 0.5 * math.cos(t * math.pi * 2 * 6)
            if band:
                edge = 1 if abs(abs(u - 0.5) - 0.07) < 0.006 else 0
                c = mix(BAND, BAND_INK, 0.6 * edge)
                return mix(c, (0.8, 0.78, 0.7), 0.12 * sheet) + (1,)
            c = mix(mix(paper, (1, 1, 1), 0.15), mix(paper, ink, 0.3), sheet * 0.55)
            # the bundle's top and bottom sheet a little darker: bundles part in a tall stack
            c = mix(c, mix(paper, ink, 0.5), 0.8 * (1 - smooth(0.0, 0.09, t) * smooth(1.0, 0.91, t)))
            return c + (1,)
        # the printed face: u along the note's length, w across it
        w = (v - 0.25) / 0.75
        ex = min(u, 1 - u) * 2  # the face is twice as long as wide: borders of one width
        ey = min(w, 1 - w)
        edge = min(ex, ey)
        c = paper
        if edge < 0.035:
            c = mix(paper, (1, 1, 1), 0.45)
        elif edge < 0.06:
            c = mix(paper, ink, 0.55)
        else:
            # a guilloche: fine waves over the paper
            g = 0.5 + 0.5 * math.sin(u * 70 + 4 * math.sin(w * 9)) * math.sin(w * 40 + 3 * math.sin(u * 11))
            c = mix(paper, mix(paper, ink, 0.35), 0.35 * g)
            # the motif left of the band, a value mark right of it, numerals in the corners
            mx, my = (u - 0.27) / 0.14, (w - 0.5) / 0.3
            if abs(mx) < 1.2 and abs(my) < 1.2 and motif(kind, mx, my) > 0:
                c = mix(paper, ink, 0.85)
            vx, vy = (u - 0.75) / 0.1, (w - 0.5) / 0.22
            if math.hypot(vx, vy) < 1:
                c = mix(c, ink, 0.55 if math.hypot(vx, vy) > 0.7 else 0.2)
            for cu in (0.09, 0.91):
                for cw in (0.18, 0.82):
                    if abs(u - cu) < 0.035 and abs(w - cw) < 0.07:
                        c = mix(paper, ink, 0.7)
        if band:
            edge_line = abs(abs(u - 0.5) - 0.07) < 0.006
            stamp = abs(u - 0.5) < 0.035 and abs(w - 0.5) < 0.18
            c = BAND_INK if edge_line else (mix(BAND, BAND_INK, 0.35) if stamp else BAND)
        return c + (1,)

    return pixel


def bullseye(px, py):
    # white rings with clear gaps, a solid centre; the alpha edges are smoothed
    x = (px + 0.5) / 128 * 2 - 1
    y = (py + 0.5) / 128 * 2 - 1
    r = math.hypot(x, y)
    aa = 2.0 / 128
    rings = [(0.0, 0.2), (0.36, 0.52), (0.68, 0.84), (0.93, 0.99)]
    a = 0.0
    for r0, r1 in rings:
        a = max(a, smooth(r0 - aa, r0 + aa, r) * (1 - smooth(r1 - aa, r1 + aa, r)) if r0 > 0 else
                1 - smooth(r1 - aa, r1 + aa, r))
    # a faint disc behind the rings, so the target reads as one board
    a = max(a, 0.28 * (1 - smooth(0.97, 0.99, r)))
    shade = 1.0 if a > 0.3 else 0.8
    return (shade, shade, shade, a)


def contact_shadow(px, py):
    x = (px + 0.5) / 64 * 2 - 1
    y = (py + 0.5) / 64 * 2 - 1
    r = math.hypot(x, y)
    a = (1 - smooth(0.0, 1.0, r)) ** 1.5
    return (0, 0, 0, a)


def blueprint(px, py):
    n = 128
    edge = min(px, py, n - 1 - px, n - 1 - py)
    if edge < 4:
        return (1.0, 1.0, 1.0, 1.0)
    if px % 16 in (0, 15) or py % 16 in (0, 15):
        return (0.85, 0.93, 1.0, 0.55)
    return (0.55, 0.75, 1.0, 0.22)


def main():
    for name, (paper, ink, kind) in CURRENCIES.items():
        write_png("note%s.png" % name, 128, 128, halved(note(paper, ink, kind)))
    write_png("bullseye.png", 128, 128, bullseye)
    write_png("contactShadow.png", 64, 64, contact_shadow)
    write_png("blueprint.png", 128, 128, blueprint)


if __name__ == "__main__":
    main()
