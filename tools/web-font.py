#!/usr/bin/python3
"""Cuts the browser build's font down to the glyphs the game can show.

Usage: web-font.py CONTENT_DIR SOURCE_FONT OUT_FONT

Kept: printable ASCII (the screens build their texts in code from it: labels, counts, prices)
and every character of every string in the content's JSON files, so new authored text is covered
on the next build. The font's missing-glyph box stays in as the fallback for anything else. A
character the source font itself lacks is reported, as it would show as that box.
"""
import json
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ASCII = {chr(c) for c in range(0x20, 0x7F)}


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def without_comments(text):
    """Content JSON may carry // and /* */ comments (outside strings)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def content_characters(root):
    found = {}  # character -> first file that uses it
    for path in sorted(pathlib.Path(root).rglob("*.json")):
        try:
            data = json.loads(without_comments(path.read_text(encoding="utf-8")))
        except (OSError, ValueError) as e:
            print(f"web-font: warning: {path}: {e}", file=sys.stderr)
            continue
        for s in strings(data):
            for ch in s:
                if ch.isprintable() and ch not in found:
                    found[ch] = path.relative_to(root)
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    content, source, out = sys.argv[1:]
    used = content_characters(content)
    wanted = ASCII | set(used)
    cmap = TTFont(source).getBestCmap()
    for ch in sorted(wanted - ASCII):
        if ord(ch) not in cmap:
            print(f"web-font: warning: {used[ch]} uses U+{ord(ch):04X} '{ch}', which the font "
                  f"{pathlib.Path(source).name} lacks: it shows as the missing-glyph box",
                  file=sys.stderr)
    options = subset.Options()
    options.notdef_outline = True   # the fallback box
    options.layout_features = []    # the game lays text out glyph by glyph
    options.hinting = False         # glyphs are baked as distance fields, never hinted
    options.name_IDs = ["*"]
    options.drop_tables += ["FFTM"]
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(ch) for ch in wanted if ord(ch) in cmap))
    subsetter.subset(font)
    pathlib.Path(out).parent.mkdir(parents=True, exist_ok=True)
    font.save(out)
    print(f"web-font: {len(font.getBestCmap())} characters, {pathlib.Path(out).stat().st_size} bytes")


if __name__ == "__main__":
    main()
