#!/usr/bin/python3
"""Packs the served folder of the browser build from the em++ output and web/.

Usage: web-pack.py BUILD_DIR SITE_DIR

stackrun.js, .wasm and .data get their content hash in their name (served with a long cache),
and so does the content's glyph file (glyphs.<hash>.atlas), which the game fetches after its
first frame, outside the content package; the page, the service worker, the manifest and the
icons keep theirs (revalidated on each visit). The page and the service worker learn the hashed
names and the build's hash. Every file gets a .br and a .gz beside it when that is smaller.
Prints what a first visit downloads before its first frame (every file but the glyph file, held
to the budget) and the glyph file apart.
"""
import gzip
import hashlib
import json
import pathlib
import shutil
import sys

import brotli

ROOT = pathlib.Path(__file__).resolve().parent.parent
WEB = ROOT / "web"
BUDGET = 1_000_000  # bytes of brotli a first visit may download before its first frame
GLYPHS = ROOT / "content" / "fonts" / "glyphs.atlas"
SOUND_BUDGET = 300_000  # of which the sounds


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def compressed(path):
    """Writes .br and .gz beside `path` where they are smaller; returns (raw, gz, br) sizes sent."""
    data = path.read_bytes()
    sizes = [len(data)]
    for suffix, pack in ((".gz", lambda d: gzip.compress(d, 9, mtime=0)),
                         (".br", lambda d: brotli.compress(d, quality=11))):
        packed = pack(data)
        if len(packed) < len(data):
            path.with_name(path.name + suffix).write_bytes(packed)
            sizes.append(len(packed))
        else:
            sizes.append(len(data))
    return sizes


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    build, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    if site.exists():
        shutil.rmtree(site)
    (site / "icons").mkdir(parents=True)

    names = {}
    for name in ("stackrun.js", "stackrun.wasm", "stackrun.data"):
        data = (build / name).read_bytes()
        stem, ext = name.split(".")
        names[name] = f"{stem}.{digest(data)}.{ext}"
        (site / names[name]).write_bytes(data)
    # A content without baked glyphs has the page bake them all as text shows them.
    glyph_file = None
    if GLYPHS.is_file():
        data = GLYPHS.read_bytes()
        glyph_file = names["glyphs.atlas"] = f"glyphs.{digest(data)}.atlas"
        (site / glyph_file).write_bytes(data)
    else:
        names["glyphs.atlas"] = ""
        print(f"web-pack: warning: no {GLYPHS.relative_to(ROOT)}: the page bakes every glyph", file=sys.stderr)
    for icon in sorted((WEB / "icons").iterdir()):
        target = site / ("favicon.ico" if icon.name == "favicon.ico" else "icons/" + icon.name)
        shutil.copyfile(icon, target)
    shutil.copyfile(WEB / "manifest.webmanifest", site / "manifest.webmanifest")

    page = (WEB / "index.html").read_text(encoding="utf-8")
    for name, hashed in names.items():
        page = page.replace("{{" + name + "}}", hashed)
    build_hash = digest("".join(sorted(n for n in names.values() if n)).encode() + page.encode()
                        + b"".join((WEB / f).read_bytes() for f in ("manifest.webmanifest", "sw.js"))
                        + b"".join(p.read_bytes() for p in sorted((WEB / "icons").iterdir())))
    page = page.replace("{{BUILD}}", build_hash)
    (site / "index.html").write_text(page, encoding="utf-8")

    files = ["./"] + sorted(str(p.relative_to(site)) for p in site.rglob("*")
                            if p.is_file() and p.name != "index.html")
    worker = (WEB / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("{{BUILD}}", build_hash).replace("{{FILES}}", json.dumps(files))
    (site / "sw.js").write_text(worker, encoding="utf-8")

    totals, glyph_sizes = [0, 0, 0], [0, 0, 0]
    for path in sorted(p for p in site.rglob("*") if p.is_file()):
        sizes = compressed(path)
        if path.name == glyph_file:
            glyph_sizes = sizes
        else:
            totals = [t + s for t, s in zip(totals, sizes)]
    kb = lambda n: f"{n / 1000:.0f} KB"  # noqa: E731
    print(f"web-pack: {site} build {build_hash}: a first visit downloads {kb(totals[0])} raw, "
          f"{kb(totals[1])} gzip, {kb(totals[2])} brotli before its first frame (budget {kb(BUDGET)} brotli)")
    if glyph_file:
        print(f"web-pack: then the glyph file {glyph_file}: {kb(glyph_sizes[0])} raw, {kb(glyph_sizes[2])} brotli")
    if totals[2] > BUDGET:
        print(f"web-pack: warning: the download is over its budget of {kb(BUDGET)} brotli", file=sys.stderr)
    # The sounds travel inside .data; their share of it, packed as it packs them.
    sounds = b"".join(p.read_bytes() for p in sorted((ROOT / "content" / "sounds").rglob("*.ogg")))
    sound_br = len(brotli.compress(sounds, quality=11))
    print(f"web-pack: sounds {kb(len(sounds))} raw, {kb(sound_br)} brotli (budget {kb(SOUND_BUDGET)} brotli)")
    if sound_br > SOUND_BUDGET:
        print(f"web-pack: warning: the sounds are over their budget of {kb(SOUND_BUDGET)} brotli", file=sys.stderr)


if __name__ == "__main__":
    main()
