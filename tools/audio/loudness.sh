#!/usr/bin/env bash
# Measures the mix of levels played by the bot: each level's `--audio-out` through ffmpeg's
# EBU R128 meter (integrated loudness, sample and true peak) and sox's statistics (channels,
# rate). Prints one line a level and fails when one is off its mark: stereo at 44.1 kHz,
# -16 +/- 2 LUFS, peaks below -1 dBFS.
#
# Usage: tools/audio/loudness.sh [LEVEL...]     (default: a few levels of each theme)
# Needs ffmpeg and sox (asset tools: building and testing never do), and a release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
for tool in ffmpeg sox soxi; do
    command -v $tool >/dev/null ||
        { echo "loudness: $tool is missing (apt-get install --no-install-recommends ffmpeg sox)" >&2; exit 1; }
done
game=build/release/stackrun
[[ -x $game ]] || { echo "loudness: build the release preset first" >&2; exit 1; }
levels=("$@")
[[ ${#levels[@]} -gt 0 ]] || levels=(level1 level2 level3 level4 level5 level6 level7 finishBranch
                                      rangeGates finishLadder shredderRun grandTour)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=0
for level in "${levels[@]}"; do
    wav=$work/$level.wav
    "$game" --headless --bot --report --level "$level" --data-dir "$work/data-$level" \
        --audio-out "$wav" >"$work/$level.log" 2>&1 || { echo "$level: the run failed" >&2; bad=1; continue; }
    summary=$(ffmpeg -hide_banner -nostats -i "$wav" -af ebur128=peak=sample+true -f null - 2>&1 |
        sed -n '/Summary:/,$p')
    lufs=$(awk '/^ *I:/ {print $2}' <<<"$summary")
    peaks=($(awk '/^ *Peak:/ {print $2}' <<<"$summary"))
    channels=$(soxi -c "$wav")
    rate=$(soxi -r "$wav")
    seconds=$(soxi -D "$wav")
    verdict=ok
    awk -v l="$lufs" -v p="${peaks[0]}" -v t="${peaks[1]}" -v c="$channels" -v r="$rate" \
        'BEGIN { exit !(l >= -18 && l <= -14 && p < -1 && t < -1 && c == 2 && r == 44100) }' ||
        { verdict=OFF; bad=1; }
    printf '%-14s %6.1f s  %s ch  %s Hz  %6s LUFS  sample peak %5s dBFS  true peak %5s dBFS  %s\n' \
        "$level" "$seconds" "$channels" "$rate" "$lufs" "${peaks[0]}" "${peaks[1]}" "$verdict"
done
exit $bad
