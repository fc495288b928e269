#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages.txt that are missing. Quiet when all are
# there; needs root (or sudo) only when something has to be installed.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
while read -r pkg cmd _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if [[ -n "${cmd:-}" ]] && command -v "$cmd" >/dev/null 2>&1; then continue; fi
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < tools/packages.txt

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "== installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "error: missing packages (${missing[*]}) and not root, and sudo is not available" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    tail -40 "$log"
    echo "error: apt-get could not install ${missing[*]} (full output: $log)" >&2
    exit 1
fi
rm -f "$log"
echo "== installed: ${missing[*]}"
