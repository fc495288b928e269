#!/usr/bin/python3
"""Draws the browser build's icons into web/icons/ (their output is committed; run it again after
changing the drawing): a stack of banknotes on the sky colour of the start page.

Usage: tools/web-icons.py [OUT_DIR]     (needs python3-numpy)
Writes icon-192.png, icon-512.png, icon-maskable-512.png (drawn inside the middle 80 %, the part
every launcher shape keeps), apple-touch-icon.png (180) and favicon.ico (16, 32, 48).
"""
import pathlib
import struct
import sys
import zlib

import numpy as np

SKY_TOP = np.array([0x7c, 0xc0, 0xf0]) / 255
SKY_BOTTOM = np.array([0x3f, 0x8f, 0xd6]) / 255
NOTE = np.array([0x4c, 0xc3, 0x5e]) / 255
NOTE_EDGE = np.array([0x2a, 0x86, 0x3c]) / 255
NOTE_MARK = np.array([0xd9, 0xf5, 0xd2]) / 255
ARROW = np.array([0xff, 0xd2, 0x3f]) / 255
SS = 4  # samples per pixel side


def rounded_box(x, y, cx, cy, hw, hh, r):
    """Coverage of a rounded rectangle centred at (cx, cy), half sizes hw, hh, corner radius r."""
    dx = np.maximum(np.abs(x - cx) - (hw - r), 0)
    dy = np.maximum(np.abs(y - cy) - (hh - r), 0)
    return (np.abs(x - cx) <= hw) & (np.abs(y - cy) <= hh) & (dx * dx + dy * dy <= r * r)


def draw(size, content_scale=1.0, rounded=True):
    n = size * SS
    y, x = (np.mgrid[0:n, 0:n] + 0.5) / n  # 0..1, y down
    img = np.zeros((n, n, 4))
    sky = SKY_TOP + (SKY_BOTTOM - SKY_TOP) * y[..., None]
    bg = rounded_box(x, y, 0.5, 0.5, 0.5, 0.5, 0.18) if rounded else np.ones_like(x, bool)
    img[bg, :3] = sky[bg]
    img[bg, 3] = 1

    def paint(mask, colour):
        m = mask & bg
        img[m, :3] = colour
        img[m, 3] = 1

    s = content_scale
    # Content coordinates: the middle square scaled by s.
    u, v = (x - 0.5) / s + 0.5, (y - 0.5) / s + 0.5
    # The stack, bottom note first; each note a little offset, like a hand-made pile.
    for i, off in enumerate([0.0, 0.025, -0.02, 0.015, -0.01, 0.02]):
        cy = 0.80 - i * 0.085
        paint(rounded_box(u, v, 0.5 + off, cy, 0.30, 0.042, 0.02), NOTE_EDGE)
        paint(rounded_box(u, v - 0.012, 0.5 + off, cy, 0.29, 0.028, 0.015), NOTE)
        paint(rounded_box(u, v - 0.012, 0.5 + off, cy, 0.05, 0.018, 0.018), NOTE_MARK)
    # An arrow up over the stack: it grows.
    shaft = (np.abs(u - 0.5) <= 0.045) & (v >= 0.17) & (v <= 0.30)
    head = (v >= 0.06) & (v <= 0.19) & (np.abs(u - 0.5) <= (v - 0.06) * 0.9)
    paint(shaft | head, ARROW)

    px = img.reshape(size, SS, size, SS, 4).mean(axis=(1, 3))
    # Straight alpha from the averaged coverage.
    a = px[..., 3:4]
    rgb = np.where(a > 0, px[..., :3] / np.maximum(a, 1e-6), 0)
    return (np.concatenate([rgb, a], axis=-1) * 255 + 0.5).clip(0, 255).astype(np.uint8)


def png(pixels):
    h, w, _ = pixels.shape
    raw = b"".join(b"\0" + pixels[row].tobytes() for row in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An .ico holding PNG images (every browser reads those)."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return head + entries + blobs


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "web/icons")
    out.mkdir(parents=True, exist_ok=True)
    (out / "icon-192.png").write_bytes(png(draw(192)))
    (out / "icon-512.png").write_bytes(png(draw(512)))
    (out / "icon-maskable-512.png").write_bytes(png(draw(512, content_scale=0.8, rounded=False)))
    (out / "apple-touch-icon.png").write_bytes(png(draw(180, rounded=False)))
    (out / "favicon.ico").write_bytes(ico([(s, png(draw(s))) for s in (16, 32, 48)]))
    print(f"web-icons: wrote {out}")


if __name__ == "__main__":
    main()
