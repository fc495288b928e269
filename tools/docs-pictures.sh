#!/usr/bin/env bash
# Renders the pictures in docs/ headless from the current content (no display needed):
#   docs/start.png           the start page, one second in
#   docs/run.png             the hero running with a stack of about 50 (the bot, level 1)
#   docs/win.png, lose.png   the win page after the bot has played level 1; the lose page
#   docs/track-*.png         each track object, with the bot (540x960)
#   docs/finish-*.png        each finish, with the bot (540x960)
#   docs/theme-*.png         a level of each theme
#   docs/reach.png           the hero's arms reaching: carrying, taking the gun, holding it
#   docs/scenes.png          every finish and theme at 9:16 on one sheet (tools/scenes-picture.sh)
#   docs/lab.png             the top of the designer's lab report (stackrun --lab 20, chromium)
# docs/hero-clips.png comes from tools/art/hero-clips.sh (it needs Blender).
# Usage: tools/docs-pictures.sh [stackrun binary]   (default build/release/stackrun)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/stackrun}
[[ -x $bin ]] || { echo "docs-pictures: no $bin (build it first)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Tap to start and keep to the far left, into the obstacles, until the stack is gone.
cat >"$tmp/lose.txt" <<'SCRIPT'
0.5 down 540 1000
0.6 up
0.8 down 540 1000
1.0 move 200 1000
SCRIPT

shot() {
    local file=$1
    shift
    mkdir -p "$tmp/data-$file"
    "$bin" --headless --data-dir "$tmp/data-$file" --screenshot "docs/$file" "$@" --log "$tmp/$file.log" 2>/dev/null
    grep -h 'GFX SCREENSHOT' "$tmp/$file.log"
}
# A bot's run of LEVEL, the frame at AT seconds, at phone size.
bot() {
    local file=$1 level=$2 at=$3
    shot "$file" --bot --level "$level" --screen 540x960 --at "$at" --seconds "$at"
}

shot start.png --at 1
shot run.png --bot --level level1 --at 16.5 --seconds 16.5
# The win page shows a second after the hero's finish; take it once the page is up.
mkdir -p "$tmp/data-probe"
"$bin" --headless --bot --level level1 --seconds 120 --data-dir "$tmp/data-probe" --log "$tmp/probe.log" 2>/dev/null
finish=$(awk '$3 == "HERO" && $4 == "SET" && $5 == "STATE" && $6 == "finish" {print $2; exit}' "$tmp/probe.log")
[[ -n $finish ]] || { echo "docs-pictures: the bot did not finish level 1" >&2; exit 1; }
shot win.png --level level1 --bot --at "$(python3 -c "print($finish + 1.6)")"
shot lose.png --level level1 --input "$tmp/lose.txt" --at 13

# picture level seconds
while read -r file level at; do
    bot "$file" "$level" "$at" &
    while (($(jobs -r | wc -l) >= 4)); do sleep 0.2; done
done <<'TABLE'
track-pile.png level1 2
track-gates.png level1 4
track-currencyGate.png level2 4
track-bar.png level2 12
track-shredder.png level3 4
track-hand.png level3 7
track-ramp.png level4 9
track-escalator.png escalatorRange 9
track-step.png stepUp 14.5
track-finishGate.png rangeGates 29.5
track-fly.png level6 28
track-shop.png level5 32
finish-range.png finishRangeRow 33.38
finish-rangeSingle.png finishRangeSingle 33.3
finish-chooser.png finishBranch 32
finish-branchShooting.png finishBranch 36.9
finish-ladder.png finishLadder 30
finish-pile.png finishPile 36
theme-meadow.png level1 6
theme-city.png level3 10
theme-desert.png level5 8
TABLE
wait

# The hero's arms (IK): the stack carried on the run (a close crop), the right arm reaching for the
# hand that takes the gun, and the gun held in first person.
"$bin" --headless --bot --level level1 --data-dir "$tmp/data-reach1" --screenshot "$tmp/carry.png" --at 3 --seconds 3 2>/dev/null >/dev/null
"$bin" --headless --bot --level finishRangeRow --screen 540x960 --data-dir "$tmp/data-reach2" --screenshot "$tmp/take.png" --at 33.2 --seconds 33.2 2>/dev/null >/dev/null
"$bin" --headless --bot --level finishRangeRow --screen 540x960 --data-dir "$tmp/data-reach3" --screenshot "$tmp/hold.png" --at 33.45 --seconds 33.45 2>/dev/null >/dev/null
convert "$tmp/carry.png" -crop 540x960+270+560 +repage "$tmp/carry.png"
montage "$tmp/carry.png" "$tmp/take.png" "$tmp/hold.png" -tile 3x1 -geometry 360x640+4+4 -depth 8 "$tmp/reach.png"
# A palette of 256 colours keeps the picture small in the repository.
convert "$tmp/reach.png" -dither FloydSteinberg -colors 256 PNG8:docs/reach.png
echo "docs/reach.png"

tools/scenes-picture.sh "$bin"
# The designer's lab: its report, drawn by headless chromium.
"$bin" --lab 20 --lab-out "$tmp/lab" >/dev/null 2>&1
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,1500 \
    --screenshot="$tmp/lab.png" "file://$tmp/lab/index.html" >/dev/null 2>&1
convert "$tmp/lab.png" -resize 1000x docs/lab.png
echo "docs/lab.png"
