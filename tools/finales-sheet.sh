#!/usr/bin/env bash
# Renders docs/finales.png: every kind of finale as the bot plays it, each in the middle of its
# finale (top row) and on its results page (bottom row, as the bot is about to tap on), at 360x640 from the current content.
# Each level is first played once to find its moments in the log: the finale begins with the
# hero's first finish state and ends a second after "finish", when the win page opens.
# Needs ImageMagick's convert (apt-get install imagemagick); the build never does.
# Usage: tools/finales-sheet.sh [stackrun binary]   (default build/release/stackrun)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/stackrun}
[[ -x $bin ]] || { echo "finales-sheet: no $bin (build it first)" >&2; exit 1; }
command -v convert >/dev/null || { echo "finales-sheet: needs ImageMagick's convert" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# level  caption
levels=(
    "tutorialPiles shop"
    "tutorialGates range"
    "finishRangeSingle figure"
    "finishBranch house"
    "finishPile pile-house"
    "pileShop pile-shop"
    "finishLadder ladder"
)
tops=() bottoms=()
for entry in "${levels[@]}"; do
    read -r level caption <<<"$entry"
    "$bin" --headless --bot --level "$level" --seconds 150 --data-dir "$tmp/probe-$level" \
        --log "$tmp/$level.log" >/dev/null 2>&1
    read -r start end < <(awk '
        $3 == "HERO" && $4 == "SET" && $5 == "STATE" {
            s = $6
            if (start == "" && s != "move" && s != "escalator" && s != "fly" && s != "wait") start = $2
            if (start != "" && s == "finish") { print start, $2; exit }
        }' "$tmp/$level.log")
    [[ -n ${end:-} ]] || { echo "finales-sheet: the bot did not finish $level" >&2; exit 1; }
    mid=$(python3 -c "print(round(($start + $end) / 2, 2))")
    page=$(python3 -c "print(round($end + 1.5, 2))")
    for moment in "mid $mid" "page $page"; do
        read -r kind at <<<"$moment"
        "$bin" --headless --bot --level "$level" --screen 360x640 --at "$at" --seconds "$at" \
            --data-dir "$tmp/data-$level-$kind" --screenshot "$tmp/$level-$kind.png" >/dev/null 2>&1
        convert "$tmp/$level-$kind.png" -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf -gravity north -background '#222' -fill white \
            -pointsize 20 -splice 0x28 -annotate +0+3 "$caption ($level) $kind" "$tmp/$level-$kind-c.png"
    done
    tops+=("$tmp/$level-mid-c.png")
    bottoms+=("$tmp/$level-page-c.png")
    echo "finales-sheet: $level finale $start..$end s"
done
convert "${tops[@]}" +append "$tmp/top.png"
convert "${bottoms[@]}" +append "$tmp/bottom.png"
convert "$tmp/top.png" "$tmp/bottom.png" -append "PNG8:docs/finales.png"
echo "finales-sheet: docs/finales.png"
