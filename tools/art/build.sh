#!/usr/bin/env bash
# Remakes every model in content/models/ from the scripts here (Blender 3.4, headless) and every
# texture in content/textures/ (textures.py, plain Python).
#   tools/art/build.sh            all scripts
#   tools/art/build.sh hero.py    one script
# ART_PREVIEW=DIR also writes a workbench picture of each model (and each clip at mid-clip).
set -euo pipefail
cd "$(dirname "$0")"
scripts=("$@")
[[ ${#scripts[@]} -gt 0 ]] || scripts=(textures.py hero.py hand.py girl.py props.py gifts.py stall.py scenery.py buildings.py)
for s in "${scripts[@]}"; do
    if [[ $s == textures.py ]]; then
        python3 textures.py
        continue
    fi
    command -v blender >/dev/null || { echo "art: blender is not installed (apt-get install blender)" >&2; exit 1; }
    log=$(mktemp)
    if ! blender -b --factory-startup --python-exit-code 1 --python "$s" >"$log" 2>&1; then
        cat "$log" >&2
        echo "art: $s failed" >&2
        rm -f "$log"
        exit 1
    fi
    grep '^ART WROTE' "$log" || true
    rm -f "$log"
done
total=$(find ../../content/models -name '*.glb' -exec cat {} + | brotli -c | wc -c)
echo "art: all models together $total bytes brotli"
total=$(find ../../content/models ../../content/textures \( -name '*.glb' -o -name '*.png' \) -exec cat {} + |
    brotli -c | wc -c)
echo "art: models and textures together $total bytes brotli (budget 400000)"
