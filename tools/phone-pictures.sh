#!/usr/bin/env bash
# Renders the phone pictures in docs/ headless from the current content (no display needed):
#   docs/results-shop.png   the results after a shop win (level1, the bot)
#   docs/results-range.png  the results after a shooting range win (finishRangeRow, the bot)
#   docs/loss.png           the lose page after running into the obstacles at the left edge
#   docs/edge-left.png, docs/edge-right.png   the hero held at either edge of the track
#   docs/phone-9x16.png, docs/phone-9x19.png, docs/phone-9x21.png, docs/phone-3x4.png
#                           the same moment of level1 on each screen shape
# Usage: tools/phone-pictures.sh [stackrun binary]   (default build/release/stackrun)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/stackrun}
[[ -x $bin ]] || { echo "phone-pictures: no $bin (build it first)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '0.3 down 540 1000\n0.4 up\n0.6 down 540 1000\n0.8 move 0 1000\n' >"$tmp/left.txt"
printf '0.3 down 540 1000\n0.4 up\n0.6 down 540 1000\n0.8 move 1080 1000\n' >"$tmp/right.txt"

shot() {
    local file=$1
    shift
    rm -rf "$tmp/data"
    "$bin" --headless --data-dir "$tmp/data" --screenshot "docs/$file" "$@" --log "$tmp/shot.log" 2>/dev/null
    grep -h 'GFX SCREENSHOT' "$tmp/shot.log"
}
# The win page opens with the level's end; the bot taps it on after 0.6 s, so take it just before.
winAt() {
    rm -rf "$tmp/data"
    "$bin" --headless --bot --seconds 90 --data-dir "$tmp/data" --log "$tmp/probe.log" "$@" 2>/dev/null
    awk '$3 == "LEVEL" && $4 == "FINISH" {print $2; exit}' "$tmp/probe.log"
}
t=$(winAt --level level1)
shot results-shop.png --bot --level level1 --at "$(python3 -c "print($t + 0.55)")"
t=$(winAt --level finishRangeRow)
shot results-range.png --bot --level finishRangeRow --at "$(python3 -c "print($t + 0.55)")"
shot loss.png --level level1 --input "$tmp/left.txt" --at 16
shot edge-left.png --level level1 --input "$tmp/left.txt" --at 6
shot edge-right.png --level level1 --input "$tmp/right.txt" --at 6
shot phone-9x16.png --bot --level level1 --at 12 --screen 1080x1920
shot phone-9x19.png --bot --level level1 --at 12 --screen 1080x2340
shot phone-9x21.png --bot --level level1 --at 12 --screen 1080x2520
shot phone-3x4.png --bot --level level1 --at 12 --screen 1536x2048
