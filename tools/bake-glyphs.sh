#!/usr/bin/env bash
# Bakes the glyphs the game shows into content/fonts/glyphs.atlas (the release build's
# stackrun_glyphs plays the demo headless and lays out its text). Run it after changing authored
# text; a glyph the file lacks is still baked when text first asks for it, only later.
#   tools/bake-glyphs.sh            write the file
#   tools/bake-glyphs.sh --check    say whether it is current (exit 1 when not)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/release/CMakeCache.txt ]]; then
    cmake --preset release >/dev/null
fi
cmake --build --preset release --target stackrun_glyphs -j "${JOBS:-4}" >/dev/null
build/release/stackrun_glyphs "$@" | grep -v '^LEVEL \|^DEMO DONE'
