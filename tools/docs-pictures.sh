#!/usr/bin/env bash
# Renders the pictures in docs/ headless from the current content (no display needed):
#   docs/start.png  the start page, one second in
#   docs/run.png    the hero running with a stack of about 50 (steered by a fixed touch script)
#   docs/win.png    the win page after the bot has played level 1
# Usage: tools/docs-pictures.sh [stackrun binary]   (default build/release/stackrun)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/stackrun}
[[ -x $bin ]] || { echo "docs-pictures: no $bin (build it first)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Tap to start, keep left through the first gates, then right for the piles.
cat >"$tmp/steer.txt" <<'SCRIPT'
0.3 down 540 1000
0.4 up
0.6 down 540 1000
0.8 move 380 1000
5.0 move 540 1000
5.5 move 700 1000
SCRIPT

shot() {
    local file=$1
    shift
    mkdir -p "$tmp/data-$file"
    "$bin" --headless --data-dir "$tmp/data-$file" --screenshot "docs/$file" "$@" --log "$tmp/$file.log" 2>/dev/null
    grep -h 'GFX SCREENSHOT' "$tmp/$file.log"
}
shot start.png --at 1
shot run.png --level level1 --input "$tmp/steer.txt" --at 13.8
# The win page shows a second after the hero's finish; take it once the page is up.
mkdir -p "$tmp/data-probe"
"$bin" --headless --bot --level level1 --seconds 120 --data-dir "$tmp/data-probe" --log "$tmp/probe.log" 2>/dev/null
finish=$(awk '$3 == "HERO" && $4 == "SET" && $5 == "STATE" && $6 == "finish" {print $2; exit}' "$tmp/probe.log")
[[ -n $finish ]] || { echo "docs-pictures: the bot did not finish level 1" >&2; exit 1; }
shot win.png --level level1 --bot --at "$(python3 -c "print($finish + 1.6)")"
