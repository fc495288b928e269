#!/usr/bin/env bash
# Renders the contact sheets of docs/levels.md headless from the current content: one picture
# per level, taken with the bot at the moment that shows what the level is about, labelled with
# its place and name.
#   docs/levels-main.png  the main levels, in play order
#   docs/levels-pool.png  the random pool
# Usage: tools/levels-sheet.sh [stackrun binary]   (default build/release/stackrun)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/stackrun}
[[ -x $bin ]] || { echo "levels-sheet: no $bin (build it first)" >&2; exit 1; }
command -v montage >/dev/null || { echo "levels-sheet: needs imagemagick's montage" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The moment of each level's picture, in seconds of the run (the bot taps start at 0.6).
declare -A at=(
    [tutorialPiles]=6 [tutorialGates]=8.2 [level1]=5.2 [finishRangeRow]=36 [moneyChange]=3.6
    [level2]=7.6 [rangeGates]=31.2 [level3]=3.4 [finishRangeSingle]=36 [level4]=6.4
    [shredderRun]=9.2 [finishBranch]=34 [level5]=4.4 [stepsAndHands]=6.4 [level6]=28.4
    [finishBranchSkip]=39 [level7]=31.5 [skyGates]=28 [finishLadder]=31.5 [finishPile]=10
    [pileShop]=12 [cutterAlley]=6 [escalatorRange]=6.2 [rampHands]=9.2 [pileLadder]=31.6
    [wallFlight]=5 [stepUp]=12 [bigPile]=22 [grandTour]=13 [finale]=30.6
    [poolPiles]=4.4 [poolCutters]=12 [poolZones]=8.8 [poolRamp]=6.6 [poolEscalator]=4.4
    [poolFlight]=28.4 [poolWall]=5.6 [poolPileMode]=14 [poolLadder]=6.4 [poolMixed]=9.2
)

# The level names of one list of data/progression.json.
listed() {
    python3 -c "import json,sys; print(' '.join(p.split('/')[-1][:-5] for p in json.load(open('content/data/progression.json'))['fields'][sys.argv[1]]))" "$1"
}

sheet() {
    local list=$1 out=$2 n=0 tiles=()
    for name in $(listed "$list"); do
        n=$((n + 1))
        local t=${at[$name]:-8}
        mkdir -p "$tmp/data-$name"
        "$bin" --headless --bot --level "$name" --data-dir "$tmp/data-$name" --screen 540x960 \
            --screenshot "$tmp/$name.png" --at "$t" --seconds "$t" >/dev/null 2>&1 ||
            { echo "levels-sheet: $name did not render" >&2; exit 1; }
        tiles+=(-label "$n $name" "$tmp/$name.png")
    done
    local font=()
    fc-list 2>/dev/null | grep -q "DejaVu Sans" && font=(-font DejaVu-Sans)
    montage "${tiles[@]}" -tile 6x -geometry 180x320+3+3 "${font[@]}" -pointsize 14 -background white "PNG8:$out"
    echo "levels-sheet: $out ($n levels)"
}
sheet allLevelsMain docs/levels-main.png
sheet levelsRandom docs/levels-pool.png
