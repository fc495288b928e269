#!/usr/bin/env bash
# docs/hero-clips.png: the hero in each of its clips at mid-clip, from the front, one tile a clip.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ART_PREVIEW=$tmp ART_VIEW=0.9,-1.6,0.5 blender -b --factory-startup --python-exit-code 1 --python hero.py >/dev/null 2>&1
# (hero.py also writes content/models/hero/hero.glb again: the same bytes.)
cd "$tmp"
tiles=()
for clip in Idle Run CarryRun Walk Climb HoldGun Shoot WinDance Lose; do tiles+=(-label "$clip" "hero-$clip.png"); done
montage "${tiles[@]}" -font DejaVu-Sans-Bold -pointsize 20 -tile 5x -geometry 300x300+4+4 -background '#dfe9f5' \
    "$OLDPWD/../../docs/hero-clips.png"
echo "wrote docs/hero-clips.png"
