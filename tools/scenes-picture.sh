#!/usr/bin/env bash
# Renders docs/scenes.png headless from the current content: every finish scene and every theme,
# each at 9:16 (540x960) as the bot plays it, labelled, on one sheet. Needs ImageMagick (montage).
# Usage: tools/scenes-picture.sh [stackrun binary]   (default build/release/stackrun)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/stackrun}
[[ -x $bin ]] || { echo "scenes-picture: no $bin (build it first)" >&2; exit 1; }
command -v montage >/dev/null || { echo "scenes-picture: montage is missing (apt-get install imagemagick)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name level seconds label
table=$(cat <<'TABLE'
range finishRangeRow 33.38 range:_three_prizes_in_the_stall
rangeSingle finishRangeSingle 33.3 range:_the_single_figure
shop level5 35.5 shop:_gift_stands
chooser finishBranch 29 branch:_the_three_destinations
branchShooting finishBranch 36.9 branch:_the_house_in_blueprint
ladder finishLadder 31.2 ladder
pile finishPile 36 pile_finish
tallStack bigPile 28 a_stack_of_over_500
meadow level1 6 theme:_meadow
city level3 10 theme:_city
desert level5 8 theme:_desert
TABLE
)
files=()
while read -r name level at label; do
    mkdir -p "$tmp/data-$name"
    "$bin" --headless --bot --level "$level" --screen 540x960 --at "$at" --seconds "$at" \
        --data-dir "$tmp/data-$name" --screenshot "$tmp/$name.png" --log "$tmp/$name.log" >/dev/null 2>&1 &
    while (($(jobs -r | wc -l) >= 4)); do sleep 0.2; done
done <<<"$table"
wait
while read -r name level at label; do
    [[ -s $tmp/$name.png ]] || { echo "scenes-picture: $level gave no picture" >&2; exit 1; }
    grep -h 'GFX SCREENSHOT' "$tmp/$name.log" | sed "s|$tmp/||"
    files+=(-label "${label//_/ }" "$tmp/$name.png")
done <<<"$table"
montage "${files[@]}" -tile 4x -geometry 270x480+6+6 -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf -pointsize 16 -background '#20232b' -fill white -depth 8 "$tmp/sheet.png"
# A palette of 256 colours keeps the sheet small in the repository.
convert "$tmp/sheet.png" -dither FloydSteinberg -colors 256 PNG8:docs/scenes.png
echo "docs/scenes.png"
